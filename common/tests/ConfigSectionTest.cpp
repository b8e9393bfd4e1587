// The streaming readers (of one section, and of every line) against the whole-file reader: for
// every file, section and key they give the same text, whatever the encoding, the repeats, the
// quotes, the lengths and where the file's 64 KiB reads fall.

#include "common/core/ConfigFile.h"
#include "common/core/TextDecoding.h"

#include <QDir>
#include <QFile>
#include <QStringDecoder>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <map>
#include <ostream>
#include <random>

using namespace Qt::StringLiterals;

namespace {

// A file read line by line and kept by ConfigFile's rules (the first section of a name, the first
// key in it), as a check of a whole file keeps it.
struct LineByLine {
    QStringList sections;
    std::map<QString, QStringList> keys;                   // by case-folded section
    std::map<std::pair<QString, QString>, QString> values; // by case-folded section and key

    explicit LineByLine(const QString& name) {
        common::ConfigLineReader reader(name);
        common::ConfigLineReader::Line line;
        QString current; // case-folded; null before the first section and in a repeated one
        int number = 0;
        while (reader.next(line)) {
            EXPECT_EQ(line.number, ++number);
            using Kind = common::ConfigLineReader::Kind;
            if (line.kind == Kind::Section) {
                const QString folded = line.name.toCaseFolded();
                current = keys.count(folded) ? QString() : folded;
                if (!current.isNull()) {
                    sections << line.name;
                    keys[folded];
                }
            } else if (line.kind == Kind::Entry && !current.isNull() &&
                       values.emplace(std::pair{current, line.name.toCaseFolded()}, line.value)
                           .second) {
                keys[current] << line.name;
            }
        }
    }
};

struct Fixture : ::testing::Test {
    QTemporaryDir dir;
    QString name = dir.path() + u"/file.ini"_s;

    void Write(const QByteArray& bytes) {
        QFile f(name);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(bytes);
    }

    // Every section the whole-file reader knows and a few it does not, every key it knows in them
    // and a few more: the streaming reader must give the same for each.
    void ExpectSame(const std::string& label) {
        const common::ConfigFile whole(name);
        const LineByLine lines(name);
        EXPECT_EQ(lines.sections, whole.sectionNames()) << label;
        for (const auto& [folded, keys] : lines.keys) {
            EXPECT_EQ(keys, whole.keyNames(folded)) << label << " [" << folded.toStdString() << "]";
        }
        for (const auto& [at, value] : lines.values) {
            EXPECT_EQ(value, whole.readText(at.first, at.second, u"<missing>"_s))
                << label << " [" << at.first.toStdString() << "] " << at.second.toStdString();
        }
        QStringList sections = whole.sectionNames();
        sections << u"q1"_s << u"Q1"_s << u"q2"_s << u"q10"_s << u"none"_s << QString();
        for (const QString& section : sections) {
            const common::ConfigSection part = common::ConfigSection::Read(name, section);
            EXPECT_EQ(part.found(), whole.sectionNames().contains(section, Qt::CaseInsensitive))
                << label << " [" << section.toStdString() << "]";
            QStringList keys = whole.keyNames(section);
            keys << u"q"_s << u"A1"_s << u"ta"_s << u"missing"_s;
            for (const QString& key : keys) {
                EXPECT_EQ(part.readText(key, u"<default>"_s),
                          whole.readText(section, key, u"<default>"_s))
                    << label << " [" << section.toStdString() << "] " << key.toStdString();
                EXPECT_EQ(part.readInteger(key, -77), whole.readInteger(section, key, -77))
                    << label << " [" << section.toStdString() << "] " << key.toStdString();
            }
        }
    }
};

QByteArray Cp1251(const char16_t* text) {
    QByteArray bytes;
    for (const char16_t* c = text; *c; ++c) {
        bytes += *c < 0x80 ? static_cast<char>(*c) : static_cast<char>(0xC0 + (*c - 0x0410));
    }
    return bytes;
}

struct FileCase {
    const char* name;
    QByteArray bytes;
};
// A row prints as its name, so that its CTest name stays the same from run to run.
void PrintTo(const FileCase& c, std::ostream* out) {
    *out << c.name;
}

class Files : public Fixture, public ::testing::WithParamInterface<FileCase> {};
TEST_P(Files, StreamingReadsAsTheWholeFile) {
    Write(GetParam().bytes);
    ExpectSame(GetParam().name);
}

const QByteArray kUtf8 =
    u"[q1]\nq=Что такое затухание?\na1=Первый\nta=3\n[q2]\nq=Второй\n"_s.toUtf8();
const QByteArray kLong = "[q1]\nq=" + QByteArray(3000, 'x') + "\na1=\"" + QByteArray(2100, 'y') +
                         "\"\n[q2]\nq=" + QByteArray(100000, 'z') + "\n";

// A section of many keys, more than one of the reader's blocks of entries hold, with repeated
// keys, quotes and Cyrillic values; early in it a line that ends it in the UTF-8 reading only (a
// no-break space before "[q2]", a letter and a blank in Windows-1251), so that the two readings
// part there. invalidAtTheEnd: one byte after the section, in a later 64 KiB read than that line,
// makes the whole file Windows-1251.
QByteArray ManyKeys(bool invalidAtTheEnd) {
    const QByteArray padding(40, '.');
    QByteArray bytes = "[q1]\n";
    for (int k = 0; k < 1500; ++k) {
        if (k == 300) {
            bytes += "\xC2\xA0[q2]\n";
        }
        bytes += "a" + QByteArray::number(k % 1250) + " = " +
                 (k % 3 ? "'" + QByteArray::number(k) + padding + "'"
                        : u"ответ "_s.toUtf8() + QByteArray::number(k) + padding) +
                 "\n";
    }
    return bytes + "[q3]\nq=x\n" + (invalidAtTheEnd ? "q=\xFF\n" : "");
}

INSTANTIATE_TEST_SUITE_P(
    Table, Files,
    ::testing::Values(
        FileCase{"utf8", kUtf8}, FileCase{"utf8Bom", "\xEF\xBB\xBF" + kUtf8},
        FileCase{"bomInTheMiddle", kUtf8 + "\xEF\xBB\xBF[q10]\nq=x\n"},
        FileCase{"cp1251", Cp1251(u"[q1]\nq=Что такое\na1=Первый\n[q2]\nq=Второй\n")},
        // One invalid byte after the section makes the whole file Windows-1251.
        FileCase{"invalidAfterTheSection", kUtf8 + "[q3]\nq=\xC0\xFF\n"},
        FileCase{"invalidBeforeTheSection", "[q0]\nq=\xE0\n" + kUtf8},
        FileCase{"asciiSectionInAnInvalidFile", "[q1]\nq=plain\nta=2\n[q2]\nq=\xE0\xE1\n"},
        FileCase{"truncatedSequenceAtALineEnd", "[q1]\nq=\xD0\n[q2]\nq=x\n"},
        FileCase{"truncatedSequenceAtTheEnd", "[q1]\nq=x\n[q2]\nq=\xD0"},
        FileCase{"firstSectionWins", "[q1]\nq=first\n[Q1]\nq=second\nta=5\n[q1]\nta=4\n"},
        FileCase{"firstKeyWins", "[q1]\nq=first\nQ=second\n"},
        FileCase{"caseFreeNamesQuotesAndBlanks",
                 "[ Q1 ]\n  Q  =  ' spaced '  \nA1=\"x\"\nta=\"\"\nTA=7\n;a2=comment\nnokey\n"},
        FileCase{"crlfAndNoFinalNewline", "[q1]\r\nq=windows\r\nta=2\r\n[q2]\r\nq=last"},
        FileCase{"entriesBeforeAnySection", "q=orphan\n[q1]\na1=x\n"},
        FileCase{"headerWithoutBracket", "[q1\nq=not a section\n[q1]\nq=real\n[q2\nta=1\n"},
        FileCase{"nbspAroundTheName1251", "[\xA0q1]\nq=\xC0\n"},
        FileCase{"nbspAroundTheNameUtf8", "[\xC2\xA0q1]\nq=\xD0\x90\n"},
        FileCase{"integers", "[q1]\nta=0x3\na1=$10\na2=-0\na3=2147483648\na4=03\n"},
        FileCase{"longValuesAndLines", kLong}, FileCase{"emptyFile", QByteArray()},
        FileCase{"nulBytes", QByteArray("[q1]\nq=a\0b\n", 11)},
        FileCase{"manyKeysUtf8", ManyKeys(false)}, FileCase{"manyKeys1251", ManyKeys(true)}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(Fixture, MissingFileOrFolderReadsEmpty) {
    const common::ConfigSection missing = common::ConfigSection::Read(name, u"q1"_s);
    EXPECT_FALSE(missing.found());
    EXPECT_EQ(missing.readText(u"q"_s, u"d"_s), u"d"_s);
    EXPECT_FALSE(common::ConfigSection::Read(dir.path(), u"q1"_s).found());
}

// Sections spread over many 64 KiB reads, the wanted one across a read boundary, and an invalid
// byte far behind it.
TEST_F(Fixture, LargeFilesAcrossReadBoundaries) {
    for (const bool invalidAtTheEnd : {false, true}) {
        QByteArray bytes;
        for (int n = 1; n <= 3000; ++n) {
            bytes += "[q" + QByteArray::number(n) + "]\nq=" + u"Вопрос номер"_s.toUtf8() + ' ' +
                     QByteArray::number(n) + "\na1=" + QByteArray(n % 97, 'a') +
                     "\nta=" + QByteArray::number(n % 6) + "\n";
        }
        if (invalidAtTheEnd) {
            bytes += "[end]\nq=\xFF\n";
        }
        Write(bytes);
        const common::ConfigFile whole(name);
        const LineByLine lines(name);
        EXPECT_EQ(lines.sections, whole.sectionNames());
        for (const int n : {1, 2, 700, 701, 702, 1500, 2999, 3000, 3001}) {
            const QString section = u"q"_s + QString::number(n);
            const common::ConfigSection part = common::ConfigSection::Read(name, section);
            for (const QString& key : {u"q"_s, u"a1"_s, u"ta"_s}) {
                EXPECT_EQ(part.readText(key), whole.readText(section, key))
                    << invalidAtTheEnd << ' ' << n << ' ' << key.toStdString();
                const auto line = lines.values.find({section, key});
                EXPECT_EQ(line == lines.values.end() ? QString() : line->second,
                          whole.readText(section, key))
                    << invalidAtTheEnd << ' ' << n << ' ' << key.toStdString();
            }
        }
    }
}

// Random files from pieces that stress the rules: the two readers agree on every one.
TEST_F(Fixture, RandomFilesReadAlike) {
    const std::vector<QByteArray> pieces = {"[q1]",
                                            "[Q1]",
                                            "[q2]",
                                            "[ q10 ]",
                                            "[q1",
                                            "q=",
                                            "Q = ",
                                            "a1=",
                                            "ta=",
                                            "TA=3",
                                            "=",
                                            ";",
                                            " ",
                                            "\t",
                                            "\r",
                                            "\n",
                                            "\n",
                                            "\n",
                                            "'",
                                            "\"",
                                            "x",
                                            "03",
                                            "0x1F",
                                            "$F",
                                            "\xD0\x9F",
                                            "\xD1\x8F",
                                            "\xEF\xBB\xBF",
                                            "\xC2\xA0",
                                            "\xE2\x80\x83",
                                            "\xCF",
                                            "\xE0",
                                            "\xA0",
                                            "\xFF",
                                            "\x98",
                                            "\xD0",
                                            "\x80"};
    std::mt19937 generator(20261221);
    std::uniform_int_distribution<std::size_t> pick(0, pieces.size() - 1);
    std::uniform_int_distribution<int> length(0, 80);
    for (int round = 0; round < 1500; ++round) {
        QByteArray bytes;
        for (int i = length(generator); i > 0; --i) {
            bytes += pieces[pick(generator)];
        }
        Write(bytes);
        ExpectSame("round " + std::to_string(round) + ": " + bytes.toHex().toStdString());
        if (HasFailure()) {
            return;
        }
    }
}

// The validator that decides a file's encoding takes exactly what Qt's UTF-8 decoder takes without
// an error: short random sequences around every boundary of the byte table, and the same inside
// longer ASCII runs (which the validator skips eight bytes at a time).
TEST(IsValidUtf8, TakesWhatTheDecoderTakes) {
    const auto decoderTakes = [](QByteArrayView bytes) {
        QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
        const QString text = decoder.decode(bytes);
        return !decoder.hasError();
    };
    const std::vector<unsigned char> edges = {
        0x00, 0x0A, 0x41, 0x7F, 0x80, 0x8F, 0x90, 0x9F, 0xA0, 0xBF, 0xC0, 0xC1, 0xC2, 0xDF, 0xE0,
        0xE1, 0xEC, 0xED, 0xEE, 0xEF, 0xF0, 0xF1, 0xF3, 0xF4, 0xF5, 0xF8, 0xFE, 0xFF, 0xBB, 0xBE};
    std::mt19937 generator(17);
    for (int round = 0; round < 300000; ++round) {
        QByteArray bytes;
        if (round % 3 == 0) {
            bytes = QByteArray(static_cast<qsizetype>(generator() % 20), 'a');
        }
        for (int i = static_cast<int>(generator() % 6); i > 0; --i) {
            bytes += generator() % 2 ? static_cast<char>(edges[generator() % edges.size()])
                                     : static_cast<char>(generator() % 256);
        }
        if (round % 5 == 0) {
            bytes += QByteArray(static_cast<qsizetype>(generator() % 20), 'b');
        }
        ASSERT_EQ(common::IsValidUtf8(bytes), decoderTakes(bytes)) << bytes.toHex().toStdString();
    }
    for (const char* bytes : {"\xEF\xBF\xBE", "\xF4\x8F\xBF\xBF", "\xED\x9F\xBF", "\xED\xA0\x80",
                              "\xE0\xA0\x80", "\xE0\x9F\xBF", "\xF0\x90\x80\x80",
                              "\xF0\x8F\xBF\xBF", "\xF4\x90\x80\x80", "\xEF\xBB\xBF"}) {
        EXPECT_EQ(common::IsValidUtf8(bytes), decoderTakes(bytes)) << bytes;
    }
}

} // namespace
