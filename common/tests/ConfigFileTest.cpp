/*
 * Runs the INI reader and writer, the path joiner and the text decoder against small inputs whose
 * results are written out by hand. Most of the file tests put exact bytes into a temporary folder,
 * open them through ConfigFile, and compare either the value read or the whole file afterwards, so
 * that a stray change to a neighbouring line shows up too. Rules for reading text and integers are
 * table rows run by one test body each; writes, refusals and odd file kinds have tests of their
 * own. The last tests call the path and encoding functions directly, without a file.
 */
#include "common/core/ConfigFile.h"

#include "common/core/AppError.h"
#include "common/core/TextDecoding.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <pwd.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace Qt::StringLiterals;

namespace {

// Narrow literals in the tables are UTF-8 bytes, so a Windows-1251 file has to be built through
// this. It relies on the encoder that the last test of this file checks on its own.
QByteArray Cp1251(const QString& text) {
    return common::EncodeWindows1251(text);
}

// Gives each test its own folder, removed with the fixture. No file exists until write() is
// called, which the test of creating a missing file depends on.
struct IniFixture {
    QTemporaryDir dir;
    // Must stay below dir: members are initialised in declaration order, and this one asks dir for
    // its path.
    QString name = dir.filePath(u"mc.ini"_s);

    // Returns void because ASSERT_TRUE needs it. A failed assertion leaves only this function, and
    // the calling test runs on. The QFile closes on return, so the bytes are in the file before a
    // reader opens it.
    void write(const QByteArray& bytes) const {
        QFile file(name);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
    }
    // A file that can't be opened gives the same empty array as an empty file, so a comparison
    // with non-empty bytes also proves that the file exists.
    QByteArray bytes() const {
        QFile file(name);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }
};

// ---- Reading texts -------------------------------------------------------------------------

struct TextCase {
    // Becomes part of the gtest name, so it must be unique in its table and hold only letters,
    // digits and underscores.
    const char* name;
    QByteArray file;
    QString section;
    QString key;
    QString expected; // read with the default "<default>"
};

// gtest finds this by argument-dependent lookup, so it must stay in the namespace of TextCase. A
// row is then shown by its name rather than by its contents.
void PrintTo(const TextCase& c, std::ostream* os) {
    *os << c.name;
}

class ReadTextTest : public ::testing::TestWithParam<TextCase> {};

TEST_P(ReadTextTest, ReadsAsTheProfileRulesSay) {
    const TextCase& c = GetParam();
    IniFixture ini;
    ini.write(c.file);
    EXPECT_EQ(common::ConfigFile(ini.name).readText(c.section, c.key, u"<default>"_s), c.expected);
}

// Mixes one-byte and two-byte UTF-8 characters, 4500 bytes in all, to show that the limit counts
// characters. The cut to 2047 keeps 1500 Latin and 547 Cyrillic letters; a limit in bytes would
// keep fewer.
const QString kLong3000 = QString(1500, u'a') + QString(1500, u'б');

// Names match without regard to case, and the first match wins at both levels: a key found only in
// a second [T] gives the default. One matching pair of quotes is removed after the outer blanks,
// so ""x"" reads as "x" with its inner quotes, while blanks inside the quotes survive. An entry
// with nothing after the equals sign reads as empty text, not as the default.
INSTANTIATE_TEST_SUITE_P(
    Rules, ReadTextTest,
    ::testing::Values(
        TextCase{"Plain", "[Files]\nPathHTML=pages/\n", u"Files"_s, u"PathHTML"_s, u"pages/"_s},
        TextCase{"LowerCaseNamesInFile", "[files]\npathhtml=x.htm\n", u"Files"_s, u"PathHTML"_s,
                 u"x.htm"_s},
        TextCase{"UpperCaseNamesAsked", "[Files]\nFileHTML=x.htm\n", u"FILES"_s, u"filehtml"_s,
                 u"x.htm"_s},
        TextCase{"CyrillicNamesFoldToo", "[Тексты]\nКлюч=1\n", u"ТЕКСТЫ"_s, u"ключ"_s, u"1"_s},
        TextCase{"BlanksAroundNameAndValue", "  [ Texts ]  \n  Header \t=   Оболочка пакета \t\n",
                 u"Texts"_s, u"Header"_s, u"Оболочка пакета"_s},
        TextCase{"DoubleQuotesDropped", "[T]\nK=\"  two blanks kept  \"\n", u"T"_s, u"K"_s,
                 u"  two blanks kept  "_s},
        TextCase{"SingleQuotesDropped", "[T]\nK='C:/Program Files/x'\n", u"T"_s, u"K"_s,
                 u"C:/Program Files/x"_s},
        TextCase{"OnlyOnePairOfQuotes", "[T]\nK=\"\"x\"\"\n", u"T"_s, u"K"_s, u"\"x\""_s},
        TextCase{"MismatchedQuotesStay", "[T]\nK=\"x'\n", u"T"_s, u"K"_s, u"\"x'"_s},
        TextCase{"LoneQuoteStays", "[T]\nK=\"\n", u"T"_s, u"K"_s, u"\""_s},
        TextCase{"EmptyValueIsNotTheDefault", "[T]\nK=\n", u"T"_s, u"K"_s, QString()},
        TextCase{"EqualsSignInValue", "[T]\nK=a=b\n", u"T"_s, u"K"_s, u"a=b"_s},
        TextCase{"FirstKeyCounts", "[T]\nK=1\nk=2\n", u"T"_s, u"K"_s, u"1"_s},
        TextCase{"FirstSectionCounts", "[T]\nK=1\n[t]\nK=2\n", u"T"_s, u"K"_s, u"1"_s},
        TextCase{"LaterSectionOfSameNameIgnored", "[T]\nA=1\n[T]\nK=2\n", u"T"_s, u"K"_s,
                 u"<default>"_s},
        TextCase{"KeyOfAnotherSection", "[A]\nK=1\n[B]\nX=2\n", u"B"_s, u"K"_s, u"<default>"_s},
        TextCase{"KeyBeforeAnySection", "K=1\n[T]\n", u"T"_s, u"K"_s, u"<default>"_s},
        TextCase{"MissingSection", "[A]\nK=1\n", u"B"_s, u"K"_s, u"<default>"_s},
        TextCase{"CommentLineIsNoKey", "[T]\n;K=1\n", u"T"_s, u"K"_s, u"<default>"_s},
        TextCase{"CrLfLineEnds", "[T]\r\nK=v\r\nL=w\r\n", u"T"_s, u"K"_s, u"v"_s},
        TextCase{"LastLineWithoutLineEnd", "[T]\nK=v", u"T"_s, u"K"_s, u"v"_s},
        TextCase{"Utf8WithBom", "\xEF\xBB\xBF[Texts]\nHeader=Лекции\n", u"Texts"_s, u"Header"_s,
                 u"Лекции"_s},
        TextCase{"Windows1251",
                 "[Texts]\r\nHeader=" + Cp1251(u"Оптические кабели связи: Ёё №1"_s) + "\r\n",
                 u"Texts"_s, u"Header"_s, u"Оптические кабели связи: Ёё №1"_s},
        TextCase{"Windows1251SectionAndKeyNames", Cp1251(u"[Раздел]\nКлюч=значение\n"_s),
                 u"раздел"_s, u"КЛЮЧ"_s, u"значение"_s},
        TextCase{"ValueOf3000CharactersCutTo2047", "[T]\nK=" + kLong3000.toUtf8() + "\n", u"T"_s,
                 u"K"_s, kLong3000.left(2047)},
        TextCase{"ValueOf2047CharactersWhole", "[T]\nK=" + QByteArray(2047, 'z') + "\n", u"T"_s,
                 u"K"_s, QString(2047, u'z')}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(ConfigFileTest, MissingFileReadsDefaults) {
    QTemporaryDir dir;
    const common::ConfigFile ini(dir.filePath(u"absent.ini"_s));
    EXPECT_EQ(ini.readText(u"Texts"_s, u"Header"_s), QString());
    EXPECT_EQ(ini.readText(u"Texts"_s, u"Header"_s, u"d"_s), u"d"_s);
    EXPECT_EQ(ini.readInteger(u"TestSettings"_s, u"NQuestions"_s, 30), 30);
}

TEST(ConfigFileTest, FolderInPlaceOfFileReadsDefaults) {
    QTemporaryDir dir;
    EXPECT_EQ(common::ConfigFile(dir.path()).readText(u"T"_s, u"K"_s, u"d"_s), u"d"_s);
}

TEST(ConfigFileTest, PipeInPlaceOfFileReadsDefaultsWithoutWaiting) {
    QTemporaryDir dir;
    const QString name = dir.filePath(u"mc.ini"_s);
    // Opening a pipe for reading normally blocks until someone opens it for writing. A reader that
    // did so would hang this test instead of failing it.
    ASSERT_EQ(::mkfifo(QFile::encodeName(name).constData(), 0644), 0); // no writer, ever
    EXPECT_EQ(common::ConfigFile(name).readText(u"T"_s, u"K"_s, u"d"_s), u"d"_s);
}

TEST(ConfigFileTest, ListsSectionsAndKeysAsTheReadsSeeThem) {
    IniFixture ini;
    // Holds one line for each way of being left out: a comment, a key before any section, a
    // repeated key in other case, a line without an equals sign, and a second [TEXTS] whose key
    // Later must not appear under the first.
    ini.write("; comment\nstray=1\n[Texts]\nHeader=a\nheader=b\n no equals\n Btn1_Text = c\n"
              "[files]\nPathHTML=\n[TEXTS]\nLater=d\n"_ba);
    const common::ConfigFile file(ini.name);
    // Names come back in file order and in the spelling of their first appearance, although
    // lookups ignore case.
    EXPECT_EQ(file.sectionNames(), (QStringList{u"Texts"_s, u"files"_s}));
    // Only the first section of a name counts, and each key once.
    EXPECT_EQ(file.keyNames(u"texts"_s), (QStringList{u"Header"_s, u"Btn1_Text"_s}));
    // A key with an empty value is still listed.
    EXPECT_EQ(file.keyNames(u"Files"_s), QStringList{u"PathHTML"_s});
    EXPECT_TRUE(file.keyNames(u"Programs"_s).isEmpty());
    EXPECT_TRUE(common::ConfigFile(ini.dir.filePath(u"none.ini"_s)).sectionNames().isEmpty());
}

// ---- Reading integers ----------------------------------------------------------------------

struct IntegerCase {
    const char* name;
    QByteArray value; // the entry's text; nullptr-like "<none>" means no entry at all
    qint32 expected;  // read with the default kDefault
};

// A default that no row's text reads as, so that a row giving the default shows it.
constexpr qint32 kDefault = -77;

void PrintTo(const IntegerCase& c, std::ostream* os) {
    *os << c.name;
}

class ReadIntegerTest : public ::testing::TestWithParam<IntegerCase> {};

TEST_P(ReadIntegerTest, ConvertsOrGivesTheDefault) {
    const IntegerCase& c = GetParam();
    IniFixture ini;
    // The marker row keeps the section and drops only the key. The row "Empty" does write the key,
    // with nothing after the equals sign, and must give the default as well, unlike a text read.
    ini.write(c.value == "<none>" ? QByteArray("[TestSettings]\n")
                                  : "[TestSettings]\nNQuestions=" + c.value + "\n");
    EXPECT_EQ(
        common::ConfigFile(ini.name).readInteger(u"TestSettings"_s, u"NQuestions"_s, kDefault),
        c.expected);
}

// Hex digits fill a 32-bit pattern, so 0xFFFFFFFF is -1, while 0x100000000 needs a 33rd bit and
// gives the default. A sign may precede the dollar form (-$A is -10) but not the 0x form. Decimal
// text outside the 32-bit range gives the default instead of wrapping. Min is spelled as a
// subtraction because 2147483648 does not fit an int literal.
INSTANTIATE_TEST_SUITE_P(
    Rules, ReadIntegerTest,
    ::testing::Values(
        IntegerCase{"Decimal", "25", 25}, IntegerCase{"Zero", "0", 0},
        IntegerCase{"Negative", "-12", -12}, IntegerCase{"PlusSign", "+7", 7},
        IntegerCase{"BlanksAround", "  42 ", 42}, IntegerCase{"HexLowerPrefix", "0x1E", 30},
        IntegerCase{"HexUpperPrefixMixedDigits", "0X1e", 30}, IntegerCase{"HexOneDigit", "0x1", 1},
        IntegerCase{"HexAllBitsIsMinusOne", "0xFFFFFFFF", -1},
        IntegerCase{"HexBeyond32Bits", "0x100000000", kDefault},
        IntegerCase{"PrefixAlone", "0x", kDefault}, IntegerCase{"BadHexDigit", "0x1G", kDefault},
        IntegerCase{"DollarHex", "$1E", 30}, IntegerCase{"NegativeDollarHex", "-$A", -10},
        IntegerCase{"DollarAlone", "$", kDefault},
        IntegerCase{"SignBeforeHexPrefix", "-0x10", kDefault},
        IntegerCase{"LetterOInsteadOfZero", "3O", kDefault},
        IntegerCase{"InnerBlank", "1 2", kDefault}, IntegerCase{"SignAlone", "-", kDefault},
        IntegerCase{"Fraction", "2.5", kDefault}, IntegerCase{"Empty", "", kDefault},
        IntegerCase{"QuotedNumber", "\"12\"", 12}, IntegerCase{"Max", "2147483647", 2147483647},
        IntegerCase{"Min", "-2147483648", -2147483647 - 1},
        IntegerCase{"AboveMax", "2147483648", kDefault},
        IntegerCase{"BelowMin", "-2147483649", kDefault},
        IntegerCase{"FarAboveMax", "99999999999999999999999", kDefault},
        IntegerCase{"MissingKey", "<none>", kDefault}),
    [](const auto& info) { return std::string(info.param.name); });

// ---- Writing -------------------------------------------------------------------------------

TEST(ConfigFileWriteTest, ReplacesTheValueInPlaceAndKeepsEveryOtherByte) {
    IniFixture ini;
    // Surrounds the target with things a rewrite could disturb: the same key in another section, a
    // Windows-1251 value, a blank line, and a last line without a line end.
    const QByteArray before = "; access of the student\r\n"
                              "[Other]\r\nEnable=7\r\n"
                              "[access]\r\n"
                              "  Enable = 1   \r\n"
                              "Note=" +
                              Cp1251(u"пропуск"_s) +
                              "\r\n"
                              "\r\n"
                              "[Tail]\r\nX=1";
    ini.write(before);
    common::ConfigFile file(ini.name);
    // Reading before the write matters: the reads further down use the same object and would show
    // it if the old value were still being served.
    ASSERT_EQ(file.readInteger(u"Access"_s, u"Enable"_s, -1), 1);
    file.writeInteger(u"Access"_s, u"Enable"_s, 0);
    QByteArray expected = before;
    // The name, its indent and the blank before the equals sign stay; everything after the sign up
    // to the line end is replaced, trailing blanks included. Enable=7 in [Other] has no such
    // blanks, so this edit of the expected bytes can't touch it.
    expected.replace("  Enable = 1   \r\n", "  Enable =0\r\n");
    EXPECT_EQ(ini.bytes(), expected);
    EXPECT_EQ(file.readInteger(u"Access"_s, u"Enable"_s, -1), 0);
    EXPECT_EQ(file.readText(u"access"_s, u"note"_s), u"пропуск"_s);
}

TEST(ConfigFileWriteTest, AddsAKeyAtTheEndOfItsSection) {
    IniFixture ini;
    ini.write("[Access]\nUser=a\n\n[Tail]\nX=1\n");
    common::ConfigFile(ini.name).writeText(u"Access"_s, u"Enable"_s, u"1"_s);
    // The new key goes after the last entry, ahead of the blank line that separates the sections.
    EXPECT_EQ(ini.bytes(), QByteArray("[Access]\nUser=a\nEnable=1\n\n[Tail]\nX=1\n"));
}

TEST(ConfigFileWriteTest, AddsASectionAfterALastLineWithoutLineEnd) {
    IniFixture ini;
    ini.write("[Tail]\r\nX=1");
    common::ConfigFile(ini.name).writeText(u"Access"_s, u"Enable"_s, u"1"_s);
    // The unfinished last line must be ended first, or the header would be glued to X=1. Added
    // lines take the CRLF ends the file already uses.
    EXPECT_EQ(ini.bytes(), QByteArray("[Tail]\r\nX=1\r\n[Access]\r\nEnable=1\r\n"));
}

TEST(ConfigFileWriteTest, SetsSeveralEntriesInOneWrite) {
    IniFixture ini;
    ini.write("[Access]\r\nEnable=1\r\n[Tail]\r\nX=1\r\n");
    // Enable exists and is replaced where it stands; the other two are added after it in list
    // order. The section is found despite its lower case, and 07 keeps its leading zero because
    // entries are text.
    common::ConfigFile(ini.name).writeEntries(
        u"access"_s, {{u"Enable"_s, u"0"_s}, {u"Family"_s, u"Иванов"_s}, {u"NZ"_s, u"07"_s}});
    EXPECT_EQ(ini.bytes(), QByteArray("[Access]\r\nEnable=0\r\nFamily=") + u"Иванов"_s.toUtf8() +
                               "\r\nNZ=07\r\n[Tail]\r\nX=1\r\n");
}

TEST(ConfigFileWriteTest, CreatesAMissingFile) {
    IniFixture ini;
    common::ConfigFile file(ini.name);
    file.writeText(u"Access"_s, u"Enable"_s, u"1"_s);
    // With no existing line ends to follow, a new file gets plain LF.
    EXPECT_EQ(ini.bytes(), QByteArray("[Access]\nEnable=1\n"));
}

TEST(ConfigFileWriteTest, KeepsAWindows1251FileInItsCodePage) {
    IniFixture ini;
    const QByteArray before = Cp1251(u"[Студент]\nФИО=Иванов\n"_s);
    ini.write(before);
    common::ConfigFile file(ini.name);
    // Shows that the key is absent, so that the write below has to add a line.
    ASSERT_EQ(file.readText(u"Студент"_s, u"Группа"_s, u"нет"_s), u"нет"_s);
    file.writeText(u"Студент"_s, u"Группа"_s, u"ОК-21"_s);
    // The added line must be in the file's own encoding. UTF-8 bytes here would sit in a file that
    // is read as Windows-1251 as a whole, and the new value would come back garbled.
    EXPECT_EQ(ini.bytes(), before + Cp1251(u"Группа=ОК-21\n"_s));
    EXPECT_EQ(file.readText(u"Студент"_s, u"ФИО"_s), u"Иванов"_s);
    EXPECT_EQ(file.readText(u"студент"_s, u"группа"_s), u"ОК-21"_s);
}

TEST(ConfigFileWriteTest, FindsTheFirstSectionBehindABom) {
    IniFixture ini;
    // If the mark were taken as part of the first line, [Access] would not be found and a second
    // section would be appended. The mark must also survive the write.
    ini.write("\xEF\xBB\xBF[Access]\nEnable=1\n");
    common::ConfigFile(ini.name).writeInteger(u"Access"_s, u"Enable"_s, 0);
    EXPECT_EQ(ini.bytes(), QByteArray("\xEF\xBB\xBF[Access]\nEnable=0\n"));
}

TEST(ConfigFileWriteTest, RefusedWriteFailsWithTheFileName) {
    QTemporaryDir dir;
    // The parent folder is missing, so the file can't be created, whichever user runs the test.
    const QString name = dir.filePath(u"no such folder/access.ini"_s);
    common::ConfigFile file(name);
    try {
        file.writeInteger(u"Access"_s, u"Enable"_s, 1);
        FAIL() << "the write was not refused";
    } catch (const common::AppError& error) {
        EXPECT_EQ(error.kind(), common::AppError::Kind::System);
        // The writer's own line, then the reason in Russian.
        const QStringList lines = error.text().split(u'\n');
        // Has to be an ASSERT, since the checks below index both lines.
        ASSERT_EQ(lines.size(), 2);
        EXPECT_EQ(lines[0], u"Unable to write to "_s + name);
        EXPECT_EQ(lines[1], u"Файл \""_s + name + u"\" не записан: нет такого файла или папки."_s);
    }
    EXPECT_FALSE(QFile::exists(name));
}

// A file that may be written but not read: the write is refused, the file keeps every line.
// Root reads anything, so as root the write runs in a child that has become "nobody".
TEST(ConfigFileWriteTest, UnreadableFileIsRefusedNotOverwritten) {
    QTemporaryDir dir;
    const QString name = dir.filePath(u"access.ini"_s);
    const QByteArray before("[Other]\nKeep=this\n");
    {
        QFile out(name);
        ASSERT_TRUE(out.open(QIODevice::WriteOnly));
        out.write(before);
    }
    // The POSIX calls need the path in the file system's encoding, as a C string.
    const QByteArray path = QFile::encodeName(name);
    // Turns the exception into a bool, so the same attempt can serve in this process or be passed
    // on as a child's exit code.
    const auto refused = [&] {
        try {
            common::ConfigFile(name).writeInteger(u"Access"_s, u"Enable"_s, 1);
            return false;
        } catch (const common::AppError&) {
            return true;
        }
    };
    bool wasRefused = false;
    if (::geteuid() != 0) {
        // Write permission for the owner and nothing else: the write could go through, but the
        // existing lines can't be read first.
        ASSERT_EQ(::chmod(path.constData(), 0200), 0);
        wasRefused = refused();
        ::chmod(path.constData(), 0600);
    } else {
        const passwd* nobody = ::getpwnam("nobody");
        if (nobody == nullptr) {
            GTEST_SKIP() << "no user nobody to drop to";
        }
        // QTemporaryDir makes its folder accessible to the owner alone, so without this the child
        // could not reach the file at all and would be refused for the wrong reason.
        ASSERT_EQ(
            ::chown(QFile::encodeName(dir.path()).constData(), nobody->pw_uid, nobody->pw_gid), 0);
        // Mode 0200 grants writing to the owner only, so the file has to belong to the user the
        // child becomes.
        ASSERT_EQ(::chown(path.constData(), nobody->pw_uid, nobody->pw_gid), 0);
        ASSERT_EQ(::chmod(path.constData(), 0200), 0);
        // Dropping root can't be undone, so it happens in a child; the parent stays root for the
        // remaining tests.
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            // The group goes first, because after setuid the process no longer has the right to
            // change it. A failed drop exits with 1 and so never counts as a refusal. _exit skips
            // destructors, which keeps the child from deleting the temporary folder the parent
            // still uses.
            const bool dropped = ::setgid(nobody->pw_gid) == 0 && ::setuid(nobody->pw_uid) == 0;
            ::_exit(dropped && refused() ? 0 : 1);
        }
        int status = 0;
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        // A child killed by a signal counts as not refused.
        wasRefused = WIFEXITED(status) && WEXITSTATUS(status) == 0;
        ::chmod(path.constData(), 0600);
    }
    // EXPECT rather than ASSERT, so the contents are compared even when the write was not refused.
    // The mode was set back to 0600 above to make that possible.
    EXPECT_TRUE(wasRefused);
    QFile in(name);
    ASSERT_TRUE(in.open(QIODevice::ReadOnly));
    EXPECT_EQ(in.readAll(), before);
}

// ---- Paths and decoding --------------------------------------------------------------------

TEST(PathRuleTest, OwnFolderIsTheProgramsFolderWithItsSeparator) {
    // Adds the slash itself, so TEST_BINARY_DIR must be given without one.
    EXPECT_EQ(common::OwnFolder(), QString::fromUtf8(TEST_BINARY_DIR) + u'/');
}

TEST(PathRuleTest, JoinsWithNothingInsertedAndAnEmptyFolderIsOwnFolder) {
    const QString own = u"/opt/course/"_s;
    // Folder and name are simply concatenated, so the caller has to supply the separator. The own
    // folder stands in only for an empty folder: a relative one such as theory/ stays relative,
    // and ../ is not resolved.
    EXPECT_EQ(common::JoinPath(own, u"/srv/Pages"_s, u"start.htm"_s), u"/srv/Pagesstart.htm"_s);
    EXPECT_EQ(common::JoinPath(own, u"/srv/Pages/"_s, u"start.htm"_s), u"/srv/Pages/start.htm"_s);
    EXPECT_EQ(common::JoinPath(own, QString(), u"start.htm"_s), u"/opt/course/start.htm"_s);
    EXPECT_EQ(common::JoinPath(own, u"theory/"_s, QString()), u"theory/"_s);
    EXPECT_EQ(common::JoinPath(own, u"../a b/"_s, u"c.htm"_s), u"../a b/c.htm"_s);
    EXPECT_EQ(common::JoinPath(own, QString(), QString()), own);
}

TEST(TextDecodingTest, ChoosesUtf8OnlyForWellFormedBytes) {
    EXPECT_EQ(common::DetectEncoding("plain ascii"), common::TextEncoding::Utf8);
    EXPECT_EQ(common::DetectEncoding(u"Привет"_s.toUtf8()), common::TextEncoding::Utf8);
    EXPECT_EQ(common::DetectEncoding(Cp1251(u"Привет"_s)), common::TextEncoding::Windows1251);
    // Losing the last byte leaves the two-byte letter at the end with only its lead byte 0xD1, and
    // one incomplete sequence is enough to rule out UTF-8.
    EXPECT_EQ(common::DetectEncoding(u"Привет"_s.toUtf8().chopped(1)),
              common::TextEncoding::Windows1251);
}

TEST(TextDecodingTest, Windows1251UpperHalfRoundTrips) {
    QByteArray all;
    for (int b = 0x80; b <= 0xFF; ++b) {
        // 0x98 is the one byte Windows-1251 leaves unassigned, so 127 bytes are tested.
        if (b != 0x98) {
            all.append(static_cast<char>(b));
        }
    }
    const QString text = common::DecodeWindows1251(all);
    EXPECT_EQ(text.left(4), u"ЂЃ‚ѓ"_s);
    // Byte 0xA8 would be at index 0xA8 - 0x80 = 40, but the skipped 0x98 moves it down by one, to
    // 39.
    EXPECT_EQ(text.mid(0xA8 - 0x81, 1), u"Ё"_s);
    EXPECT_EQ(text.right(2), u"юя"_s);
    EXPECT_EQ(common::EncodeWindows1251(text), all);
    // A character outside the code page becomes a question mark, so encoding such text loses it.
    EXPECT_EQ(common::EncodeWindows1251(u"中"_s), QByteArray("?"));
}

} // namespace
