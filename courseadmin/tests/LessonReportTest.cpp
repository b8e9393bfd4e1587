// The report's lessons part on a simulated term: students checking both lessons in their variants
// over several days (fixed seed), one variant of lesson 1 much harder. The figures of lessons.csv
// and lesson_students.csv are checked against counts kept while the term was written.

#include "courseadmin/Command.h"
#include "knowledgetest/core/StatTables.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <map>
#include <random>
#include <sstream>
#include <tuple>

using namespace Qt::StringLiterals;

namespace {

// Tally for one lesson, problem and variant. The first* pair grows only on a student's first check
// of the lesson, the other pair on each check, so a student with three checks adds 1 to
// firstChecks and 3 to checks.
struct Counts {
    int firstChecks = 0, firstSolved = 0, checks = 0, solved = 0;
};

// best starts at -1 so that a first check with no right answers still beats it and sets bestDate;
// starting at 0 would leave that date invalid.
struct Student {
    int checks = 0, best = -1, last = 0, lastVariant = 0;
    QDate bestDate, lastDate;
};

// Four decimals and a decimal comma, so 1 of 4 gives "0,2500". With no checks the result is an
// empty cell, which also avoids dividing by zero.
QString Share(int solved, int checks) {
    return checks == 0 ? QString()
                       : QString::number(double(solved) / checks, 'f', 4).replace(u'.', u',');
}

// The checks here are EXPECT because gtest's ASSERT macros need a function that returns void.
// After a failure the function still returns something, so callers assert the number of lines
// before they index into them.
QStringList CsvLines(const QString& file) {
    QFile in(file);
    EXPECT_TRUE(in.open(QIODevice::ReadOnly)) << file.toStdString();
    const QByteArray bytes = in.readAll();
    EXPECT_TRUE(bytes.startsWith("\xEF\xBB\xBF")) << "no byte-order mark";
    QStringList lines = QString::fromUtf8(bytes.mid(3)).split(u"\r\n"_s);
    // A table that ends with a line break leaves an empty element after the split; without it the
    // size is the header plus the rows.
    if (!lines.isEmpty() && lines.back().isEmpty()) {
        lines.removeLast();
    }
    return lines;
}

class LessonReport : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        // Qt allows one application object per process, so an existing one is kept. The platform
        // variable has to be set before the constructor, which loads the platform plugin;
        // "offscreen" lets the tests run without a display.
        if (QCoreApplication::instance() == nullptr) {
            qputenv("QT_QPA_PLATFORM", "offscreen");
            // QApplication holds on to argc by reference and to argv for its whole life, so they
            // are static. The object is not deleted and lives until the process ends.
            static int argc = 1;
            static char name[] = "courseadmin";
            static char* argv[] = {name, nullptr};
            new QApplication(argc, argv);
        }
    }
    int Run(std::vector<std::string> args) {
        // Both streams are emptied first, so the text checked after a run belongs to that run
        // alone.
        out.str({});
        err.str({});
        return courseadmin::RunCourseAdmin(args, {out, err});
    }
    QTemporaryDir dir;
    std::ostringstream out, err;
};

TEST_F(LessonReport, ASimulatedTermGivesItsFiguresAndFlagsTheHardVariant) {
    const QString lessons = dir.filePath(u"lessons/"_s);
    std::map<int, QString> journal;
    for (int lesson : {1, 2}) {
        const QString folder = lessons + u"lesson"_s + QString::number(lesson) + u'/';
        ASSERT_TRUE(QDir().mkpath(folder));
        journal[lesson] = folder + u"journal.db"_s;
        knowledgetest::CreateTableFile(knowledgetest::TableKind::LessonJournal, journal[lesson]);
        // The table name is relative to the lesson's own folder. The destructor closes the file at
        // the end of each pass, so the settings are on disk before the report runs.
        QFile ini(folder + u"mc.ini"_s);
        ASSERT_TRUE(ini.open(QIODevice::WriteOnly));
        ini.write("[Journal]\nTable=journal.db\n");
    }
    const std::map<int, int> problems{{1, 6}, {2, 3}};
    // The standard leaves the algorithms of the distributions to the library, so the draws may
    // differ between platforms even with a fixed seed. The expected counts are taken from the same
    // draws and follow them.
    std::mt19937 random(20261221);
    std::map<std::tuple<int, int, int>, Counts> cells;
    std::map<std::pair<int, QString>, Student> students;
    const QDate termStart(2026, 9, 1);
    for (int s = 0; s < 40; ++s) {
        const QString name = u"Студент "_s + QString::number(s);
        for (int lesson : {1, 2}) {
            // Forty students over ten variants put four on each variant of a lesson. For lesson 1,
            // variant 7 falls to students 5, 15, 25 and 35.
            const int variant = (s + lesson) % 10 + 1;
            const int checkCount = std::uniform_int_distribution(1, 4)(random);
            for (int c = 0; c < checkCount; ++c) {
                knowledgetest::JournalRow row;
                // Lesson 1 starts on 8 September and lesson 2 on the 15th. With at most four
                // checks on successive days the lessons do not overlap, and a later check has a
                // later date.
                row.date = termStart.addDays(7 * lesson + c);
                row.time = QTime(10, 0).addSecs(60 * s);
                // The same student typed once with a doubled blank: still one student.
                row.student = c == 1 ? u"Студент  "_s + QString::number(s) : name;
                row.lesson = lesson;
                row.variant = variant;
                const bool hard = lesson == 1 && variant == 7;
                // The chance of solving grows from 0.55 to 0.85 over four checks, so first-check
                // shares and overall shares tend to differ. The hard variant stays at 0.15 however
                // often it is tried.
                const double p = hard ? 0.15 : 0.55 + 0.1 * c;
                for (int problem = 1; problem <= problems.at(lesson); ++problem) {
                    const bool solved = std::bernoulli_distribution(p)(random);
                    row.answers << u"1"_s;
                    row.verdicts << (solved ? u"Правильно!"_s : u"Неправильно!"_s);
                    row.rightCount += solved ? 1 : 0;
                    Counts& cell = cells[{lesson, problem, variant}];
                    cell.checks += 1;
                    cell.solved += solved ? 1 : 0;
                    if (c == 0) {
                        cell.firstChecks += 1;
                        cell.firstSolved += solved ? 1 : 0;
                    }
                }
                knowledgetest::AppendJournal(journal[lesson], row);
                // Keyed by the name with a single blank, even for the check journalled with two. A
                // report that kept the spellings apart would give more rows than this map has.
                Student& st = students[{lesson, name}];
                ++st.checks;
                // The strict comparison keeps the earliest date of the best result: scores 3, 5, 5
                // leave bestDate at the second check.
                if (row.rightCount > st.best) {
                    st.best = row.rightCount;
                    st.bestDate = row.date;
                }
                // Checks are written in date order, so plain overwriting ends with the latest one.
                st.last = row.rightCount;
                st.lastDate = row.date;
                st.lastVariant = variant;
            }
        }
    }
    const std::string target = dir.filePath(u"report"_s).toStdString();
    ASSERT_EQ(Run({"report", "--lessons", lessons.toStdString(), "--out", target}),
              courseadmin::kExitOk)
        << err.str();

    const QStringList problemLines = CsvLines(QString::fromStdString(target) + u"/lessons.csv"_s);
    // Lesson 1 gives 6 problems by 10 variants and lesson 2 gives 3 by 10, so 90 rows and the
    // header are due. The assertion also guards the indexing below.
    ASSERT_EQ(problemLines.size(), static_cast<qsizetype>(cells.size() + 1));
    EXPECT_EQ(problemLines[0], u"Занятие;Задача;Вариант;Первых проверок;Решили с первой;Доля с "
                               u"первой;Проверок;Решено;Доля;Отметка варианта"_s);
    int row = 1;
    // The map runs by lesson, then problem, then variant, all as numbers, so this loop also fixes
    // the order of the rows: variant 10 comes after 9, not after 1.
    for (const auto& [key, c] : cells) {
        const auto [lesson, problem, variant] = key;
        // The mark belongs to the variant as a whole, so it stands on all six problem rows of
        // variant 7 in lesson 1; variant 7 of lesson 2 must stay unmarked.
        const QString flag = lesson == 1 && variant == 7 ? u"hard"_s : QString();
        const QStringList expected{
            QString::number(lesson),        QString::number(problem),
            QString::number(variant),       QString::number(c.firstChecks),
            QString::number(c.firstSolved), Share(c.firstSolved, c.firstChecks),
            QString::number(c.checks),      QString::number(c.solved),
            Share(c.solved, c.checks),      flag};
        EXPECT_EQ(problemLines[row++], expected.join(u';'))
            << lesson << ' ' << problem << ' ' << variant;
    }

    const QStringList studentLines =
        CsvLines(QString::fromStdString(target) + u"/lesson_students.csv"_s);
    ASSERT_EQ(studentLines.size(), static_cast<qsizetype>(students.size() + 1));
    row = 1;
    // Names are ordered as strings here, so "Студент 10" comes before "Студент 2", and the table
    // has to follow that order within a lesson.
    for (const auto& [key, st] : students) {
        const QStringList expected{QString::number(key.first),
                                   key.second,
                                   QString::number(st.checks),
                                   QString::number(st.best),
                                   st.bestDate.toString(u"dd.MM.yyyy"_s),
                                   QString::number(st.last),
                                   st.lastDate.toString(u"dd.MM.yyyy"_s),
                                   QString::number(st.lastVariant)};
        EXPECT_EQ(studentLines[row++], expected.join(u';'));
    }

    QFile page(QString::fromStdString(target) + u"/index.html"_s);
    ASSERT_TRUE(page.open(QIODevice::ReadOnly));
    const QString html = QString::fromUtf8(page.readAll());
    // The six marked rows of the table come down to one mention on the page, and a second one
    // would mean that an ordinary variant was flagged too.
    EXPECT_EQ(html.count(u"трудный вариант"_s), 1);
    EXPECT_TRUE(html.contains(u"<svg"_s));
    EXPECT_FALSE(html.contains(u"http"_s)); // nothing from outside the page
    // Russian notation: shares with a decimal comma, never a point.
    EXPECT_TRUE(html.contains(QRegularExpression(u"\\d,\\d %"_s)));
    EXPECT_FALSE(html.contains(QRegularExpression(u"\\d\\.\\d %"_s)));
}

TEST_F(LessonReport, OneJournalOfBothLessonsIsReadOnce) {
    const QString lessons = dir.filePath(u"lessons/"_s);
    // Both settings files lead to lesson1/j.db, though through different folders. Reading the
    // journal once per folder would count its three rows twice and give 6.
    for (const char* lesson : {"lesson1", "lesson2"}) {
        const QString folder = lessons + QString::fromUtf8(lesson) + u'/';
        ASSERT_TRUE(QDir().mkpath(folder));
        QFile ini(folder + u"mc.ini"_s);
        ASSERT_TRUE(ini.open(QIODevice::WriteOnly));
        ini.write("[Journal]\nTable=../lesson1/j.db\n");
    }
    const QString journal = lessons + u"lesson1/j.db"_s;
    knowledgetest::CreateTableFile(knowledgetest::TableKind::LessonJournal, journal);
    // The two rows of lesson 2 are identical, down to the time, and both count: 1 + 2 gives the 3
    // expected below.
    for (int lesson : {1, 2, 2}) {
        knowledgetest::AppendJournal(journal, {QDate(2026, 10, 1),
                                               QTime(9, 0),
                                               u"А"_s,
                                               lesson,
                                               1,
                                               {u"1"_s},
                                               {u"Правильно!"_s},
                                               1,
                                               {},
                                               {}});
    }
    ASSERT_EQ(Run({"report", "--lessons", lessons.toStdString(), "--out",
                   dir.filePath(u"r"_s).toStdString()}),
              courseadmin::kExitOk)
        << err.str();
    // The semicolon closes the number, so 30 or 36 would not pass for 3.
    EXPECT_NE(out.str().find("проверок занятий: 3;"), std::string::npos) << out.str();
}

// The lesson's folder exists but holds no settings and no journal. The refusal has to come before
// the output folder is made, which the last check confirms.
TEST_F(LessonReport, AFolderWithoutAJournalIsRefused) {
    ASSERT_TRUE(QDir().mkpath(dir.filePath(u"lessons/lesson1"_s)));
    EXPECT_EQ(Run({"report", "--lessons", dir.filePath(u"lessons"_s).toStdString(), "--out",
                   dir.filePath(u"r"_s).toStdString()}),
              courseadmin::kExitUsage);
    EXPECT_NE(err.str().find("нет журнала"), std::string::npos) << err.str();
    EXPECT_FALSE(QFileInfo::exists(dir.filePath(u"r"_s)));
}

} // namespace
