#include "courseadmin/Command.h"
#include "courseadmin/ItemAnalysis.h"
#include "courseadmin/tests/RunTool.h"
#include "knowledgetest/core/StatTables.h"
#include "knowledgetest/tests/TestServer.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <map>
#include <memory>
#include <sstream>

using namespace Qt::StringLiterals;

namespace {

RunResult RunReport(std::vector<std::string> args) {
    args.insert(args.begin(), "report");
    return RunTool(args);
}

QString ReadText(const QString& name) {
    QFile file(name);
    EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << name.toStdString();
    return QString::fromUtf8(file.readAll());
}

// The right option of each question of the fixture's bank.
const std::map<int, int> kRight = {{1, 1}, {2, 2}, {3, 3}, {4, 4}, {5, 5}, {6, 1}, {7, 3}, {8, 1}};

struct Answer {
    const char* date;
    const char* student;
    int nquest;
    int question;
    int chosen;
};

// The answer table, in table order. Six tests of questions 1-4 whose scores make the
// discriminations below; then the attempt boundaries: S1's second test right after the first
// (Nquest starts again at 1), S7 and S8 without a new Nquest 1 (the student changes), S9 over
// midnight (the date changes); then tests of one question each: 20 of question 6 (options 4 and 5
// never chosen), 5 of question 7 (always right), 5 of question 8 (never right).
std::vector<Answer> Answers() {
    std::vector<Answer> rows;
    const auto test = [&](const char* date, const char* student,
                          std::vector<std::pair<int, int>> qa) {
        int n = 0;
        for (const auto& [q, a] : qa) {
            rows.push_back({date, student, ++n, q, a});
        }
    };
    const char* d1 = "2026-12-01";
    test(d1, "S1", {{1, 1}, {2, 2}, {3, 3}, {4, 5}});
    test(d1, "S1", {{1, 1}, {2, 2}});
    test(d1, "S2", {{1, 1}, {2, 2}, {3, 4}, {4, 5}});
    test(d1, "S3", {{1, 1}, {2, 3}, {3, 4}, {4, 4}});
    test(d1, "S4", {{1, 0}, {2, 3}, {3, 4}, {4, 4}});
    test(d1, "S5", {{1, 1}, {2, 2}, {3, 3}, {4, 5}});
    test(d1, "S6", {{1, 2}, {2, 3}, {3, 3}, {4, 4}});
    rows.push_back({d1, "S7", 1, 5, 5});
    rows.push_back({d1, "S8", 2, 1, 1});
    rows.push_back({d1, "S9", 1, 2, 2});
    rows.push_back({"2026-12-02", "S9", 2, 1, 3});
    for (int i = 0; i < 20; ++i) {
        rows.push_back({"2026-12-03", "S10", 1, 6, std::array{1, 2, 3, 0}[i % 4]});
    }
    for (int i = 0; i < 5; ++i) {
        rows.push_back({"2026-12-03", "S11", 1, 7, 3});
        rows.push_back({"2026-12-03", "S12", 1, 8, 2});
    }
    return rows;
}

// Worked out by hand from the rows above. Question 1 is asked in nine attempts (S1 twice, S2 to S6,
// S8, S9 on the second day) with item scores x = 1 1 1 1 0 1 0 1 0 and the attempts' other right
// answers y = 2 1 1 1 1 2 2 0 0: r = (9*7 - 6*10) / sqrt((9*6 - 6*6) * (9*16 - 10*10))
// = 3 / sqrt(792) = 0.107. A missed attempt boundary merges two attempts and changes y.
// Every attempt counts here (--include-unfinished): the fixture's tests are shorter than
// NQuestionsTest. Question 1's efficiency: its six right answers on the highest rest scores
// (2 2 2 1 1 1) give at most 9 * 9 - 6 * 10 = 21 against the 3 above: 0.143. Questions 2 and 4 lie
// below zero but on fewer than 20 answers: "few", never "negative".
const char* const kExpectedCsv =
    "question,asked,right,facility,sd,discrimination,efficiency,guess,right_option,count0,count1,"
    "count2,count3,count4,count5,chosen0,chosen1,chosen2,chosen3,chosen4,chosen5,flags,text\r\n"
    "1,9,6,0.667,0.471,0.107,0.143,0.200,1,1,6,1,1,0,0,0.111,0.667,0.111,0.111,0.000,0.000,few,"
    "Вопрос 1 <о волокне>?\r\n"
    "2,8,5,0.625,0.484,-0.325,-0.412,0.200,2,0,0,5,3,0,0,0.000,0.000,0.625,0.375,0.000,0.000,few,"
    "Вопрос 2 <о волокне>?\r\n"
    "3,6,3,0.500,0.500,0.000,0.000,0.200,3,0,0,0,3,3,0,0.000,0.000,0.000,0.500,0.500,0.000,few "
    "longest,Вопрос 3 <о волокне>?\r\n"
    "4,6,3,0.500,0.500,-0.905,-1.000,0.200,4,0,0,0,0,3,3,0.000,0.000,0.000,0.000,0.500,0.500,few,"
    "Вопрос 4 <о волокне>?\r\n"
    "5,1,1,1.000,0.000,,,0.200,5,0,0,0,0,0,1,0.000,0.000,0.000,0.000,0.000,1.000,few easy,"
    "Вопрос 5 <о волокне>?\r\n"
    "6,20,5,0.250,0.433,,,0.200,1,5,5,5,5,0,0,0.250,0.250,0.250,0.250,0.000,0.000,unused:4 "
    "unused:5,Вопрос 6 <о волокне>?\r\n"
    "7,5,5,1.000,0.000,,,0.200,3,0,0,0,5,0,0,0.000,0.000,0.000,1.000,0.000,0.000,few easy,"
    "'=СУММ(A1); Вопрос 7 <о волокне>?\r\n"
    "8,5,0,0.000,0.000,,,0.200,1,0,0,5,0,0,0,0.000,0.000,1.000,0.000,0.000,0.000,few hard,"
    "Вопрос 8 <о волокне>?\r\n";

class ReportCommandTest : public testing::Test {
protected:
    static void SetUpTestSuite() {
        static int argc = 1;
        static char name[] = "courseadmin";
        static char* argv[] = {name, nullptr};
        if (QCoreApplication::instance() == nullptr) {
            new QApplication(argc, argv);
        }
    }

    // Both tables in one database of the test server in place of two files.
    virtual bool onServer() const { return false; }

    void SetUp() override {
        if (onServer()) {
            db_ = std::make_unique<knowledgetest::pgtest::ScratchDatabase>();
            answers_ = results_ = db_->uri();
            write(u"mc.ini"_s,
                  "[Files]\nFileAnsQuest=questions.ini\nFileTestTable=" + answers_.toUtf8() +
                      "\nw=" + results_.toUtf8() + "\n[TestSettings]\nNQuestions=9\nNErrors=1\n");
        } else {
            answers_ = path(u"data/answers.db"_s);
            results_ = path(u"data/results.db"_s);
            write(u"mc.ini"_s, "[Files]\nFileAnsQuest=questions.ini\nPathTestTable=data/\n"
                               "FileTestTable=answers.db\nz=data/\nw=results.db\n"
                               "[TestSettings]\nNQuestions=9\nNErrors=1\n");
        }
        QByteArray bank;
        for (const auto& [q, right] : kRight) {
            const QByteArray n = QByteArray::number(q);
            // Question 7's text would be a formula in a spreadsheet.
            bank += "[q" + n + "]\nq=" + (q == 7 ? "=СУММ(A1); " : "") + "Вопрос " + n +
                    " <о волокне>?\n";
            for (int k = 1; k <= 5; ++k) {
                // Question 3's right option is the one long option.
                bank += "a" + QByteArray::number(k) + "=" +
                        (q == 3 && k == right ? "Самый длинный вариант" : "Вариант") + "\n";
            }
            bank += "ta=" + QByteArray::number(right) + "\n";
        }
        write(u"questions.ini"_s, bank);
        QDir(dir_.path()).mkpath(u"data"_s);
        using knowledgetest::TableKind;
        knowledgetest::CreateTableFile(TableKind::AnswerLog, answers_);
        knowledgetest::CreateTableFile(TableKind::ResultTable, results_);
        for (const Answer& a : Answers()) {
            knowledgetest::AppendAnswer(
                answers_, {QDate::fromString(QString::fromUtf8(a.date), u"yyyy-MM-dd"_s),
                           QTime(10, 0), student(a.student, u"РТ-31"_s), a.nquest, a.question,
                           a.chosen, a.chosen == kRight.at(a.question)});
        }
        // Four finished tests, NErrors 1: S1 passes with 1 wrong, S2 fails, S3 (another group)
        // passes, S1 fails the next day.
        const auto result = [&](const char* date, const char* who, const QString& group, int right,
                                int wrong, int grade) {
            knowledgetest::AppendResult(
                results_, {QDate::fromString(QString::fromUtf8(date), u"yyyy-MM-dd"_s),
                           QTime(10, 5), student(who, group), right, wrong, grade});
        };
        result("2026-12-01", "S1", u"РТ-31"_s, 3, 1, 4);
        result("2026-12-01", "S2", u"РТ-31"_s, 2, 2, 3);
        result("2026-12-01", "S3", u"РТ-32"_s, 4, 0, 5);
        result("2026-12-02", "S1", u"РТ-31"_s, 1, 3, 1);
    }

    static knowledgetest::RegistrationRecord student(const char* who, const QString& group) {
        return {u"Фамилия"_s + QString::fromUtf8(who), u"Имя"_s, u"Отчество"_s, group, u"07"_s};
    }
    QString path(const QString& relative) const { return dir_.filePath(relative); }
    void write(const QString& relative, const QByteArray& bytes) const {
        QFile file(path(relative));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
    }

    QTemporaryDir dir_;
    std::unique_ptr<knowledgetest::pgtest::ScratchDatabase> db_;
    QString answers_;
    QString results_;
};

class ServerReportTest : public ReportCommandTest {
protected:
    bool onServer() const override { return true; }
};

TEST_F(ReportCommandTest, QuestionsCsvAsWorkedOutByHand) {
    const RunResult r = RunReport({dir_.path().toStdString(), "--out", path(u"out"_s).toStdString(),
                                   "--include-unfinished", "--csv-format", "plain"});
    ASSERT_EQ(r.status, courseadmin::kExitOk) << r.err;
    EXPECT_EQ(ReadText(path(u"out/questions.csv"_s)).toStdString(), kExpectedCsv);
}

// By default only finished attempts count: those that reached NQuestionsTest answers or end at
// their student's result row (S1's second test and S2's, at 10:05). The Russian CSV opens in a
// Russian spreadsheet: a byte-order mark, ';', decimal comma, the formula neutralised and quoted.
TEST_F(ReportCommandTest, TheLessonsJournalAddsItsPartToTheTestsPage) {
    ASSERT_TRUE(QDir(dir_.path()).mkpath(u"lessons/lesson2"_s));
    write(u"lessons/lesson2/mc.ini"_s, "[Journal]\nTable=j.db\n");
    const QString journal = path(u"lessons/lesson2/j.db"_s);
    knowledgetest::CreateTableFile(knowledgetest::TableKind::LessonJournal, journal);
    knowledgetest::AppendJournal(journal, {QDate(2026, 12, 2),
                                           QTime(9, 0),
                                           u"S1"_s,
                                           2,
                                           4,
                                           {u"1"_s, u"2"_s, u"3"_s},
                                           {u"Правильно!"_s, u"Неправильно!"_s, u"Правильно!"_s},
                                           2,
                                           {},
                                           {}});
    const QString out = path(u"out"_s);
    const RunResult r = RunReport({dir_.path().toStdString(), "--lessons",
                                   path(u"lessons"_s).toStdString(), "--out", out.toStdString()});
    ASSERT_EQ(r.status, courseadmin::kExitOk) << r.err;
    const QString page = ReadText(out + u"/index.html"_s);
    EXPECT_TRUE(page.contains(u"<h1>Анализ результатов теста</h1>"_s));
    EXPECT_TRUE(page.contains(u"<h2>Практические занятия</h2>"_s));
    EXPECT_TRUE(page.contains(u"2 из 3"_s)) << "the student's best check";
    EXPECT_EQ(page.count(u"</body>"_s), 1);
    EXPECT_TRUE(ReadText(out + u"/questions.csv"_s).size() > 0);
    EXPECT_TRUE(ReadText(out + u"/lessons.csv"_s).contains(u"2;2;4;1;0;0,0000;1;0;0,0000;"_s));
}

TEST_F(ReportCommandTest, DefaultFiguresComeFromFinishedAttemptsInRussianCsv) {
    const RunResult r =
        RunReport({dir_.path().toStdString(), "--out", path(u"out"_s).toStdString()});
    ASSERT_EQ(r.status, courseadmin::kExitOk) << r.err;
    QFile file(path(u"out/questions.csv"_s));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray bytes = file.readAll();
    ASSERT_TRUE(bytes.startsWith("\xEF\xBB\xBF"));
    const QStringList lines = QString::fromUtf8(bytes.mid(3)).split(u"\r\n"_s, Qt::SkipEmptyParts);
    ASSERT_EQ(lines.size(), 5) << bytes.toStdString();
    EXPECT_TRUE(lines[0].startsWith(u"question;asked;right;facility;sd;"_s));
    EXPECT_TRUE(lines[1].startsWith(u"1;2;2;1,000;0,000;;;0,200;1;0;2;"_s))
        << lines[1].toStdString();
    EXPECT_TRUE(lines[3].startsWith(u"3;1;0;0,000;"_s)) << lines[3].toStdString();
    const QString page = ReadText(path(u"out/index.html"_s));
    EXPECT_TRUE(page.contains(u"только по законченным попыткам"_s));
    EXPECT_TRUE(
        page.contains(u"<tr><th>Незаконченных (брошенных) попыток</th><td class=\"n\">39<"_s))
        << page.left(4000).toStdString();
}

TEST_F(ServerReportTest, ServerTablesGiveTheSameCsv) {
    const RunResult r = RunReport({dir_.path().toStdString(), "--out", path(u"out"_s).toStdString(),
                                   "--include-unfinished", "--csv-format", "plain"});
    ASSERT_EQ(r.status, courseadmin::kExitOk) << r.err;
    EXPECT_EQ(ReadText(path(u"out/questions.csv"_s)).toStdString(), kExpectedCsv);
}

TEST_F(ReportCommandTest, FiltersKeepTheirDatesAndGroup) {
    const std::string out = path(u"out"_s).toStdString();
    ASSERT_EQ(RunReport({dir_.path().toStdString(), "--out", out, "--from", "2026-12-03",
                         "--include-unfinished", "--csv-format", "plain"})
                  .status,
              courseadmin::kExitOk);
    const QStringList lines =
        ReadText(path(u"out/questions.csv"_s)).split(u'\n', Qt::SkipEmptyParts);
    ASSERT_EQ(lines.size(), 4);
    EXPECT_TRUE(lines[1].startsWith(u"6,20,5,"_s));
    EXPECT_TRUE(lines[3].startsWith(u"8,5,0,"_s));

    ASSERT_EQ(RunReport({dir_.path().toStdString(), "--out", out, "--to", "2026-12-01", "--group",
                         "РТ-32"})
                  .status,
              courseadmin::kExitOk);
    const QString page = ReadText(path(u"out/index.html"_s));
    EXPECT_TRUE(page.contains(u"<tr><th>Записей о результате</th><td class=\"n\">1</td>"_s))
        << page.left(3000).toStdString();
}

TEST_F(ReportCommandTest, PageIsSelfContainedRussianWithItsCharts) {
    ASSERT_EQ(RunReport({dir_.path().toStdString(), "--out", path(u"out"_s).toStdString(),
                         "--include-unfinished"})
                  .status,
              courseadmin::kExitOk);
    const QString page = ReadText(path(u"out/index.html"_s));
    EXPECT_TRUE(page.contains(u"<html lang=\"ru\">"_s));
    // The summary: four result rows, two passed, mean grade 13 / 4, in Russian notation; the
    // test named as given, not by the absolute folder.
    EXPECT_TRUE(page.contains(u"<tr><th>Записей о результате</th><td class=\"n\">4</td>"_s));
    EXPECT_TRUE(page.contains(u"2 из 4 (50,0 %)"_s));
    EXPECT_TRUE(page.contains(u"<tr><th>Средняя оценка</th><td class=\"n\">3,25</td>"_s));
    EXPECT_TRUE(page.contains(u"<p>Тест: "_s + QDir::cleanPath(dir_.path()) + u"<br>"_s));
    // Texts from the question file are escaped; flags are spelled out.
    EXPECT_TRUE(page.contains(u"Вопрос 3 &lt;о волокне&gt;?"_s));
    EXPECT_TRUE(page.contains(u"верный вариант — единственный самый длинный"_s));
    EXPECT_TRUE(page.contains(u"вариант 4 не выбрал никто; вариант 5 не выбрал никто"_s));
    // The hardest question first.
    EXPECT_LT(page.indexOf(u"Вопрос 8 "_s), page.indexOf(u"Вопрос 7 "_s));
    // Six charts (scores, grades, groups, dates, questions, facility against discrimination),
    // inline SVG with a decimal comma; no scripts and nothing from outside.
    EXPECT_EQ(page.count(u"<svg "_s), 6);
    static const QRegularExpression kDecimalPoint(u">[−-]?\\d+\\.\\d+<"_s);
    EXPECT_FALSE(page.contains(kDecimalPoint)) << page.toStdString();
    // Questions 1 to 8 of NQuestions 9 were all drawn.
    EXPECT_TRUE(page.contains(u"<p id=\"neverdrawn\">нет: каждый вопрос от 1 до 8 задан</p>"_s));
    EXPECT_TRUE(page.contains(u"Доля сдавших по группам"_s));
    for (const QString& outside :
         {u"<script"_s, u"http://"_s, u"https://"_s, u"src="_s, u"<link"_s}) {
        EXPECT_FALSE(page.contains(outside, Qt::CaseInsensitive)) << outside.toStdString();
    }
}

TEST_F(ReportCommandTest, BadArgumentsAndMissingTablesExitTwo) {
    const std::string out = path(u"out"_s).toStdString();
    EXPECT_EQ(RunReport({dir_.path().toStdString()}).status, courseadmin::kExitUsage);
    EXPECT_EQ(RunReport({dir_.path().toStdString(), "--out", out, "--from", "1.12.2026"}).status,
              courseadmin::kExitUsage);
    EXPECT_EQ(RunReport({path(u"data"_s).toStdString(), "--out", out}).status,
              courseadmin::kExitUsage);
    QFile::remove(path(u"data/answers.db"_s));
    const RunResult r = RunReport({dir_.path().toStdString(), "--out", out});
    EXPECT_EQ(r.status, courseadmin::kExitUsage);
    EXPECT_NE(r.err.find("answers.db"), std::string::npos) << r.err;
}

} // namespace

namespace {

// Every text a spreadsheet would take for a formula gets a leading apostrophe, in both formats;
// a text with the separator is quoted; numbers stay numbers, negative ones too.
TEST(QuestionsCsvText, FormulasAreNeutralisedAndSeparatorsQuoted) {
    courseadmin::report::AnalysisOptions options;
    options.testLength = 2;
    options.includeUnfinished = true;
    courseadmin::report::ItemAnalysis analysis(options);
    std::map<qint32, courseadmin::report::QuestionFacts> facts;
    const std::vector<std::pair<QString, QString>> texts = {
        {u"=1+1"_s, u"'=1+1"_s}, {u"+7"_s, u"'+7"_s},        {u"-x"_s, u"'-x"_s},
        {u"@A1"_s, u"'@A1"_s},   {u"a; b"_s, u"\"a; b\""_s}, {u"просто"_s, u"просто"_s}};
    for (qint32 q = 1; q <= qint32(texts.size()); ++q) {
        analysis.addRow({u"2026-12-01"_s, u"10:00:00"_s, u"Ф"_s, u"И"_s, u"О"_s, u"Г"_s, u"1"_s, 1,
                         q, 1, u"Пр."_s});
        facts[q].text = texts[std::size_t(q - 1)].first;
    }
    analysis.finish();
    const QStringList lines =
        QString::fromUtf8(courseadmin::report::QuestionsCsv(analysis, facts,
                                                            courseadmin::report::CsvFormat::Russian)
                              .mid(3))
            .split(u"\r\n"_s, Qt::SkipEmptyParts);
    ASSERT_EQ(lines.size(), qsizetype(texts.size()) + 1);
    for (std::size_t i = 0; i < texts.size(); ++i) {
        EXPECT_TRUE(lines[qsizetype(i) + 1].endsWith(u';' + texts[i].second))
            << lines[qsizetype(i) + 1].toStdString();
    }
}

} // namespace
