#include "courseadmin/Command.h"
#include "courseadmin/QuestionFormats.h"
#include "knowledgetest/core/QuestionBank.h"
#include "knowledgetest/core/TestSettings.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <sstream>

using namespace Qt::StringLiterals;
using courseadmin::questions::BankQuestion;
using courseadmin::questions::Format;

namespace {

QByteArray ReadFixture(const char* name) {
    QFile file(QStringLiteral(BANKS_DIR "/") + QString::fromUtf8(name));
    EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << name;
    return file.readAll();
}

struct RunResult {
    int status;
    std::string out;
    std::string err;
};

RunResult RunQuestions(std::vector<std::string> args) {
    std::ostringstream out;
    std::ostringstream err;
    args.insert(args.begin(), "questions");
    const int status = courseadmin::RunCourseAdmin(args, {out, err});
    return {status, out.str(), err.str()};
}

std::string Describe(const BankQuestion& q) {
    std::string text = q.text.toStdString() + " |";
    for (int i = 0; i < 5; ++i) {
        text += (q.right == i + 1 ? " =" : " ~") + q.options[i].toStdString();
    }
    return text;
}

std::vector<std::string> Describe(const std::vector<BankQuestion>& questions) {
    std::vector<std::string> out;
    for (const BankQuestion& q : questions) {
        out.push_back(Describe(q));
    }
    return out;
}

struct FormatCase {
    const char* name;
    Format format;
    const char* fixture;
    std::vector<std::string> imported; // Describe() of each question, in the source's order
    std::vector<std::pair<int, std::string>> skipped; // line and a part of the reason
};

void PrintTo(const FormatCase& c, std::ostream* os) {
    *os << c.name;
}

class ImportFormat : public testing::TestWithParam<FormatCase> {};

TEST_P(ImportFormat, TakesTheFiveOptionQuestionsAndNamesEveryOther) {
    const FormatCase& c = GetParam();
    const auto result = courseadmin::questions::Import(c.format, ReadFixture(c.fixture));
    EXPECT_EQ(Describe(result.questions), c.imported);
    ASSERT_EQ(result.skipped.size(), c.skipped.size());
    for (std::size_t i = 0; i < c.skipped.size(); ++i) {
        EXPECT_EQ(result.skipped[i].line, c.skipped[i].first) << i;
        EXPECT_NE(result.skipped[i].reason.toStdString().find(c.skipped[i].second),
                  std::string::npos)
            << result.skipped[i].reason.toStdString();
    }
}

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
    ASSERT_FALSE(result.skipped.empty());
    const auto& last = result.skipped.back();
    EXPECT_EQ(last.line, 4);
    EXPECT_TRUE(last.reason.startsWith(u"XML обрывается на ошибке: документ кончается раньше"_s))
        << last.reason.toStdString();
}

// A GIFT question whose answers are never closed is skipped with its reason, not read to the end.
TEST(GiftImport, UnclosedAnswersAreSkipped) {
    const auto result =
        courseadmin::questions::Import(Format::Gift, QByteArray("::a:: Вопрос? {=1 ~2 ~3 ~4 ~5\n"));
    EXPECT_TRUE(result.questions.empty());
    ASSERT_EQ(result.skipped.size(), 1u);
    EXPECT_EQ(result.skipped[0].line, 1);
    EXPECT_EQ(result.skipped[0].reason, u"ответы не закрыты знаком \"}\""_s);
}

TEST(QuestionsCommand, ImportWritesAFileTheTestReadsAndNeverOverwrites) {
    QTemporaryDir dir;
    const std::string out = dir.filePath(u"questions.ini"_s).toStdString();
    const std::string source = BANKS_DIR "/bank.gift";
    const RunResult r = RunQuestions({"import", source, "--format", "gift", "--out", out});
    EXPECT_EQ(r.status, courseadmin::kExitOk) << r.err;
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
    const knowledgetest::Question second = bank.Read(2);
    EXPECT_EQ(second.item.text, u"Какой вид у формулы 10 lg(P1/P2): дБ на двух строках?"_s);
    EXPECT_EQ(second.item.options[0], u"Формула = 10 lg{P1/P2}"_s);
    EXPECT_EQ(second.rightOption, 1);
    EXPECT_EQ(bank.Read(3).rightOption, 1);
    EXPECT_EQ(bank.Read(3).item.options[4], QString());
    EXPECT_EQ(bank.Read(4).rightOption, 2);
    EXPECT_EQ(second.review().correctText, u"Формула = 10 lg{P1/P2}"_s);

    QFile file(QString::fromStdString(out));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray written = file.readAll();
    file.close();
    const RunResult again = RunQuestions({"import", source, "--format", "gift", "--out", out});
    EXPECT_EQ(again.status, courseadmin::kExitUsage);
    EXPECT_NE(again.err.find("уже есть; он не перезаписывается"), std::string::npos) << again.err;
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), written);
}

// Texts that each format must carry through: its special characters, quotes that the INI reader
// would take off, markup-like text that is plain.
std::vector<BankQuestion> TrickyBank() {
    return {
        {u"Формула {a} = b: ~c #d \\ e?"_s,
         {u"=1"_s, u"~2"_s, u"#3"_s, u"{4}"_s, u"5:6"_s},
         3,
         {},
         {}},
        {u"\"В кавычках\""_s,
         {u"'один'"_s, u"<b>не HTML</b>"_s, u"a &amp; b"_s, u"n1 < n2"_s, u"Пять"_s},
         5,
         {},
         {}},
    };
}

class RoundTrip : public testing::TestWithParam<std::pair<const char*, Format>> {};

TEST_P(RoundTrip, ExportedBankImportsAsTheSameQuestions) {
    QTemporaryDir dir;
    const QString bankFile = dir.filePath(u"bank.ini"_s);
    QFile file(bankFile);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(courseadmin::questions::WriteQuestionFile(TrickyBank()));
    file.close();
    // The question file itself reads back as written (quotes kept).
    EXPECT_EQ(Describe(courseadmin::questions::ReadQuestionFile(bankFile)), Describe(TrickyBank()));

    const RunResult exported =
        RunQuestions({"export", bankFile.toStdString(), "--format", GetParam().first});
    ASSERT_EQ(exported.status, courseadmin::kExitOk) << exported.err;
    const auto imported =
        courseadmin::questions::Import(GetParam().second, QByteArray::fromStdString(exported.out));
    EXPECT_TRUE(imported.skipped.empty());
    EXPECT_EQ(Describe(imported.questions), Describe(TrickyBank())) << exported.out;
}

INSTANTIATE_TEST_SUITE_P(Formats, RoundTrip,
                         testing::Values(std::pair{"gift", Format::Gift},
                                         std::pair{"moodlexml", Format::MoodleXml}),
                         [](const auto& info) { return std::string(info.param.first); });

TEST(QuestionsCommand, BadArgumentsExitTwo) {
    const std::string source = BANKS_DIR "/bank.gift";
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

} // namespace
