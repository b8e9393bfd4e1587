#include "common/core/ConfigFile.h"

#include "common/core/AppError.h"
#include "common/core/TextDecoding.h"
#include "common/platform/Files.h"
#include "common/platform/SafeFile.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QStringDecoder>
#include <QStringView>
#include <algorithm>
#include <climits>
#include <cstring>
#include <optional>
#include <vector>

using namespace Qt::StringLiterals;

namespace common {
namespace {

constexpr qsizetype kMaxValueLength = 2047;

// One line of the file: its raw bytes without the line end, and the line end itself
// ("\n", "\r\n" or nothing for a last line without one).
struct RawLine {
    QByteArray text;
    QByteArray end;
};

std::vector<RawLine> SplitLines(const QByteArray& bytes) {
    std::vector<RawLine> lines;
    qsizetype start = 0;
    while (start < bytes.size()) {
        const qsizetype newline = bytes.indexOf('\n', start);
        if (newline < 0) {
            lines.push_back({bytes.mid(start), {}});
            break;
        }
        qsizetype textEnd = newline;
        if (textEnd > start && bytes[textEnd - 1] == '\r') {
            --textEnd;
        }
        lines.push_back(
            {bytes.mid(start, textEnd - start), bytes.mid(textEnd, newline + 1 - textEnd)});
        start = newline + 1;
    }
    return lines;
}

enum class LineKind { Other, Section, Entry };

struct ParsedLine {
    LineKind kind = LineKind::Other;
    QString name;  // section name or key, trimmed
    QString value; // entry value, trimmed and unquoted
};

// The text after an entry's '=' as readText gives it: trimmed, and without one pair of quotes.
QString EntryValue(QStringView afterEquals) {
    QStringView value = afterEquals.trimmed();
    if (value.size() >= 2 && (value.front() == u'"' || value.front() == u'\'') &&
        value.back() == value.front()) {
        value = value.sliced(1, value.size() - 2);
    }
    return value.toString();
}

ParsedLine ParseLine(const QString& line) {
    ParsedLine parsed;
    const QStringView text = QStringView(line).trimmed();
    if (text.isEmpty() || text.front() == u';') {
        return parsed;
    }
    if (text.front() == u'[') {
        const qsizetype close = text.indexOf(u']');
        if (close > 0) {
            parsed.kind = LineKind::Section;
            parsed.name = text.sliced(1, close - 1).trimmed().toString();
        }
        return parsed;
    }
    const qsizetype equals = text.indexOf(u'=');
    if (equals < 0) {
        return parsed;
    }
    parsed.kind = LineKind::Entry;
    parsed.name = text.first(equals).trimmed().toString();
    parsed.value = EntryValue(text.sliced(equals + 1));
    return parsed;
}

bool SameName(const QString& a, const QString& b) {
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

// Where a key lives in a file: the first section of that name and the first entry of that key
// in it, and the last entry line of the section (where a new key goes).
struct Location {
    std::optional<std::size_t> section;
    std::optional<std::size_t> entry;
    std::size_t lastLineOfSection = 0;
    QString value;
};

Location Find(const std::vector<QString>& lines, const QString& section, const QString& key) {
    Location where;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        const ParsedLine parsed = ParseLine(lines[i]);
        if (parsed.kind == LineKind::Section) {
            if (where.section) {
                break; // the first section of the name counts; a later one is never looked at
            }
            if (SameName(parsed.name, section)) {
                where.section = i;
                where.lastLineOfSection = i;
            }
            continue;
        }
        if (!where.section) {
            continue;
        }
        if (parsed.kind == LineKind::Entry) {
            where.lastLineOfSection = i;
            if (SameName(parsed.name, key)) {
                where.entry = i;
                where.value = parsed.value;
                break;
            }
        }
    }
    return where;
}

std::optional<QByteArray> ReadBytes(const QString& fileName) {
    // Only a regular file is read: a folder, a pipe or a device reads as a missing file (opening a
    // pipe would wait for a writer, and the program with it).
    if (!QFileInfo(fileName).isFile()) {
        return std::nullopt;
    }
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly)) {
        return std::nullopt;
    }
    return file.readAll();
}

QString CutToMaxLength(QString value) {
    if (value.size() <= kMaxValueLength) {
        return value;
    }
    qsizetype length = kMaxValueLength;
    if (value[length - 1].isHighSurrogate()) {
        --length; // never leave half a character behind
    }
    value.truncate(length);
    return value;
}

int HexDigit(QChar ch) {
    const char16_t c = ch.unicode();
    if (c >= u'0' && c <= u'9') {
        return c - u'0';
    }
    if (c >= u'a' && c <= u'f') {
        return c - u'a' + 10;
    }
    if (c >= u'A' && c <= u'F') {
        return c - u'A' + 10;
    }
    return -1;
}

// Hexadecimal digits as a 32-bit pattern (so 0xFFFFFFFF is -1); more than 32 bits is no number.
std::optional<quint32> ParseHexDigits(QStringView digits) {
    if (digits.isEmpty()) {
        return std::nullopt;
    }
    quint64 value = 0;
    for (const QChar ch : digits) {
        const int digit = HexDigit(ch);
        if (digit < 0) {
            return std::nullopt;
        }
        value = value * 16 + static_cast<quint64>(digit);
        if (value > 0xFFFFFFFFull) {
            return std::nullopt;
        }
    }
    return static_cast<quint32>(value);
}

std::optional<qint32> ParseInteger(QStringView text) {
    if (text.size() > 2 && text[0] == u'0' && (text[1] == u'x' || text[1] == u'X')) {
        if (const auto bits = ParseHexDigits(text.sliced(2))) {
            return static_cast<qint32>(*bits);
        }
        return std::nullopt;
    }
    bool negative = false;
    if (!text.isEmpty() && (text.front() == u'+' || text.front() == u'-')) {
        negative = text.front() == u'-';
        text = text.sliced(1);
    }
    if (!text.isEmpty() && text.front() == u'$') {
        const auto bits = ParseHexDigits(text.sliced(1));
        if (!bits) {
            return std::nullopt;
        }
        return static_cast<qint32>(negative ? 0u - *bits : *bits);
    }
    if (text.isEmpty()) {
        return std::nullopt;
    }
    qint64 value = 0;
    for (const QChar ch : text) {
        if (ch < u'0' || ch > u'9') {
            return std::nullopt;
        }
        value = value * 10 + (ch.unicode() - u'0');
        if (value > qint64(INT_MAX) + 1) {
            return std::nullopt;
        }
    }
    value = negative ? -value : value;
    if (value > INT_MAX || value < INT_MIN) {
        return std::nullopt;
    }
    return static_cast<qint32>(value);
}

} // namespace

ConfigFile::ConfigFile(QString fullName) : fileName_(std::move(fullName)) {}

namespace {

// The file's lines as text, without their line ends; nothing when the file cannot be read.
std::optional<std::vector<QString>> ReadTextLines(const QString& fileName) {
    const auto bytes = ReadBytes(fileName);
    if (!bytes) {
        return std::nullopt;
    }
    const QString text = DecodeText(*bytes);
    std::vector<QString> lines;
    for (QStringView line : QStringView(text).split(u'\n')) {
        if (line.endsWith(u'\r')) {
            line.chop(1);
        }
        lines.push_back(line.toString());
    }
    return lines;
}

} // namespace

// The sections of a file by their first occurrence, and in each its keys by their first
// occurrence: a later section or key of the same name is never looked at. Names are matched
// case-folded.
struct ConfigFile::Contents {
    struct Section {
        QString name;
        QStringList keys; // as first written, in file order
        QHash<QString, QString> values;
    };
    std::vector<Section> sections;
    QHash<QString, std::size_t> byName;

    const Section* find(const QString& section) const {
        const auto at = byName.constFind(section.toCaseFolded());
        return at == byName.constEnd() ? nullptr : &sections[*at];
    }
};

const ConfigFile::Contents& ConfigFile::contents() const {
    if (!contents_) {
        auto contents = std::make_shared<Contents>();
        // The section that entries go to; none before the first section and in a repeated one.
        constexpr std::size_t kNone = static_cast<std::size_t>(-1);
        std::size_t current = kNone;
        for (const QString& line : ReadTextLines(fileName_).value_or(std::vector<QString>())) {
            ParsedLine parsed = ParseLine(line);
            if (parsed.kind == LineKind::Section) {
                const QString folded = parsed.name.toCaseFolded();
                current = kNone;
                if (!contents->byName.contains(folded)) {
                    current = contents->sections.size();
                    contents->byName.insert(folded, current);
                    contents->sections.push_back({std::move(parsed.name), {}, {}});
                }
            } else if (parsed.kind == LineKind::Entry && current != kNone) {
                Contents::Section& section = contents->sections[current];
                const QString folded = parsed.name.toCaseFolded();
                if (!section.values.contains(folded)) {
                    section.values.insert(folded, std::move(parsed.value));
                    section.keys.push_back(std::move(parsed.name));
                }
            }
        }
        contents_ = std::move(contents);
    }
    return *contents_;
}

QStringList ConfigFile::sectionNames() const {
    QStringList names;
    for (const Contents::Section& section : contents().sections) {
        names.push_back(section.name);
    }
    return names;
}

QStringList ConfigFile::keyNames(const QString& section) const {
    const Contents::Section* found = contents().find(section);
    return found ? found->keys : QStringList();
}

QString ConfigFile::readText(const QString& section, const QString& key,
                             const QString& defaultValue) const {
    const Contents::Section* found = contents().find(section);
    if (found == nullptr) {
        return defaultValue;
    }
    const auto value = found->values.constFind(key.toCaseFolded());
    return value == found->values.constEnd() ? defaultValue : CutToMaxLength(*value);
}

qint32 ConfigFile::readInteger(const QString& section, const QString& key,
                               qint32 defaultValue) const {
    return ParseInteger(readText(section, key)).value_or(defaultValue);
}

void ConfigFile::writeText(const QString& section, const QString& key, const QString& value) {
    writeEntries(section, {{key, value}});
}

void ConfigFile::writeEntries(const QString& section,
                              const std::vector<std::pair<QString, QString>>& entries,
                              const WriteOptions& options) {
    const std::optional<QByteArray> read = ReadBytes(fileName_);
    if (!read && QFile::exists(fileName_)) {
        // A file that is there but cannot be read would lose all its other lines.
        throw AppError(AppError::Kind::System,
                       u"Unable to write to "_s + fileName_ + u"\n"_s +
                           QString::fromStdString(
                               WriteFailure{QFile::encodeName(fileName_).toStdString(),
                                            "его нельзя прочитать, и другие его строки пропали бы"}
                                   .message()));
    }
    const QByteArray bytes = read.value_or(QByteArray());
    const TextEncoding encoding = DetectEncoding(bytes);
    std::vector<RawLine> raw = SplitLines(bytes);
    const QByteArray newLine = bytes.contains("\r\n") ? QByteArray("\r\n") : QByteArray("\n");

    for (const auto& [key, value] : entries) {
        std::vector<QString> lines;
        lines.reserve(raw.size());
        for (const RawLine& line : raw) {
            lines.push_back(DecodeText(line.text, encoding));
        }
        const QByteArray entry = EncodeText(key, encoding) + '=' + EncodeText(value, encoding);
        const Location where = Find(lines, section, key);
        if (where.entry) {
            // Keep the key exactly as written, blanks included; only the value changes.
            RawLine& line = raw[*where.entry];
            line.text = line.text.first(line.text.indexOf('=') + 1) + EncodeText(value, encoding);
        } else if (where.section) {
            const std::size_t after = where.lastLineOfSection;
            if (raw[after].end.isEmpty()) {
                raw[after].end = newLine;
            }
            raw.insert(raw.begin() + static_cast<std::ptrdiff_t>(after) + 1,
                       RawLine{entry, newLine});
        } else {
            if (!raw.empty() && raw.back().end.isEmpty()) {
                raw.back().end = newLine;
            }
            raw.push_back({'[' + EncodeText(section, encoding) + ']', newLine});
            raw.push_back({entry, newLine});
        }
    }

    QByteArray out;
    out.reserve(bytes.size() + 64);
    for (const RawLine& line : raw) {
        out += line.text;
        out += line.end;
    }
    if (const auto failure =
            WriteFileSafely(QFile::encodeName(fileName_).toStdString(),
                            std::string_view(out.constData(), out.size()), options)) {
        throw AppError(AppError::Kind::System, u"Unable to write to "_s + fileName_ + u"\n"_s +
                                                   QString::fromStdString(failure->message()));
    }
    contents_.reset(); // the next read sees the file as written
}

void ConfigFile::writeInteger(const QString& section, const QString& key, qint32 value) {
    writeText(section, key, QString::number(value));
}

std::optional<qint32> ParseIniInteger(QStringView text) {
    return ParseInteger(text);
}

namespace {

bool IsAsciiSpace(char c) {
    return c == ' ' || (c >= '\t' && c <= '\r');
}

// The bytes without ASCII blanks at either end: the blanks QString::trimmed drops there in either
// reading of the bytes, for no other ASCII byte is a blank to it.
QByteArrayView TrimmedAscii(QByteArrayView bytes) {
    qsizetype begin = 0, end = bytes.size();
    while (begin < end && IsAsciiSpace(bytes[begin])) {
        ++begin;
    }
    while (end > begin && IsAsciiSpace(bytes[end - 1])) {
        --end;
    }
    return bytes.sliced(begin, end - begin);
}

bool IsAscii(QByteArrayView bytes) {
    for (const char c : bytes) {
        if (static_cast<unsigned char>(c) >= 0x80) {
            return false;
        }
    }
    return true;
}

constexpr QByteArrayView kUtf8Bom("\xEF\xBB\xBF", 3);

// A line of a UTF-8 file after the first, or a piece of one, decoded as the whole file's text has
// it: a byte-order mark there is a character, not dropped (as QString::fromUtf8 drops it).
QString Utf8Line(QByteArrayView line) {
    if (!line.startsWith(kUtf8Bom)) {
        return QString::fromUtf8(line);
    }
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless |
                                                     QStringDecoder::Flag::ConvertInitialBom);
    return decoder.decode(line);
}

// The packing of ConfigSection::Entries: for each entry the size of its case-folded key in bytes,
// the key (UTF-16), the size of its value's bytes and those bytes (the line after the '=', without
// ASCII blanks at the ends, decoded when read). An entry lies within one block, and where blocks
// begin follows from the entries' sizes alone, so that the same entries are the same blocks. Blocks
// stay well below the size from which malloc maps memory afresh for each allocation: the pages of
// one read's blocks serve the next, where one array growing with the section would fault in new
// pages at every read of a large one.
constexpr qsizetype kEntryBlockBytes = 32 * 1024;

void AppendSized(QByteArray& block, QByteArrayView bytes) {
    const qint64 size = bytes.size();
    block.append(reinterpret_cast<const char*>(&size), sizeof size);
    block.append(bytes);
}

void AppendEntry(std::vector<QByteArray>& blocks, QStringView foldedKey,
                 QByteArrayView afterEquals) {
    const QByteArrayView key(reinterpret_cast<const char*>(foldedKey.data()),
                             foldedKey.size() * qsizetype(sizeof(QChar)));
    const QByteArrayView value = TrimmedAscii(afterEquals);
    const qsizetype size = 2 * qsizetype(sizeof(qint64)) + key.size() + value.size();
    if (blocks.empty() || blocks.back().size() + size > kEntryBlockBytes) {
        // The first block grows as needed, for most sections are small; the ones after it
        // are of a large section and begin at their full size.
        const bool first = blocks.empty();
        QByteArray& block = blocks.emplace_back();
        if (!first) {
            block.reserve(std::max(kEntryBlockBytes, size));
        }
    }
    AppendSized(blocks.back(), key);
    AppendSized(blocks.back(), value);
}

// Calls visit(key as UTF-16 bytes, value bytes) for each entry in file order until it returns
// true.
template <typename Visit>
void ForEachEntry(const std::vector<QByteArray>& blocks, const Visit& visit) {
    for (const QByteArray& block : blocks) {
        const char* at = block.constData();
        const auto next = [&at] {
            qint64 size = 0;
            std::memcpy(&size, at, sizeof size);
            const QByteArrayView piece(at + sizeof size, static_cast<qsizetype>(size));
            at = piece.end();
            return piece;
        };
        while (at < block.constEnd()) {
            const QByteArrayView key = next();
            const QByteArrayView value = next();
            if (visit(key, value)) {
                return;
            }
        }
    }
}

// The wanted section as one reading of the file's bytes (UTF-8 or Windows-1251) finds it.
struct SectionParse {
    enum class State { Before, In, Done };
    State state = State::Before;
    ConfigSection::Entries entries;

    // A plain-ASCII line seen outside the section: only whether it is a section line matters and
    // what its name is, which the bytes tell as ParseLine would. foldedAscii: the wanted name
    // case-folded, when that is ASCII (an ASCII name can match no other).
    void takeAsciiOutside(QByteArrayView line, const std::optional<QByteArray>& foldedAscii) {
        const QByteArrayView text = TrimmedAscii(line);
        if (text.isEmpty() || text.front() != '[') {
            return;
        }
        const qsizetype close = text.indexOf(']');
        if (close <= 0) {
            return;
        }
        if (state == State::In) {
            state = State::Done;
            return;
        }
        if (foldedAscii &&
            TrimmedAscii(text.sliced(1, close - 1)).compare(*foldedAscii, Qt::CaseInsensitive) ==
                0) {
            state = State::In;
            entries.found = true;
        }
    }

    // An entry of the section, its key already folded. Every entry is kept, a repeated key too:
    // the reads take the first, so none need be looked up here.
    void takeEntry(QStringView key, QByteArrayView afterEquals) {
        AppendEntry(entries.packed, key, afterEquals);
    }

    // A line as this reading parsed it; line: its bytes, where an entry's value is taken from.
    void take(const ParsedLine& parsed, QByteArrayView line, const QString& folded) {
        if (parsed.kind == LineKind::Section) {
            if (state == State::In) {
                state = State::Done; // a later section, of any name, ends the first one
            } else if (parsed.name.toCaseFolded() == folded) {
                state = State::In;
                entries.found = true;
            }
        } else if (parsed.kind == LineKind::Entry && state == State::In) {
            // The first '=' of the text is the first '=' byte: in either reading an ASCII byte
            // stands for itself alone.
            takeEntry(parsed.name.toCaseFolded(), line.sliced(line.indexOf('=') + 1));
        }
    }
};

// Whether a line parsed in the two readings does the same to a parse of the section: the same
// kind of line and the same name (an entry's value is the same bytes in both).
bool ParsedAlike(const ParsedLine& a, const ParsedLine& b) {
    return a.kind == b.kind &&
           (a.kind == LineKind::Other || a.name.toCaseFolded() == b.name.toCaseFolded());
}

// Where the '=' of an entry line is whose key is plain ASCII, so that both readings of the bytes
// find the same entry with the same key: the line's first byte after blanks is ASCII and no ';' or
// '[', and every byte before its first '=' is ASCII.
std::optional<qsizetype> AsciiKeyEquals(QByteArrayView line) {
    qsizetype i = 0;
    while (i < line.size() && IsAsciiSpace(line[i])) {
        ++i;
    }
    if (i == line.size() || line[i] == ';' || line[i] == '[') {
        return std::nullopt;
    }
    for (; i < line.size(); ++i) {
        const char c = line[i];
        if (c == '=') {
            return i;
        }
        if (static_cast<unsigned char>(c) >= 0x80) {
            return std::nullopt;
        }
    }
    return std::nullopt;
}

// An ASCII key case-folded, as QString::toCaseFolded folds it.
QString FoldedAsciiKey(QByteArrayView line, qsizetype equals) {
    const QByteArrayView name = TrimmedAscii(line.first(equals));
    QString key(name.size(), Qt::Uninitialized);
    QChar* out = key.data();
    for (const char c : name) {
        *out++ = QChar(static_cast<char16_t>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c));
    }
    return key;
}

// An entry's value (the line's bytes after its '=') as EntryValue gives it, in one decoding as a
// rule: the blanks and quotes that can be cut on the bytes are cut before it (an ASCII byte is the
// same character in either reading, and ASCII blanks are the only blanks among them).
QString EntryValueOf(QByteArrayView afterEquals, QString (*decode)(QByteArrayView)) {
    const QByteArrayView value = TrimmedAscii(afterEquals);
    if (value.size() >= 2 && (value.front() == '"' || value.front() == '\'') &&
        value.back() == value.front()) {
        return decode(value.sliced(1, value.size() - 2));
    }
    const QString text = decode(value);
    if (!text.isEmpty() && (text.front().isSpace() || text.back().isSpace())) {
        return EntryValue(text); // a blank beyond ASCII at an end, such as a no-break space
    }
    return text;
}

using Decoder = QString (*)(QByteArrayView);

Decoder DecoderOf(TextEncoding encoding) {
    return encoding == TextEncoding::Utf8 ? Utf8Line : DecodeWindows1251;
}

// Whether the two readings' parses give the same reads: the same entries, each of whose values
// reads the same in both encodings.
bool ReadAlike(const ConfigSection::Entries& utf8, const ConfigSection::Entries& cp1251) {
    if (utf8.found != cp1251.found || utf8.packed != cp1251.packed) {
        return false;
    }
    bool alike = true;
    ForEachEntry(utf8.packed, [&](QByteArrayView, QByteArrayView value) {
        alike = IsAscii(value) ||
                EntryValueOf(value, Utf8Line) == EntryValueOf(value, DecodeWindows1251);
        return !alike;
    });
    return alike;
}

// Whether a line can matter to a parse in the given state: outside the section only a section
// line can, and a line whose first character after blanks is plain ASCII other than '[' is none.
bool MayMatter(QByteArrayView line, SectionParse::State state) {
    if (state == SectionParse::State::In) {
        return true;
    }
    if (state == SectionParse::State::Done) {
        return false;
    }
    qsizetype i = 0;
    while (i < line.size() && IsAsciiSpace(line[i])) {
        ++i;
    }
    return i < line.size() && (line[i] == '[' || static_cast<unsigned char>(line[i]) >= 0x80);
}

} // namespace

ConfigSection ConfigSection::Read(const QString& fileName, const QString& section) {
    ConfigSection result;
    if (!QFileInfo(fileName).isFile()) {
        return result;
    }
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly)) {
        return result;
    }
    const QString folded = section.toCaseFolded();
    std::optional<QByteArray> foldedAscii;
    if (IsAscii(folded.toUtf8())) {
        foldedAscii = folded.toLatin1();
    }
    // Two parses side by side, one per reading of the bytes; the file's validity as UTF-8 decides
    // which one counts, and is known only at its end unless an invalid line comes first. Values
    // are kept as bytes, so as long as every line parses alike in both readings (ASCII keys, say)
    // their parses are one, shared; they part at the first line that parses otherwise.
    SectionParse shared, ownCp1251;
    SectionParse* utf8 = &shared;
    SectionParse* cp1251 = &shared;
    // Does take to each parse that takes the line, once to a shared one.
    const auto takeInto = [&](bool utf8Takes, bool cpTakes, const auto& take) {
        if (utf8Takes) {
            take(*utf8);
        }
        if (cpTakes && (cp1251 != utf8 || !utf8Takes)) {
            take(*cp1251);
        }
    };
    bool validUtf8 = true;
    bool firstLine = true;
    const auto parseLine = [&](QByteArrayView line) {
        if (line.endsWith('\r')) {
            line.chop(1);
        }
        const bool atStart = std::exchange(firstLine, false);
        const bool utf8Matters = validUtf8 && MayMatter(line, utf8->state);
        const bool cpMatters = MayMatter(line, cp1251->state);
        if (!utf8Matters && !cpMatters) {
            return;
        }
        const bool utf8In = utf8Matters && utf8->state == SectionParse::State::In;
        const bool cpIn = cpMatters && cp1251->state == SectionParse::State::In;
        if (utf8In || cpIn) {
            // The common line of a section: its key is folded once for both readings and its
            // value kept as bytes. A parse outside the section needs nothing of it: it is no
            // section line in either reading.
            if (const auto equals = AsciiKeyEquals(line)) {
                const QString key = FoldedAsciiKey(line, *equals);
                const QByteArrayView afterEquals = line.sliced(*equals + 1);
                takeInto(utf8In, cpIn,
                         [&](SectionParse& parse) { parse.takeEntry(key, afterEquals); });
                return;
            }
        }
        if (IsAscii(line)) {
            if (utf8->state != SectionParse::State::In &&
                cp1251->state != SectionParse::State::In) {
                takeInto(utf8Matters, cpMatters,
                         [&](SectionParse& parse) { parse.takeAsciiOutside(line, foldedAscii); });
                return;
            }
            const ParsedLine parsed = ParseLine(QString::fromLatin1(line));
            takeInto(utf8Matters, cpMatters,
                     [&](SectionParse& parse) { parse.take(parsed, line, folded); });
            return;
        }
        const ParsedLine utf8Parsed =
            utf8Matters ? ParseLine(atStart ? DecodeText(line, TextEncoding::Utf8) : Utf8Line(line))
                        : ParsedLine();
        const ParsedLine cpParsed = cpMatters ? ParseLine(DecodeWindows1251(line)) : ParsedLine();
        if (utf8Matters && cpMatters && cp1251 == utf8 && !ParsedAlike(utf8Parsed, cpParsed)) {
            ownCp1251 = shared; // the readings part here
            cp1251 = &ownCp1251;
        }
        if (utf8Matters) {
            utf8->take(utf8Parsed, line, folded);
        }
        if (cpMatters && (cp1251 != utf8 || !utf8Matters)) {
            cp1251->take(cpParsed, line, folded);
        }
    };
    // Whether both readings found the same section, once both are past it (compared only once).
    std::optional<bool> readAlike;
    const auto decided = [&] {
        const bool cpDone = cp1251->state == SectionParse::State::Done;
        if (!validUtf8) {
            return cpDone;
        }
        if (!cpDone || utf8->state != SectionParse::State::Done) {
            return false;
        }
        if (!readAlike) {
            readAlike = ReadAlike(utf8->entries, cp1251->entries);
        }
        return *readAlike; // the same in both: the encoding no longer matters
    };
    const auto scanOnly = [&] {
        return validUtf8 && utf8->state == SectionParse::State::Done &&
               cp1251->state == SectionParse::State::Done;
    };

    constexpr qint64 kChunk = 64 * 1024;
    QByteArray buffer; // the unfinished last line of the bytes read so far, then the new chunk
    bool atEnd = false;
    while (!atEnd && !decided()) {
        const QByteArray chunk = file.read(kChunk);
        atEnd = chunk.size() < kChunk;
        buffer += chunk;
        // Whole lines only: a line break is never part of a UTF-8 sequence, so their validity is
        // the validity of the bytes, line by line.
        const qsizetype end = atEnd ? buffer.size() : buffer.lastIndexOf('\n') + 1;
        const QByteArrayView lines(buffer.constData(), end);
        if (validUtf8) {
            validUtf8 = IsValidUtf8(lines);
        }
        if (!scanOnly()) {
            qsizetype start = 0;
            while (start < end) {
                qsizetype newline = lines.indexOf('\n', start);
                if (newline < 0) {
                    newline = end;
                }
                parseLine(lines.sliced(start, newline - start));
                start = newline + 1;
                if (decided()) {
                    break;
                }
            }
        }
        buffer.remove(0, end);
    }
    SectionParse& counted = validUtf8 ? *utf8 : *cp1251;
    result.found_ = counted.entries.found;
    result.encoding_ = validUtf8 ? TextEncoding::Utf8 : TextEncoding::Windows1251;
    result.entries_ = std::move(counted.entries);
    return result;
}

QString ConfigSection::readText(const QString& key, const QString& defaultValue) const {
    const QString folded = key.toCaseFolded();
    const QByteArrayView wanted(reinterpret_cast<const char*>(folded.constData()),
                                folded.size() * qsizetype(sizeof(QChar)));
    std::optional<QString> found;
    ForEachEntry(entries_.packed, [&](QByteArrayView key, QByteArrayView value) {
        if (key == wanted) {
            found = CutToMaxLength(EntryValueOf(value, DecoderOf(encoding_)));
        }
        return found.has_value();
    });
    return found.value_or(defaultValue);
}

qint32 ConfigSection::readInteger(const QString& key, qint32 defaultValue) const {
    return ParseInteger(readText(key)).value_or(defaultValue);
}

namespace {

constexpr qint64 kReadChunk = 64 * 1024;

// Whether all the file's bytes are valid UTF-8, read in chunks cut at line ends: a line break is
// never part of a UTF-8 sequence.
bool FileIsValidUtf8(QFile& file) {
    QByteArray buffer;
    for (;;) {
        const QByteArray chunk = file.read(kReadChunk);
        const bool atEnd = chunk.size() < kReadChunk;
        buffer += chunk;
        const qsizetype end = atEnd ? buffer.size() : buffer.lastIndexOf('\n') + 1;
        if (!IsValidUtf8(QByteArrayView(buffer.constData(), end))) {
            return false;
        }
        if (atEnd) {
            return true;
        }
        buffer.remove(0, end);
    }
}

} // namespace

ConfigLineReader::ConfigLineReader(const QString& fileName) {
    finished_ = true;
    if (!QFileInfo(fileName).isFile()) {
        return;
    }
    auto file = std::make_unique<QFile>(fileName);
    if (!file->open(QIODevice::ReadOnly)) {
        return;
    }
    encoding_ = FileIsValidUtf8(*file) ? TextEncoding::Utf8 : TextEncoding::Windows1251;
    if (!file->seek(0)) {
        return;
    }
    file_ = std::move(file);
    finished_ = false;
}

ConfigLineReader::~ConfigLineReader() = default;

bool ConfigLineReader::nextBytes(QByteArrayView& bytes) {
    if (finished_) {
        return false;
    }
    qsizetype from = start_;
    for (;;) {
        const qsizetype newline = buffer_.indexOf('\n', from);
        if (newline >= 0) {
            bytes = QByteArrayView(buffer_.constData() + start_, newline - start_);
            start_ = newline + 1;
            return true;
        }
        if (readAll_) {
            // The piece after the last line break is a line too, as the whole text splits.
            bytes = QByteArrayView(buffer_.constData() + start_, buffer_.size() - start_);
            start_ = buffer_.size();
            finished_ = true;
            return true;
        }
        buffer_.remove(0, start_);
        start_ = 0;
        from = buffer_.size();
        const QByteArray chunk = file_->read(kReadChunk);
        readAll_ = chunk.size() < kReadChunk;
        buffer_ += chunk;
    }
}

bool ConfigLineReader::next(Line& line) {
    QByteArrayView bytes;
    if (!nextBytes(bytes)) {
        return false;
    }
    if (bytes.endsWith('\r')) {
        bytes.chop(1);
    }
    const bool first = number_++ == 0;
    // Decoded as the whole text decodes: a BOM is dropped at the file's start and is a character
    // anywhere else.
    QString text;
    if (encoding_ == TextEncoding::Windows1251) {
        text = DecodeWindows1251(bytes);
    } else if (first) {
        text = DecodeText(bytes, TextEncoding::Utf8);
    } else {
        text = Utf8Line(bytes);
    }
    ParsedLine parsed = ParseLine(text);
    line.number = number_;
    line.kind = parsed.kind == LineKind::Section ? Kind::Section
                : parsed.kind == LineKind::Entry ? Kind::Entry
                                                 : Kind::Other;
    line.name = std::move(parsed.name);
    line.value = CutToMaxLength(std::move(parsed.value));
    return true;
}

QString OwnFolder() {
    // The program's own file as the kernel knows it, so that no application object is needed.
    QString path = OwnProgramFile();
    if (path.isEmpty()) {
        path = QCoreApplication::applicationFilePath();
    }
    return path.left(path.lastIndexOf(u'/') + 1);
}

QString JoinPath(const QString& ownFolder, const QString& folder, const QString& fileName) {
    return (folder.isEmpty() ? ownFolder : folder) + fileName;
}

} // namespace common
