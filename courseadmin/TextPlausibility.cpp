#include "courseadmin/TextPlausibility.h"

#include "common/core/TextDecoding.h"

#include <QFile>

using namespace Qt::StringLiterals;

namespace courseadmin {

std::optional<QString> ForeignEncoding(QByteArrayView bytes) {
    if (common::IsValidUtf8(bytes)) {
        return std::nullopt;
    }
    EncodingEvidence evidence;
    evidence.add(bytes);
    return evidence.foreign(false);
}

void EncodingEvidence::add(QByteArrayView bytes) {
    size_ += bytes.size();
    for (const char c : bytes) {
        const auto b = static_cast<unsigned char>(c);
        zeros_ += b == 0 ? 1 : 0;
        small_ += b >= 0xE0 ? 1 : 0;
        capital_ += b >= 0xC0 && b < 0xE0 ? 1 : 0;
        high_ += b >= 0x80 && b < 0xC0 ? 1 : 0;
    }
}

std::optional<QString> EncodingEvidence::foreign(bool validUtf8) const {
    if (validUtf8) {
        return std::nullopt;
    }
    if (zeros_ * 8 > size_) {
        return u"UTF-16"_s;
    }
    // Russian prose read as Windows-1251 is mostly small letters. KOI8-R puts the small letters
    // where Windows-1251 has the capitals; CP866 puts most letters where Windows-1251 has no
    // Russian letters at all (0x80 to 0xBF: signs, Serbian and Ukrainian letters).
    const qsizetype upper = small_ + capital_ + high_;
    if (upper < 8) {
        return std::nullopt;
    }
    if (high_ * 2 > upper) {
        return u"CP866 (DOS)"_s;
    }
    if (capital_ > small_ * 2) {
        return u"KOI8-R"_s;
    }
    return std::nullopt;
}

std::optional<QString> ForeignEncodingOfFile(const QString& fileName) {
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly)) {
        return std::nullopt;
    }
    EncodingEvidence evidence;
    bool valid = true;
    QByteArray pending; // the unfinished last line: a line break is never inside a UTF-8 sequence
    for (;;) {
        const QByteArray chunk = file.read(64 * 1024);
        evidence.add(chunk);
        pending += chunk;
        const bool atEnd = chunk.isEmpty();
        const qsizetype end = atEnd ? pending.size() : pending.lastIndexOf('\n') + 1;
        valid = valid && common::IsValidUtf8(QByteArrayView(pending.constData(), end));
        pending.remove(0, end);
        if (atEnd) {
            return evidence.foreign(valid);
        }
    }
}

} // namespace courseadmin
