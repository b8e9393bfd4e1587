/*
 * Checks how question banks in GIFT, Aiken and Moodle XML become the test's question file and how
 * that file is exported again. Some tests call Import directly on bytes, while others run the
 * questions command and look at its exit status, output and files. Describe turns questions into
 * single strings, so that expected banks can be written as literals and compared whole. Files
 * written by the command are also opened with the test's own QuestionBank, which ties the importer
 * to the reader that will use them. The round trips go from question file to export and back
 * through Import, and must end with the same questions.
 */
#include "common/core/TextDecoding.h"
#include "courseadmin/Command.h"
#include "courseadmin/QuestionFormats.h"
#include "courseadmin/tests/RunTool.h"
#include "knowledgetest/core/QuestionBank.h"
#include "knowledgetest/core/TestSettings.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <ostream>
#include <sstream>

using namespace Qt::StringLiterals;
using courseadmin::questions::BankQuestion;
using courseadmin::questions::Format;

namespace {

// BANKS_DIR is a string literal set by the build and joined to the slash at compile time. If the
// file can't be opened the test is marked failed and goes on with empty bytes.
QByteArray ReadFixture(const char* name) {
    QFile file(QStringLiteral(BANKS_DIR "/") + QString::fromUtf8(name));
    EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << name;
    return file.readAll();
}

// Puts the subcommand in front, so the tests list just what follows "questions"; an empty list
// runs it with no arguments at all.
RunResult RunQuestions(std::vector<std::string> args) {
    args.insert(args.begin(), "questions");
    return RunTool(args);
}

// Marks the right option with "=" and the others with "~", as GIFT does, but without escaping.
// right counts from 1, so right = 3 gives "text | ~a ~b =c ~d ~e", and 0 would give five "~". An
// empty option shows as a bare "~", which is how the expected strings record a question with fewer
// than five.
std::string Describe(const BankQuestion& q) {
    std::string text = q.text.toStdString() + " |";
    for (int i = 0; i < 5; ++i) {
        text += (q.right == i + 1 ? " =" : " ~") + q.options[i].toStdString();
    }
    return text;
}

// Keeps the order of the questions, so comparing two results also compares their order.
std::vector<std::string> Describe(const std::vector<BankQuestion>& questions) {
    std::vector<std::string> out;
    for (const BankQuestion& q : questions) {
        out.push_back(Describe(q));
    }
    return out;
}

// One source format with a fixture bank and what must come of it. The name becomes part of the
// test's name, where gtest accepts only letters, digits and underscores.
struct FormatCase {
    const char* name;
    Format format;
    const char* fixture;
    std::vector<std::string> imported; // Describe() of each question, in the source's order
    std::vector<std::pair<int, std::string>> skipped; // line and a part of the reason
};

// gtest finds this by argument-dependent lookup, so it has to stay in the namespace of FormatCase;
// without it a failing case would be printed as raw bytes.
void PrintTo(const FormatCase& c, std::ostream* os) {
    *os << c.name;
}

class ImportFormat : public testing::TestWithParam<FormatCase> {};

// Questions are compared as whole strings, but a reason just has to contain the given part, so its
// wording may grow around it. Line numbers must match exactly, which ties the tables below to the
// layout of the fixture files: a line added to a fixture shifts the numbers after it.
TEST_P(ImportFormat, TakesTheFiveOptionQuestionsAndNamesEveryOther) {
    const FormatCase& c = GetParam();
    const auto result = courseadmin::questions::Import(c.format, ReadFixture(c.fixture));
    EXPECT_EQ(Describe(result.questions), c.imported);
    // Has to stop the test on a mismatch, since the loop below indexes both lists by the same i.
    ASSERT_EQ(result.skipped.size(), c.skipped.size());
    for (std::size_t i = 0; i < c.skipped.size(); ++i) {
        EXPECT_EQ(result.skipped[i].line, c.skipped[i].first) << i;
        EXPECT_NE(result.skipped[i].reason.toStdString().find(c.skipped[i].second),
                  std::string::npos)
            << result.skipped[i].reason.toStdString();
    }
}

// Each bank has a question with four options, which comes in with an empty fifth and is not
// skipped. In the GIFT bank two options of 50 % each do not make a right one, so that question is
// left out and its reason lists the partial credits. The lambda names each test after its case
// instead of a number.
INSTANTIATE_TEST_SUITE_P(
    Formats, ImportFormat,
    testing::Values(
        FormatCase{"Gift",
                   Format::Gift,
                   "bank.gift",
                   {"Что такое затухание в оптическом волокне? | ~Рост мощности сигнала "
                    "=Уменьшение мощности сигнала по длине ~Изменение частоты ~Расширение "
                    "импульса ~Отражение от торца",
                    "Какой вид у формулы 10 lg(P1/P2): дБ на двух строках? | =Формула = 10 "
                    "lg{P1/P2} ~Знак ~ тильда ~Номер # решётка ~Скобка } закрыта ~Двоеточие : тут",
                    "Сколько окон прозрачности? | =Три ~Два ~Четыре ~Одно ~",
                    "Свет распространяется в _____ волокна. | ~оболочке =сердцевине ~защитном "
                    "покрове ~буфере ~воздухе"},
                   {{24, "верно/неверно"},
                    {28, "нет верного варианта"},
                    {30, "верных вариантов: 2"},
                    {32, "нет верного варианта; частичный балл у вариантов 1 (50 %), 2 (50 %) в "
                         "тесте не засчитывается"},
                    {36, "кратким ответом"},
                    {38, "на соответствие"},
                    {40, "числовой"},
                    {44, "эссе"}}},
        FormatCase{"Aiken",
                   Format::Aiken,
                   "bank.aiken.txt",
                   {"Какое окно прозрачности используется чаще всего? | ~0,85 мкм ~1,31 мкм "
                    "=1,55 мкм ~2,0 мкм ~0,65 мкм",
                    "Что измеряют в дБ/км? | ~Дисперсию =Коэффициент затухания ~Числовую "
                    "апертуру ~Диаметр сердцевины ~Частоту модуляции",
                    "Четыре варианта? | =один ~два ~три ~четыре ~"},
                   {{16, "нет строки ANSWER"}, {30, "нет верного варианта"}}},
        FormatCase{"MoodleXml",
                   Format::MoodleXml,
                   "bank.moodle.xml",
                   {"Что вызывает хроматическую дисперсию? | ~Длина волокна & его изгибы "
                    "=Зависимость показателя преломления\nот длины волны ~Модовый состав ~n1 < "
                    "n2 ~Поляризация света",
                    "Сколько окон? | =Три ~Два ~Один ~Четыре ~"},
                   {{45, "вопрос \"верно/неверно\", а не выбор"},
                    {55, "разрешено несколько ответов"},
                    {82, "вопрос с кратким ответом, а не выбор"}}}),
    [](const auto& info) { return std::string(info.param.name); });

// A Moodle XML file cut short is named as such, in Russian, at the line where the reader stopped.
TEST(MoodleXmlImport, CutShortIsSkippedWithItsLine) {
    const auto result = courseadmin::questions::Import(
        Format::MoodleXml,
        QByteArray("<?xml version=\"1.0\"?>\n<quiz>\n<question type=\"multichoice\">\n"));
    // back() on an empty list is undefined, so the test must stop here if nothing was skipped.
    ASSERT_FALSE(result.skipped.empty());
    const auto& last = result.skipped.back();
    EXPECT_EQ(last.line, 4);
    EXPECT_TRUE(last.reason.startsWith(u"XML обрывается на ошибке: документ кончается раньше"_s))
        << last.reason.toStdString();
}

// A GIFT question whose answers are never closed is skipped with its reason, not read to the end.
TEST(GiftImport, UnclosedAnswersAreSkipped) {
    // The brace is opened and never closed. The five options in it look complete, yet nothing may
    // be imported from them.
    const auto result =
        courseadmin::questions::Import(Format::Gift, QByteArray("::a:: Вопрос? {=1 ~2 ~3 ~4 ~5\n"));
    EXPECT_TRUE(result.questions.empty());
    ASSERT_EQ(result.skipped.size(), 1u);
    EXPECT_EQ(result.skipped[0].line, 1);
    EXPECT_EQ(result.skipped[0].reason, u"ответы не закрыты знаком \"}\""_s);
}

// Follows one import from the printed totals to what the test reads from the file, then repeats
// the same command on the existing file.
TEST(QuestionsCommand, ImportWritesAFileTheTestReadsAndNeverOverwrites) {
    QTemporaryDir dir;
    const std::string out = dir.filePath(u"questions.ini"_s).toStdString();
    const std::string source = BANKS_DIR "/bank.gift";
    const RunResult r = RunQuestions({"import", source, "--format", "gift", "--out", out});
    EXPECT_EQ(r.status, courseadmin::kExitOk) << r.err;
    // The fixture's twelve questions split into 4 taken and 8 skipped, as in the table for GIFT
    // above. The test draws numbers from 1 to NQuestions - 1, so four questions need NQuestions=5;
    // a value of 4 would leave the last one out.
    EXPECT_EQ(r.out, "импортировано вопросов: 4, пропущено: 8, из них с двумя-четырьмя "
                     "вариантами (остальные пусты): 1\nв mc.ini теста задайте NQuestions=5 (тест "
                     "выбирает вопросы от 1 до NQuestions - 1)\n");
    EXPECT_NE(r.err.find(source + ":38: пропущен: вопрос на соответствие"), std::string::npos)
        << r.err;

    // The test's own reader sees the questions in the source's order, the right option by "ta".
    knowledgetest::TestSettings settings;
    settings.file(knowledgetest::TestFile::Questions) = {dir.path() + u'/', u"questions.ini"_s};
    knowledgetest::TestFiles files(settings, dir.path() + u'/');
    const knowledgetest::QuestionBank bank(files);
    // Read counts questions from 1, so this is the second question of the bank, the one whose text
    // is full of escaped GIFT characters.
    const knowledgetest::Question second = bank.Read(2);
    EXPECT_EQ(second.item.text, u"Какой вид у формулы 10 lg(P1/P2): дБ на двух строках?"_s);
    EXPECT_EQ(second.item.options[0], u"Формула = 10 lg{P1/P2}"_s);
    // rightOption counts from 1 while options is indexed from 0: the right answer checked above as
    // options[0] has number 1.
    EXPECT_EQ(second.rightOption, 1);
    EXPECT_EQ(bank.Read(3).rightOption, 1);
    // The four-option question: its missing fifth option reads back as an empty string.
    EXPECT_EQ(bank.Read(3).item.options[4], QString());
    EXPECT_EQ(bank.Read(4).rightOption, 2);
    EXPECT_EQ(second.review().correctText, u"Формула = 10 lg{P1/P2}"_s);

    QFile file(QString::fromStdString(out));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    // The bytes are kept so that the refused second import can be shown to have left the file
    // untouched; the exit status alone would not prove it.
    const QByteArray written = file.readAll();
    file.close();
    // Exactly the same arguments as the first time. The one difference is that the output file now
    // exists, and that is enough for a usage error.
    const RunResult again = RunQuestions({"import", source, "--format", "gift", "--out", out});
    EXPECT_EQ(again.status, courseadmin::kExitUsage);
    EXPECT_NE(again.err.find("уже есть; он не перезаписывается"), std::string::npos) << again.err;
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), written);
}

// Texts that each format must carry through: its special characters, quotes that the INI reader
// would take off, markup-like text that is plain.
std::vector<BankQuestion> TrickyBank() {
    // The right options are 3 and 5, not the first, so a format that lost the mark and fell back
    // to option 1 would be noticed. "%50% половина" has the form of a GIFT weight and is itself
    // the right answer: unescaped, it would come back as partial credit. "a &amp; b" must keep its
    // entity as typed and not turn into "a & b".
    return {
        {u"Формула {a} = b: ~c #d \\ e?"_s,
         {u"=1"_s, u"~2"_s, u"#3"_s, u"{4}"_s, u"5:6"_s},
         3,
         {},
         {}},
        {u"\"В кавычках\""_s,
         {u"'один'"_s, u"<b>не HTML</b>"_s, u"a &amp; b"_s, u"n1 < n2"_s, u"%50% половина"_s},
         5,
         {},
         {}},
    };
}

// Both fields must mean the same format, since the bank is exported by name and imported by
// format. The name also serves as the test's name. Aiken has no row because the command refuses to
// export it, as BadArgumentsExitTwo checks.
struct RoundTripCase {
    const char* name; // the export's --format
    Format format;
};
// A row prints as its name, so that its CTest name stays the same from run to run.
void PrintTo(const RoundTripCase& c, std::ostream* out) {
    *out << c.name;
}

class RoundTrip : public testing::TestWithParam<RoundTripCase> {};

// Two trips in one test: first through the question file alone, then through the export and
// Import. If the first check fails, the fault lies in writing or reading the file and not in the
// exchange format.
TEST_P(RoundTrip, ExportedBankImportsAsTheSameQuestions) {
    QTemporaryDir dir;
    const QString bankFile = dir.filePath(u"bank.ini"_s);
    QFile file(bankFile);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(courseadmin::questions::WriteQuestionFile(TrickyBank()));
    // Closing flushes the buffered bytes; the reader and the command below open the file by its
    // path and could otherwise find it incomplete.
    file.close();
    // The question file itself reads back as written (quotes kept).
    EXPECT_EQ(Describe(courseadmin::questions::ReadQuestionFile(bankFile)), Describe(TrickyBank()));

    const RunResult exported =
        RunQuestions({"export", bankFile.toStdString(), "--format", GetParam().name});
    // Stops here on failure, because the output of a failed export is no bank and the comparison
    // below would just add noise.
    ASSERT_EQ(exported.status, courseadmin::kExitOk) << exported.err;
    const auto imported =
        courseadmin::questions::Import(GetParam().format, QByteArray::fromStdString(exported.out));
    // Checked apart from the questions so that a note about something left out is not hidden by a
    // matching list.
    EXPECT_TRUE(imported.skipped.empty());
    EXPECT_EQ(Describe(imported.questions), Describe(TrickyBank())) << exported.out;
}

INSTANTIATE_TEST_SUITE_P(Formats, RoundTrip,
                         testing::Values(RoundTripCase{"gift", Format::Gift},
                                         RoundTripCase{"moodlexml", Format::MoodleXml}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(QuestionsCommand, BadArgumentsExitTwo) {
    const std::string source = BANKS_DIR "/bank.gift";
    // In turn: no action, no --format, no --out, a format that is not known, a format that can be
    // imported but not exported, and a source that does not exist. All of them share the usage
    // status and have to say something on the error stream.
    for (const auto& args : {
             std::vector<std::string>{},
             std::vector<std::string>{"import", source, "--out", "x.ini"},
             std::vector<std::string>{"import", source, "--format", "gift"},
             std::vector<std::string>{"import", source, "--format", "qti", "--out", "x.ini"},
             std::vector<std::string>{"export", source, "--format", "aiken"},
             std::vector<std::string>{"import", "/nonexistent/bank.gift", "--format", "gift",
                                      "--out", "x.ini"},
         }) {
        const RunResult r = RunQuestions(args);
        EXPECT_EQ(r.status, courseadmin::kExitUsage) << r.out;
        EXPECT_FALSE(r.err.empty());
    }
}

// One GIFT question and what comes in of it: its text and options as the test shows them, and
// the note it gets.
struct GiftCase {
    // Becomes the test's name through the lambda below, so it is one word without blanks.
    const char* name;
    // Bytes and not a QString, because one case is deliberately in Windows-1251 and the decoding
    // is part of what is tested.
    QByteArray source;
    std::string imported; // Describe() of the one question
    const char* note;     // a part of its one note, or empty for none
};

void PrintTo(const GiftCase& c, std::ostream* os) {
    *os << c.name;
}

class GiftMeaning : public testing::TestWithParam<GiftCase> {};

// A note is neither a refusal nor a skip: the question comes in, with a remark. The test therefore
// wants exactly one question in each case and checks the note separately.
TEST_P(GiftMeaning, ComesInAsTheTestShowsIt) {
    const GiftCase& c = GetParam();
    const auto result = courseadmin::questions::Import(Format::Gift, c.source);
    ASSERT_FALSE(result.refused.has_value());
    // The text after << is evaluated just when the check fails, that is when the list has an
    // element, so front() is not called on an empty list. The same holds for the notes below.
    EXPECT_TRUE(result.skipped.empty()) << result.skipped.front().reason.toStdString();
    ASSERT_EQ(result.questions.size(), 1u);
    EXPECT_EQ(Describe(result.questions[0]), c.imported);
    // An empty note in the case means that there must be none at all, so an unexpected remark
    // fails the test too.
    if (std::string(c.note).empty()) {
        EXPECT_TRUE(result.notes.empty()) << result.notes.front().reason.toStdString();
    } else {
        ASSERT_EQ(result.notes.size(), 1u);
        EXPECT_NE(result.notes[0].reason.toStdString().find(c.note), std::string::npos)
            << result.notes[0].reason.toStdString();
    }
}

// Format marks apply to one text at a time: <b> is removed from the [html] option, while <i> in
// the [plain] one stays as typed. The digit in 10<sup>2</sup> becomes the character ², but "ab" is
// written out as x^(ab). The TeX source is escaped twice, for C++ and for GIFT: four backslashes
// in the literal are two in the bank and one in the question. In the partial-credit case 50 %
// counts as wrong and 100 % as right.
INSTANTIATE_TEST_SUITE_P(
    Cases, GiftMeaning,
    testing::Values(
        GiftCase{"FormatMarksOfEveryAnswer",
                 "::m::[plain]Цвет <неба>? {=[plain]синий ~[moodle]красный ~[html]<b>зелёный</b> "
                 "~[plain]<i>жёлтый</i> ~белый}",
                 "Цвет <неба>? | =синий ~красный ~зелёный ~<i>жёлтый</i> ~белый", ""},
        GiftCase{"ArrowInAChoiceIsText", "Что значит стрелка? {=A -> B ~B -> A ~нет ~да ~всё}",
                 "Что значит стрелка? | =A -> B ~B -> A ~нет ~да ~всё", ""},
        GiftCase{
            "PartialCreditIsNeverTheRightOne",
            "Затухание? {~%50%почти =%100%верно ~нет ~не то ~мимо}",
            "Затухание? | ~почти =верно ~нет ~не то ~мимо",
            "частичный балл у вариантов 1 (50 %): в тесте они неверны, верен только вариант 2"},
        GiftCase{"SuperscriptsSubscriptsAndEntities",
                 "[html]10<sup>2</sup>&nbsp;км, H<sub>2</sub>O, x<sup>ab</sup>, &lambda; &Delta; "
                 "&le; &rsquo; &#955; &#x3bb; &hellip; {=a ~b ~c ~d ~e}",
                 "10² км, H₂O, x^(ab), λ Δ ≤ ’ λ λ … | =a ~b ~c ~d ~e", ""},
        GiftCase{"ParagraphsAndLineBreaksKept",
                 "[html]<p>Первый абзац.</p><p>Второй<br>строка</p> {=a ~b ~c ~d ~e}",
                 "Первый абзац.\nВторой\nстрока | =a ~b ~c ~d ~e", ""},
        GiftCase{"TexLeftAsTextWithANote", "Дробь $$\\\\frac\\{a\\}\\{b\\}$$? {=a ~b ~c ~d ~e}",
                 "Дробь $$\\frac{a}{b}$$? | =a ~b ~c ~d ~e", "формулы TeX оставлены как текст"},
        GiftCase{"MarkdownLeftAsTextWithANote", "[markdown]Это **жирный**? {=a ~b ~c ~d ~e}",
                 "Это **жирный**? | =a ~b ~c ~d ~e", "разметка markdown оставлена как текст"},
        GiftCase{
            "Windows1251AsTheTestReadsIt",
            common::EncodeWindows1251(u"Что такое затухание? {=Потери ~Рост ~Сдвиг ~Шум ~Свет}"_s),
            "Что такое затухание? | =Потери ~Рост ~Сдвиг ~Шум ~Свет", ""}),
    [](const auto& info) { return std::string(info.param.name); });

// A bank in another Cyrillic code page is refused as a whole, naming what it looks like; with
// --only-five a question of four options is left out as before.
TEST(QuestionsCommand, ForeignEncodingRefusedAndOnlyFiveKeepsTheOldRule) {
    QTemporaryDir dir;
    const QString bank = dir.filePath(u"koi8.gift"_s);
    QFile file(bank);
    // The question is otherwise well formed, so its encoding is the one ground for refusing it.
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // "Что такое затухание?" in KOI8-R: small letters from 0xC0, capitals from 0xE0.
    file.write("\xFE\xD4\xCF \xD4\xC1\xCB\xCF\xC5 \xDA\xC1\xD4\xD5\xC8\xC1\xCE\xC9\xC5? "
               "{=a ~b ~c ~d ~e}\n");
    file.close();
    const std::string out = dir.filePath(u"q.ini"_s).toStdString();
    // The refusal concerns the whole bank and not single questions, so the message names the file
    // without a line number and no output file may appear.
    const RunResult refused =
        RunQuestions({"import", bank.toStdString(), "--format", "gift", "--out", out});
    EXPECT_EQ(refused.status, courseadmin::kExitUsage);
    EXPECT_NE(refused.err.find("'" + bank.toStdString() +
                               "': файл не в UTF-8 и не в Windows-1251 (похоже на KOI8-R)"),
              std::string::npos)
        << refused.err;
    EXPECT_FALSE(QFile::exists(QString::fromStdString(out)));

    // Without this option a four-option Aiken question is imported with an empty fifth, as the
    // "Четыре варианта?" row of the table shows; with it the same kind of question is skipped and
    // the reason gives its count.
    courseadmin::questions::ImportOptions onlyFive;
    onlyFive.onlyFive = true;
    const auto result = courseadmin::questions::Import(
        Format::Aiken, QByteArray("Окон?\nA. одно\nB. два\nC. три\nD. четыре\nANSWER: C\n"),
        onlyFive);
    EXPECT_TRUE(result.questions.empty());
    ASSERT_EQ(result.skipped.size(), 1u);
    EXPECT_EQ(result.skipped[0].reason,
              u"вариантов: 4, а с --only-five тест принимает ровно пять"_s);
}

// A picture goes with its question both ways: a Moodle XML <file> and a GIFT <img> beside the
// bank become the question's figure page in pages/, which the test shows; the export of that
// question file embeds the picture in Moodle XML again and warns in GIFT.
TEST(QuestionsCommand, FiguresComeInAsFigurePagesAndGoOutEmbedded) {
    // Both imports write questions.ini and a pages folder, so each gets a folder of its own; in a
    // shared one the second would be refused because the file already exists.
    QTemporaryDir dir;
    // The eight bytes of the PNG signature and 40 bytes of filler, 48 in all. It is not an image
    // that can be drawn; the test just follows its bytes from place to place.
    const QByteArray png = QByteArray("\x89PNG\r\n\x1A\n", 8) + QByteArray(40, '\x07');
    // A failed ASSERT leaves the lambda, not the test. The file is closed when the lambda returns,
    // so the command finds it complete.
    const auto write = [&](const QString& name, const QByteArray& bytes) {
        QFile file(dir.filePath(name));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
    };
    // The text refers to "cable%201.png" and the attachment is named "cable 1.png", so the
    // importer has to undo the percent-encoding to pair them. In the name of the written picture
    // the blank becomes an underscore: q1-cable_1.png.
    write(u"bank.xml"_s,
          "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<quiz>\n<question type=\"multichoice\">\n"
          "<questiontext format=\"html\"><text><![CDATA[<p>Какой кабель на рисунке?</p>"
          "<p><img src=\"@@PLUGINFILE@@/cable%201.png\" alt=\"\"></p>]]></text>\n"
          "<file name=\"cable 1.png\" path=\"/\" encoding=\"base64\">" +
              png.toBase64() +
              "</file></questiontext>\n<single>true</single>\n"
              "<answer fraction=\"100\"><text>Оптический</text></answer>\n"
              "<answer fraction=\"0\"><text>Медный</text></answer>\n"
              "<answer fraction=\"0\"><text>Коаксиальный</text></answer>\n</question>\n</quiz>\n");
    write(u"pic.png"_s, png);
    write(u"bank.gift"_s, "[html]Что на <img src=\"pic.png\">? {=Волокно ~Провод}\n\n"
                          "[html]А здесь <img src=\"none.png\">? {=Да ~Нет}\n");

    const std::string xmlOut = dir.filePath(u"xml/questions.ini"_s).toStdString();
    QDir(dir.path()).mkpath(u"xml"_s);
    RunResult r = RunQuestions({"import", dir.filePath(u"bank.xml"_s).toStdString(), "--format",
                                "moodlexml", "--out", xmlOut});
    ASSERT_EQ(r.status, courseadmin::kExitOk) << r.err;
    EXPECT_NE(r.out.find("со страницей рисунков"), std::string::npos) << r.out;
    // The test's own reader finds the page; the page shows the picture written beside it.
    knowledgetest::TestSettings settings;
    settings.file(knowledgetest::TestFile::Questions) = {dir.filePath(u"xml/"_s),
                                                         u"questions.ini"_s};
    knowledgetest::TestFiles files(settings, dir.filePath(u"xml/"_s));
    const knowledgetest::Question question = knowledgetest::QuestionBank(files).Read(1);
    EXPECT_EQ(question.item.text, u"Какой кабель на рисунке?"_s);
    EXPECT_EQ(question.item.pageFile, u"q1.html"_s);
    // PathHTML is taken against the test's folder, where the test runs.
    QFile page(dir.filePath(u"xml/"_s + question.item.pageFullName()));
    ASSERT_TRUE(page.open(QIODevice::ReadOnly)) << question.item.pageFullName().toStdString();
    // The source is a bare file name, so the page finds the picture in its own folder, pages/,
    // wherever the test's folder is moved.
    EXPECT_TRUE(page.readAll().contains("<img src=\"q1-cable_1.png\""));
    QFile picture(dir.filePath(u"xml/pages/q1-cable_1.png"_s));
    ASSERT_TRUE(picture.open(QIODevice::ReadOnly));
    // Compared byte by byte: the picture went through base64 in the XML and must come out
    // unchanged.
    EXPECT_EQ(picture.readAll(), png);

    const std::string giftOut = dir.filePath(u"gift/questions.ini"_s).toStdString();
    QDir(dir.path()).mkpath(u"gift"_s);
    r = RunQuestions({"import", dir.filePath(u"bank.gift"_s).toStdString(), "--format", "gift",
                      "--out", giftOut});
    // A missing picture is a warning and not an error, so the status is still success and the
    // picture of the first question is written.
    ASSERT_EQ(r.status, courseadmin::kExitOk) << r.err;
    EXPECT_NE(r.err.find(":3: внимание: рисунка none.png нет рядом с банком"), std::string::npos)
        << r.err;
    QFile giftPicture(dir.filePath(u"gift/pages/q1-pic.png"_s));
    ASSERT_TRUE(giftPicture.open(QIODevice::ReadOnly));
    EXPECT_EQ(giftPicture.readAll(), png);

    // Out again: the picture inside Moodle XML, and back in the same bytes.
    r = RunQuestions({"export", xmlOut, "--format", "moodlexml"});
    ASSERT_EQ(r.status, courseadmin::kExitOk) << r.err;
    // Import gets just the exported text here and no folder, so the picture can come from nowhere
    // but the XML itself.
    const auto again =
        courseadmin::questions::Import(Format::MoodleXml, QByteArray::fromStdString(r.out));
    ASSERT_EQ(again.questions.size(), 1u)
        << (again.skipped.empty() ? r.out : again.skipped[0].reason.toStdString());
    ASSERT_EQ(again.questions[0].figures.size(), 1u);
    EXPECT_EQ(again.questions[0].figures[0].bytes, png);
    // GIFT has no place for the picture, so the export must say which question's page it leaves
    // behind, by the section name q1.
    r = RunQuestions({"export", xmlOut, "--format", "gift"});
    EXPECT_NE(r.err.find("[q1]: страница вопроса "), std::string::npos) << r.err;
    EXPECT_NE(r.err.find("в GIFT не переносится"), std::string::npos) << r.err;
}

// An export warns of what the other system would take otherwise.
TEST(QuestionsCommand, ExportWarnsOfNoRightOptionAndEmptyOptions) {
    QTemporaryDir dir;
    const QString bank = dir.filePath(u"q.ini"_s);
    QFile file(bank);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // ta=0 points at none of the options, which count from 1, and a3 is empty between filled ones,
    // so the warning has to give the option's number and not just say that some are missing.
    file.write("[q1]\nq=Вопрос?\na1=один\na2=два\na3=\na4=четыре\na5=пять\nta=0\n");
    file.close();
    for (const char* format : {"gift", "moodlexml"}) {
        const RunResult r = RunQuestions({"export", bank.toStdString(), "--format", format});
        // The warnings do not change the status: the export goes through, and both remarks are due
        // in either format.
        EXPECT_EQ(r.status, courseadmin::kExitOk);
        EXPECT_NE(r.err.find("предупреждение: [q1]: нет верного варианта"), std::string::npos)
            << format << ": " << r.err;
        EXPECT_NE(r.err.find("предупреждение: [q1]: вариант 3 пуст"), std::string::npos)
            << format << ": " << r.err;
    }
}

} // namespace
