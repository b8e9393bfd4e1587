/*
 * Drives the `tables` command in-process and compares its exit status, its printed text and the
 * tables it leaves behind. Parameterised tests run once on SQLite files and once on a scratch
 * PostgreSQL database, and the copy tests move rows from one back end to the other. Rows are put
 * in through the knowledgetest functions, then read back through `export`, so the expected CSV
 * also covers how stored values are written out. Commands within a test build on the tables of
 * earlier ones, so their order matters.
 */
#include "courseadmin/Command.h"
#include "knowledgetest/core/StatTables.h"
#include "knowledgetest/tests/TestServer.h"

#include <QFile>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <memory>
#include <sstream>

using namespace Qt::StringLiterals;
using ::testing::HasSubstr;

namespace {

// GoogleTest builds a new fixture for each test, so tables made in one test are not there in the
// next. The folder is deleted together with the fixture.
struct TablesCommand : ::testing::Test {
    QTemporaryDir dir;
    // They hold the text of the latest Run only; compare it before the next call.
    std::ostringstream out, err;

    // Both streams are emptied first, so an exact comparison of out.str() sees one command's
    // output. The arguments start with the command's name, without the program's.
    int Run(std::vector<std::string> args) {
        out.str({});
        err.str({});
        return courseadmin::RunCourseAdmin(args, {out, err});
    }
    // Gives a path and creates nothing, so a test can also use it for a file that must not exist.
    std::string File(const char* name) {
        return dir.filePath(QString::fromUtf8(name)).toStdString();
    }
};

// The same commands on a file and on a server database.
struct TablesCommandOn : TablesCommand, ::testing::WithParamInterface<std::string> {
    // Null for "files", so the tests also use db as the flag for which back end they are on.
    // GetParam() works here because GoogleTest sets the parameter before it constructs the
    // fixture.
    std::unique_ptr<knowledgetest::pgtest::ScratchDatabase> db =
        GetParam() == "server" ? std::make_unique<knowledgetest::pgtest::ScratchDatabase>()
                               : nullptr;
    // On the server the file name is ignored: Table("a.db") and Table("r.db") give the same
    // address, and both tables share one database. On files they are two separate files.
    std::string Table(const char* file) { return db ? db->uri().toStdString() : File(file); }
};

TEST_P(TablesCommandOn, CreatesBothTablesExportsAndCopiesTheirRows) {
    const std::string answers = Table("a.db"), results = Table("r.db");
    ASSERT_EQ(Run({"tables", "create", "answers", answers}), courseadmin::kExitOk) << err.str();
    ASSERT_EQ(Run({"tables", "create", "results", results}), courseadmin::kExitOk) << err.str();
    knowledgetest::CheckTableFile(knowledgetest::TableKind::AnswerLog,
                                  QString::fromStdString(answers));
    knowledgetest::CheckTableFile(knowledgetest::TableKind::ResultTable,
                                  QString::fromStdString(results));
    // The empty registration fields must come out as empty CSV fields, and the final false as
    // "Непр.". No attempt is given, so the Attempt column at the end of the expected line is empty
    // too.
    knowledgetest::AppendAnswer(QString::fromStdString(answers),
                                {QDate(2026, 12, 21),
                                 QTime(14, 5, 9),
                                 {u"Иванов"_s, u"Пётр"_s, {}, {}, {}},
                                 1,
                                 7,
                                 2,
                                 false});
    const std::string csv = "Date_,Time_,Family,Name,FN,Group,NZ,Nquest,N_qu,N_ans,res,Attempt\r\n"
                            "2026-12-21,14:05:09,Иванов,Пётр,,,,1,7,2,Непр.,\r\n";
    // The AnswerLog came with its Attempts table.
    const knowledgetest::BegunAttempt begun =
        knowledgetest::BeginAttempt(QString::fromStdString(answers),
                                    {{u"Иванов"_s, u"Пётр"_s, {}, {}, {}},
                                     u"ivanov"_s,
                                     u"lab-3"_s,
                                     QDateTime(QDate(2026, 12, 21), QTime(14, 5, 0))},
                                    {});
    // The first attempt in a new table gets number 1, which the expected CSV below relies on. It
    // is never ended, hence the empty End_ and the state "running".
    ASSERT_EQ(begun.id, 1);
    const std::string attempts = "Attempt,Family,Name,FN,Group,NZ,Account,Computer,Start_,End_,"
                                 "State\r\n1,Иванов,Пётр,,,,ivanov,lab-3,2026-12-21 14:05:00,,"
                                 "running\r\n";
    // Attempts are exported from the place of the answers: both tables were made there by the one
    // `create answers`.
    ASSERT_EQ(Run({"tables", "export", "attempts", answers}), courseadmin::kExitOk) << err.str();
    EXPECT_EQ(out.str(), attempts);
    ASSERT_EQ(Run({"tables", "export", "answers", answers}), courseadmin::kExitOk) << err.str();
    EXPECT_EQ(out.str(), csv);

    // Into an empty table on the other back end, and back.
    knowledgetest::pgtest::ScratchDatabase other;
    // Picks the back end the test is not running on. The scratch database above is made in both
    // runs, so the "files" run needs the test server as well.
    const std::string elsewhere = db ? File("copy.db") : other.uri().toStdString();
    ASSERT_EQ(Run({"tables", "create", "answers", elsewhere}), courseadmin::kExitOk) << err.str();
    ASSERT_EQ(Run({"tables", "copy", "answers", answers, elsewhere}), courseadmin::kExitOk)
        << err.str();
    EXPECT_EQ(out.str(), "скопировано строк: 1\n");
    // No table is named, although this place holds Attempts too: the answers are what comes out.
    ASSERT_EQ(Run({"tables", "export", elsewhere}), courseadmin::kExitOk) << err.str();
    EXPECT_EQ(out.str(), csv);
    // The same copy a second time finds the row from the first one and is refused, as --append is
    // not given.
    EXPECT_EQ(Run({"tables", "copy", "answers", answers, elsewhere}), courseadmin::kExitUsage);
    EXPECT_THAT(err.str(), HasSubstr("таблица не пуста"));
    // Copying the answers did not bring their attempts along; they take a copy of their own.
    ASSERT_EQ(Run({"tables", "copy", "attempts", answers, elsewhere}), courseadmin::kExitOk)
        << err.str();
    ASSERT_EQ(Run({"tables", "export", "attempts", elsewhere}), courseadmin::kExitOk) << err.str();
    EXPECT_EQ(out.str(), attempts);
    // Added to the table that holds it already: nothing is added twice.
    ASSERT_EQ(Run({"tables", "copy", "answers", answers, elsewhere, "--append"}),
              courseadmin::kExitOk)
        << err.str();
    EXPECT_EQ(out.str(), "добавлено строк: 0\n");
}

TEST_P(TablesCommandOn, TheLessonsJournalIsCreatedExportedAndCopied) {
    const std::string journal = Table("j.db");
    ASSERT_EQ(Run({"tables", "create", "lessons", journal}), courseadmin::kExitOk) << err.str();
    knowledgetest::CheckTableFile(knowledgetest::TableKind::LessonJournal,
                                  QString::fromStdString(journal));
    // The commas in the student's name and in "1,5" make the export quote those fields, while the
    // list with semicolons stays unquoted. Three of the six answer and verdict pairs are filled.
    knowledgetest::JournalRow row{QDate(2026, 12, 21),
                                  QTime(9, 30, 0),
                                  u"Иванова, Мария"_s,
                                  2,
                                  10,
                                  {u"1,5"_s, u"2"_s, u"3; 4; 5; 6; 7; 8"_s},
                                  {u"Правильно!"_s, u"Неправильно!"_s, u"Неправильно!"_s},
                                  1,
                                  u"lab-3"_s,
                                  u"ivanova"_s};
    // The day's checks of one student and lesson count from 1; another lesson counts its own.
    EXPECT_EQ(knowledgetest::AppendJournal(QString::fromStdString(journal), row), 1);
    // An identical row is stored again as a further check, not dropped as a duplicate.
    EXPECT_EQ(knowledgetest::AppendJournal(QString::fromStdString(journal), row), 2);
    row.lesson = 1;
    EXPECT_EQ(knowledgetest::AppendJournal(QString::fromStdString(journal), row), 1);
    const std::string header =
        "Date_,Time_,Student,Lesson,Variant,Answers1,Verdict1,Answers2,Verdict2,Answers3,"
        "Verdict3,Answers4,Verdict4,Answers5,Verdict5,Answers6,Verdict6,RightCount,Computer,"
        "Account,DayAttempt\r\n";
    // %L and %D stand for the lesson and the day's attempt, the two values that differ between the
    // rows. The seven commas in a row enclose the six empty fields of pairs 4 to 6.
    const std::string line = "2026-12-21,09:30:00,\"Иванова, Мария\",%L,10,\"1,5\","
                             "Правильно!,2,Неправильно!,3; 4; 5; 6; 7; 8,Неправильно!,,,,,,,1,"
                             "lab-3,ivanova,%D\r\n";
    // Works on a copy of the line, so the placeholders are still there for the next call.
    const auto expected = [&](const char* lesson, const char* day) {
        std::string text = line;
        text.replace(text.find("%L"), 2, lesson);
        text.replace(text.find("%D"), 2, day);
        return text;
    };
    // Rows are expected in the order they were appended, not sorted by lesson: lesson 2 twice,
    // then lesson 1.
    const std::string csv = header + expected("2", "1") + expected("2", "2") + expected("1", "1");
    // A table alone is found without its name.
    ASSERT_EQ(Run({"tables", "export", journal}), courseadmin::kExitOk) << err.str();
    EXPECT_EQ(out.str(), csv);

    knowledgetest::pgtest::ScratchDatabase other;
    const std::string elsewhere = db ? File("copy.db") : other.uri().toStdString();
    ASSERT_EQ(Run({"tables", "create", "lessons", elsewhere}), courseadmin::kExitOk) << err.str();
    ASSERT_EQ(Run({"tables", "copy", "lessons", journal, elsewhere}), courseadmin::kExitOk)
        << err.str();
    EXPECT_EQ(out.str(), "скопировано строк: 3\n");
    ASSERT_EQ(Run({"tables", "export", "lessons", elsewhere}), courseadmin::kExitOk) << err.str();
    // The day's attempt numbers 1, 2, 1 must survive the copy unchanged.
    EXPECT_EQ(out.str(), csv);
    // On files Table() would give the results a file of their own, so this case arises on the
    // server alone. Once ResultTable is there, an export without a name gives the results instead
    // of the journal.
    if (db) {
        // Beside the test's tables in one database the journal is named.
        ASSERT_EQ(Run({"tables", "create", "results", journal}), courseadmin::kExitOk) << err.str();
        ASSERT_EQ(Run({"tables", "export", journal}), courseadmin::kExitOk) << err.str();
        EXPECT_THAT(out.str(), HasSubstr("Date_,Time_,Family"));
        ASSERT_EQ(Run({"tables", "export", "lessons", journal}), courseadmin::kExitOk);
        EXPECT_EQ(out.str(), csv);
    }
}

TEST_P(TablesCommandOn, RefusesToOverwrite) {
    const std::string answers = Table("a.db");
    ASSERT_EQ(Run({"tables", "create", "answers", answers}), courseadmin::kExitOk);
    EXPECT_EQ(Run({"tables", "create", "answers", answers}), courseadmin::kExitUsage);
    // On the server the database exists beforehand and the table is what is in the way; on files
    // it is the file itself.
    EXPECT_THAT(err.str(), HasSubstr(db ? "таблица уже есть" : "файл уже есть"));
    EXPECT_THAT(err.str(), HasSubstr(answers));
}

// An answers table made before the attempts gets its Attempts table beside it, once; a place
// without an answers table gets none.
TEST_P(TablesCommandOn, AddsTheAttemptsTableToAnOlderAnswersTable) {
    const std::string answers = Table("a.db");
    ASSERT_EQ(Run({"tables", "create", "answers", answers}), courseadmin::kExitOk) << err.str();
    if (db) {
        // exec returns the error text, empty on success. The name is quoted because PostgreSQL
        // folds unquoted names to lower case; SQLite ignores case, so the other branch needs no
        // quotes.
        ASSERT_EQ(db->exec({u"DROP TABLE \"Attempts\""_s}), QString());
    } else {
        // A connection name of its own keeps this one apart from Qt's default connection.
        QSqlDatabase file = QSqlDatabase::addDatabase(u"QSQLITE"_s, u"older"_s);
        file.setDatabaseName(QString::fromStdString(answers));
        ASSERT_TRUE(file.open());
        ASSERT_TRUE(QSqlQuery(u"DROP TABLE Attempts"_s, file).lastError().type() ==
                    QSqlError::NoError);
        file.close();
        // The handle must let go of the connection before removeDatabase, or Qt warns that it is
        // still in use. The query above was a temporary and is already gone.
        file = QSqlDatabase();
        QSqlDatabase::removeDatabase(u"older"_s);
    }
    EXPECT_EQ(Run({"tables", "export", "attempts", answers}), courseadmin::kExitUsage);
    EXPECT_THAT(err.str(), HasSubstr("нет таблицы Attempts"));
    ASSERT_EQ(Run({"tables", "create", "attempts", answers}), courseadmin::kExitOk) << err.str();
    ASSERT_EQ(Run({"tables", "export", "attempts", answers}), courseadmin::kExitOk) << err.str();
    EXPECT_EQ(out.str(), "Attempt,Family,Name,FN,Group,NZ,Account,Computer,Start_,End_,State\r\n");
    EXPECT_EQ(Run({"tables", "create", "attempts", answers}), courseadmin::kExitUsage);
    EXPECT_THAT(err.str(), HasSubstr("таблица уже есть"));

    // On the server the results would land in the database that already has AnswerLog, so the
    // refusal can be shown on files only.
    if (!db) { // a file of results only
        const std::string results = File("r.db");
        ASSERT_EQ(Run({"tables", "create", "results", results}), courseadmin::kExitOk);
        EXPECT_EQ(Run({"tables", "create", "attempts", results}), courseadmin::kExitUsage);
        EXPECT_THAT(err.str(), HasSubstr("нет таблицы AnswerLog"));
    }
}

// The fixture compares the parameter with "server"; another value would run on files. The values
// also serve as test name suffixes, so they may hold only letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(BackEnds, TablesCommandOn, ::testing::Values("files", "server"),
                         [](const auto& info) { return info.param; });

TEST_F(TablesCommand, StudentRoleIsGrantedOnTheServerOnly) {
    knowledgetest::pgtest::ScratchDatabase db;
    // Roles belong to the whole PostgreSQL server, not to one database, so the name is derived
    // from the scratch database's. It goes unquoted into CREATE ROLE but is compared as a string
    // below, which matches only if it is in lower case.
    const QString role = db.name() + u"_student"_s;
    ASSERT_EQ(db.exec({u"CREATE ROLE "_s + role + u" LOGIN"_s}), QString());
    ASSERT_EQ(Run({"tables", "create", "results", db.uri().toStdString(), "--student-role",
                   role.toStdString()}),
              courseadmin::kExitOk)
        << err.str();
    // Asks the server itself which rights were granted, rather than relying on the command's
    // message. The sorting fixes the order for the list comparison.
    EXPECT_EQ(db.rows(u"SELECT privilege_type FROM information_schema.role_table_grants "
                      u"WHERE grantee = '"_s +
                      role + u"' ORDER BY privilege_type"_s),
              (QStringList{u"INSERT"_s, u"SELECT"_s}));
    EXPECT_EQ(out.str(), "роли «" + role.toStdString() + "» дано на ResultTable: INSERT, SELECT\n");
    // The answers are only appended, never read back; their attempts are appended, read and
    // ended.
    ASSERT_EQ(Run({"tables", "create", "answers", db.uri().toStdString(), "--student-role",
                   role.toStdString()}),
              courseadmin::kExitOk)
        << err.str();
    EXPECT_EQ(out.str(), "роли «" + role.toStdString() + "» дано на AnswerLog: INSERT\nроли «" +
                             role.toStdString() + "» дано на Attempts: INSERT, SELECT, UPDATE\n");
    // The ResultTable rights from the first command are listed again: creating the answers must
    // leave them in place. rows() joins the columns with "|".
    EXPECT_EQ(
        db.rows(u"SELECT table_name, privilege_type FROM "_s
                u"information_schema.role_table_grants WHERE grantee = '"_s +
                role + u"' ORDER BY table_name, privilege_type"_s),
        (QStringList{u"AnswerLog|INSERT"_s, u"Attempts|INSERT"_s, u"Attempts|SELECT"_s,
                     u"Attempts|UPDATE"_s, u"ResultTable|INSERT"_s, u"ResultTable|SELECT"_s}));
    EXPECT_EQ(Run({"tables", "create", "results", File("r.db"), "--student-role", "s"}),
              courseadmin::kExitUsage);
    EXPECT_THAT(err.str(), HasSubstr("роль задается только таблице на сервере"));
    // The refusal must come before the file is created.
    EXPECT_FALSE(QFile::exists(QString::fromStdString(File("r.db"))));
}

TEST_F(TablesCommand, ReportsBadInput) {
    EXPECT_EQ(Run({"tables", "export", File("none.db")}), courseadmin::kExitUsage);
    EXPECT_THAT(err.str(), HasSubstr(File("none.db")));
    // SQLite by default creates a missing file on opening it, so a mistyped name could leave an
    // empty database behind.
    EXPECT_FALSE(QFile::exists(QString::fromStdString(File("none.db"))));

    // The address carries a password; the refusal points to ~/.pgpass, the file where PostgreSQL
    // clients look passwords up.
    EXPECT_EQ(Run({"tables", "export", "postgresql://teacher:secret@db/stat"}),
              courseadmin::kExitUsage);
    EXPECT_THAT(err.str(), HasSubstr("~/.pgpass"));

    // An unknown table and, below, an option without its value both print the usage text to the
    // error stream. Help that was asked for goes to standard output with a success status.
    EXPECT_EQ(Run({"tables", "create", "scores", File("s.db")}), courseadmin::kExitUsage);
    EXPECT_THAT(err.str(), HasSubstr("Вызов"));
    EXPECT_EQ(Run({"tables", "create", "answers", File("s.db"), "--student-role"}),
              courseadmin::kExitUsage);
    EXPECT_THAT(err.str(), HasSubstr("Вызов"));
    EXPECT_EQ(Run({"tables", "--help"}), courseadmin::kExitOk);
    EXPECT_THAT(out.str(), HasSubstr("tables copy [answers|results|attempts|lessons] ОТКУДА КУДА"));
}

} // namespace
