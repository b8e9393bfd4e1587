#include "courseadmin/TextPlausibility.h"

#include "common/core/TextDecoding.h"

using namespace Qt::StringLiterals;

namespace courseadmin {

std::optional<QString> ForeignEncoding(QByteArrayView bytes) {
    if (common::IsValidUtf8(bytes)) {
        return std::nullopt;
    }
    qsizetype zeros = 0;
    for (const char c : bytes) {
        zeros += c == '\0' ? 1 : 0;
    }
    if (zeros * 8 > bytes.size()) {
        return u"UTF-16"_s;
    }
    // Russian prose read as Windows-1251 is mostly small letters. KOI8-R puts the small letters
    // where Windows-1251 has the capitals; CP866 puts most letters where Windows-1251 has no
    // Russian letters at all (0x80 to 0xBF: signs, Serbian and Ukrainian letters).
    qsizetype small = 0, capital = 0, high = 0, upper = 0;
    for (const char c : bytes) {
        const auto b = static_cast<unsigned char>(c);
        if (b >= 0xE0) {
            ++small;
        } else if (b >= 0xC0) {
            ++capital;
        } else if (b >= 0x80) {
            ++high;
        }
        upper += b >= 0x80 ? 1 : 0;
    }
    if (upper < 8) {
        return std::nullopt;
    }
    if (high * 2 > upper) {
        return u"CP866 (DOS)"_s;
    }
    if (capital > small * 2) {
        return u"KOI8-R"_s;
    }
    return std::nullopt;
}

} // namespace courseadmin
