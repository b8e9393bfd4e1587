#pragma once

// ConfigFile: the INI reader and writer shared by shell, page reader and test (mc.ini, and the
// test's question, registration and access files).
//
// Rules: section and key names match without regard to letter case; the first occurrence of a
// section or key counts; blanks at both ends of a value are dropped; a value in one pair of double
// or single quotes comes without them; a value is at most 2047 characters. Files are UTF-8 (a BOM
// is skipped) or, when the bytes are not valid UTF-8, Windows-1251. Opening never fails: a missing
// or unreadable file reads as defaults.

#include "common/core/TextDecoding.h"
#include "common/platform/SafeFile.h"

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QStringView>
#include <QtGlobal>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

class QFile;

namespace common {

class ConfigFile {
public:
    // Opens the file by its full name; nothing can fail here.
    explicit ConfigFile(QString fullName);

    const QString& fileName() const { return fileName_; }

    // The entry's text, or defaultValue when the file, section or key is missing.
    QString readText(const QString& section, const QString& key,
                     const QString& defaultValue = QString()) const;

    // The entry read as a signed 32-bit integer: "0x"/"0X" hex when the text is longer than two
    // characters, "$" hex, otherwise decimal with an optional sign. Empty, not wholly a number or
    // out of range gives defaultValue.
    qint32 readInteger(const QString& section, const QString& key, qint32 defaultValue) const;

    // The names of the file's sections as written, each name once (its first occurrence, the one
    // the reads use), in file order; empty when the file is missing.
    QStringList sectionNames() const;

    // The keys of the first section of that name as written, each key once, in file order.
    QStringList keyNames(const QString& section) const;

    // Sets the entry: replaces the value in place, or adds the key, the section or the file.
    // Every other line stays byte for byte. The file keeps its encoding (in a Windows-1251 file a
    // character that code page lacks is written as '?'). The file is replaced safely (SafeFile.h):
    // a failed write leaves it as it was and throws AppError "Unable to write to <full name>",
    // followed on a second line by the reason.
    void writeText(const QString& section, const QString& key, const QString& value);
    void writeInteger(const QString& section, const QString& key, qint32 value);
    // Sets several entries of one section in one write, in their order: all of them or none.
    // options: how the file is replaced, for a file with readers of its own (SafeFile.h).
    void writeEntries(const QString& section,
                      const std::vector<std::pair<QString, QString>>& entries,
                      const WriteOptions& options = {});

private:
    struct Contents;
    // The file as read at the first read through this reader, kept until it writes; each use of
    // a file opens a reader of its own, so a reader never outlives the moment it reads for.
    const Contents& contents() const;

    QString fileName_;
    mutable std::shared_ptr<const Contents> contents_;
};

// One section of an INI file, read by the rules above with the same results as ConfigFile, but
// streaming: the file is read only as far as needed, a line at a time, and only the wanted
// section's entries are kept, so memory does not grow with the file. (Whether the whole file is
// valid UTF-8 decides its encoding; when the section reads differently in the two encodings, the
// rest of the file is scanned for that, without being parsed or kept.)
class ConfigSection {
public:
    // The first section of that name in the file; a missing file or section reads as empty.
    static ConfigSection Read(const QString& fileName, const QString& section);

    bool found() const { return found_; }
    QString readText(const QString& key, const QString& defaultValue = QString()) const;
    qint32 readInteger(const QString& key, qint32 defaultValue) const;

    // One parse of the section under one reading of the bytes: every entry in file order (of a
    // repeated key the first counts), its case-folded key and the bytes after its '=' (decoded
    // when read), packed into blocks of some KiB (ConfigFile.cpp), so that a section of many keys
    // reads without an allocation per key.
    struct Entries {
        bool found = false;
        std::vector<QByteArray> packed;
    };

private:
    bool found_ = false;
    TextEncoding encoding_ = TextEncoding::Utf8; // the file's, which decodes the values
    Entries entries_;
};

// An INI file from its first line to its last, a line at a time, parsed by the rules above: the
// lines, names and values ConfigFile reads, so that a reader of every section of a large file (the
// check of a whole question bank) need not hold the file. Which entries count (the first section
// of a name, the first key in it) is the caller's to keep. The encoding is the whole file's, as
// ConfigFile has it: one pass over the bytes before the first line decides it.
class ConfigLineReader {
public:
    enum class Kind { Other, Section, Entry };
    struct Line {
        int number = 0; // from 1
        Kind kind = Kind::Other;
        QString name;  // a section's name or an entry's key, trimmed, as written
        QString value; // an entry's value as readText gives it
    };

    // A missing or unreadable file, or one that is no regular file, reads as no lines.
    explicit ConfigLineReader(const QString& fileName);
    ~ConfigLineReader();
    ConfigLineReader(const ConfigLineReader&) = delete;
    ConfigLineReader& operator=(const ConfigLineReader&) = delete;

    TextEncoding encoding() const { return encoding_; }
    // The next line; false after the last one.
    bool next(Line& line);

private:
    bool nextBytes(QByteArrayView& bytes);

    std::unique_ptr<QFile> file_;
    TextEncoding encoding_ = TextEncoding::Utf8;
    QByteArray buffer_; // read and not yet handed out, from start_ on
    qsizetype start_ = 0;
    bool readAll_ = false;  // the file's last bytes are in buffer_
    bool finished_ = false; // the last line is handed out
    int number_ = 0;
};

// The integer rule of readInteger on a text: nothing when the text is no number in range.
std::optional<qint32> ParseIniInteger(QStringView text);

// The folder of the running program's file, with its trailing "/".
QString OwnFolder();

// The path rule of every program: the folder value followed directly by the file-name value,
// nothing inserted; an empty folder value stands for ownFolder (the program's own folder, with its
// trailing "/"). Nothing else is done to either value.
QString JoinPath(const QString& ownFolder, const QString& folder, const QString& fileName);

} // namespace common
