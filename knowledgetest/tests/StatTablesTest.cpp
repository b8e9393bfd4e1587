// The statistics tables' cases, each run on both back ends: SQLite files and a database on the
// tests' PostgreSQL server.

#include "knowledgetest/core/StatTables.h"

#include "common/core/AppError.h"
#include "knowledgetest/core/ResultTableModel.h"
#include "knowledgetest/tests/TestServer.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTemporaryDir>
#include <functional>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <iostream>
#include <memory>
#include <ostream>
#include <pwd.h>
#include <set>
#include <sstream>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace Qt::StringLiterals;
using namespace knowledgetest;
using ::testing::HasSubstr;

namespace {

// Turns the outcome of f into text: the message of a thrown AppError, or an empty string when f
// returns normally. An exception of another type passes through and fails the test. A check with
// HasSubstr on a non-empty part therefore also fails when nothing was thrown.
std::string ErrorOf(const std::function<void()>& f) {
    try {
        f();
    } catch (const common::AppError& e) {
        return e.what();
    }
    return {};
}

// The student shared by the cases. NZ is text, so its leading zero has to come back from the table
// as "07".
RegistrationRecord Student() {
    return {u"Иванов"_s, u"Пётр"_s, u"Сергеевич"_s, u"ОК-21"_s, u"07"_s};
}

// Where one case keeps its two tables, and raw access to them that bypasses the code under test.
class Place {
public:
    virtual ~Place() = default;
    virtual QString location(TableKind kind) const = 0;
    // Runs SQL where the table of that kind lives; returns every row, values joined by "|".
    virtual QStringList query(TableKind kind, const QString& sql) const = 0;
    // Sorting by this column gives the order of insertion, which the row comparisons below depend
    // on; SQL promises no order without it.
    virtual QString orderColumn() const = 0;
    virtual QString typeOf(const QString& column) const = 0; // SQL giving "integer" or "text"
    virtual std::string missingReason() const = 0;           // of a check on a missing table
    virtual std::string existingReason() const = 0;          // of a create on an existing one
    // A raw look that must not create anything itself, because the missing-table case calls it
    // right after each refused attempt.
    virtual bool exists(TableKind kind) const = 0;

    // The kind's fields of every row ("Attempt" left out).
    QStringList rows(TableKind kind) const {
        // The names are quoted because Group is an SQL keyword and PostgreSQL folds unquoted names
        // to lower case.
        QStringList columns;
        for (const FieldDef& f : TableFields(kind)) {
            columns << u'"' + f.name + u'"';
        }
        return query(kind, u"SELECT "_s + columns.join(u", "_s) + u" FROM \""_s + TableName(kind) +
                               u"\" ORDER BY "_s + orderColumn());
    }
};

class FilePlace : public Place {
public:
    QString location(TableKind kind) const override {
        // Kinds other than ResultTable share answers.db, so a query for Attempts reaches the file
        // that holds the AnswerLog.
        return dir_.filePath(kind == TableKind::ResultTable ? u"results.db"_s : u"answers.db"_s);
    }
    QStringList query(TableKind kind, const QString& sql) const override {
        QStringList rows;
        {
            // The inner block ends the life of the handle and the query before removeDatabase
            // runs; Qt complains about a connection still in use otherwise. The name "raw" is then
            // free for the next call.
            QSqlDatabase db = QSqlDatabase::addDatabase(u"QSQLITE"_s, u"raw"_s);
            db.setDatabaseName(location(kind));
            // SQLite creates a missing file when it is opened for writing.
            // TableWithOtherFieldsIsRefused uses this to make answers.db with a plain CREATE
            // TABLE.
            EXPECT_TRUE(db.open());
            QSqlQuery q(db);
            EXPECT_TRUE(q.exec(sql)) << sql.toStdString();
            // A statement without a result set yields no rows here, so CREATE, UPDATE or ALTER
            // returns an empty list. A NULL value reads as an empty string in the joined row.
            while (q.next()) {
                QStringList fields;
                for (int i = 0; i < q.record().count(); ++i) {
                    fields << q.value(i).toString();
                }
                rows << fields.join(u'|');
            }
        }
        QSqlDatabase::removeDatabase(u"raw"_s);
        return rows;
    }
    QString orderColumn() const override { return u"rowid"_s; }
    QString typeOf(const QString& column) const override { return u"typeof("_s + column + u')'; }
    std::string missingReason() const override { return "файл не найден"; }
    std::string existingReason() const override { return "файл уже есть"; }
    bool exists(TableKind kind) const override { return QFile::exists(location(kind)); }

private:
    QTemporaryDir dir_;
};

// Both tables in one database of their own; the rows read back as "|"-joined text without the
// identity column.
class ServerPlace : public Place {
public:
    // Both kinds give the same URI. Tests compare answers with results to learn whether they run
    // on one database or on two files.
    QString location(TableKind) const override { return db_.uri(); }
    QStringList query(TableKind, const QString& sql) const override {
        QStringList rows = db_.rows(sql);
        // The identity column is cut off for queries that begin with exactly this text; a query
        // that names its columns comes back unchanged. For example, "5|a|b" becomes "a|b".
        if (sql.startsWith(u"SELECT * "_s)) {
            for (QString& row : rows) {
                row = row.section(u'|', 1); // "Row_" first
            }
        }
        return rows;
    }
    QString orderColumn() const override { return u"\"Row_\""_s; }
    QString typeOf(const QString& column) const override {
        return u"pg_typeof("_s + column + u")::text"_s;
    }
    std::string missingReason() const override { return "в базе нет таблицы"; }
    std::string existingReason() const override { return "таблица уже есть"; }
    bool exists(TableKind kind) const override {
        // to_regclass gives NULL for an unknown table instead of an error, so a missing table is
        // an ordinary "false" row. The inner double quotes keep the capital letters of the name.
        return db_.rows(u"SELECT to_regclass('\""_s + TableName(kind) + u"\"') IS NOT NULL"_s) ==
               QStringList{u"true"_s};
    }

private:
    pgtest::ScratchDatabase db_;
};

std::unique_ptr<Place> MakePlace(const std::string& backEnd) {
    if (backEnd == "files") {
        return std::make_unique<FilePlace>();
    }
    return std::make_unique<ServerPlace>();
}

// The fixture of the cases below. The order of the members matters: place is initialised first,
// since answers and results ask it for their locations. Each test gets a new place with no tables
// in it and creates those it needs.
struct Tables : ::testing::TestWithParam<std::string> {
    std::unique_ptr<Place> place = MakePlace(GetParam());
    QString answers = place->location(TableKind::AnswerLog);
    QString results = place->location(TableKind::ResultTable);
};

TEST_P(Tables, AnswerRowsAreAppendedInOrderWithTheirFields) {
    CreateTableFile(TableKind::AnswerLog, answers);
    CheckTableFile(TableKind::AnswerLog, answers);
    // The seconds 9 and the minute 5 check that times are padded to two digits. The final bool is
    // stored as a word, "Пр." for true and "Непр." for false.
    AppendAnswer(answers, {QDate(2026, 12, 21), QTime(14, 5, 9), Student(), 1, 17, 3, true});
    AppendAnswer(answers, {QDate(2026, 12, 21), QTime(14, 5, 30), Student(), 2, 4, 0, false});
    EXPECT_EQ(place->rows(TableKind::AnswerLog),
              (QStringList{u"2026-12-21|14:05:09|Иванов|Пётр|Сергеевич|ОК-21|07|1|17|3|Пр."_s,
                           u"2026-12-21|14:05:30|Иванов|Пётр|Сергеевич|ОК-21|07|2|4|0|Непр."_s}));
}

TEST_P(Tables, ResultRowsHoldCountsAndGradeAsIntegers) {
    CreateTableFile(TableKind::ResultTable, results);
    CheckTableFile(TableKind::ResultTable, results);
    AppendResult(results, {QDate(2026, 1, 2), QTime(9, 0, 0), Student(), 7, 3, 4});
    EXPECT_EQ(place->rows(TableKind::ResultTable),
              QStringList{u"2026-01-02|09:00:00|Иванов|Пётр|Сергеевич|ОК-21|07|7|3|4"_s});
    // The joined text above looks the same for the number 7 and the string "7", so the stored
    // types are asked for separately. On SQLite this matters because a column's declared type does
    // not bind its values.
    EXPECT_EQ(place->query(TableKind::ResultTable, u"SELECT "_s + place->typeOf(u"t_ansv"_s) +
                                                       u", "_s + place->typeOf(u"res"_s) + u", "_s +
                                                       place->typeOf(u"\"Date_\""_s) +
                                                       u" FROM \"ResultTable\""_s),
              QStringList{u"integer|integer|text"_s});
}

TEST_P(Tables, StringsAreCutToTheirSizesByCharacters) {
    CreateTableFile(TableKind::AnswerLog, answers);
    CreateTableFile(TableKind::ResultTable, results);
    // Each field is longer than its column: the expected text keeps 20, 15, 20, 8 and 3
    // characters. Cyrillic letters take two bytes in UTF-8, so a cut by bytes would keep about
    // half of these and fail.
    const RegistrationRecord longer{u"Константинопольская-Ж"_s + u"ещё"_s, // 24 letters
                                    u"Александра-Мария"_s, u"Владиславовна-Ивановна"_s,
                                    u"ОК-21-вечер"_s, u"1234"_s};
    AppendAnswer(answers, {QDate(2026, 1, 2), QTime(9, 0, 0), longer, 1, 1, 1, true});
    AppendResult(results, {QDate(2026, 1, 2), QTime(9, 0, 0), longer, 1, 0, 5});
    const std::string cut =
        u"|Константинопольская-|Александра-Мари|Владиславовна-Иванов|ОК-21-ве|123|"_s.toStdString();
    EXPECT_THAT(place->rows(TableKind::AnswerLog).value(0).toStdString(), HasSubstr(cut));
    EXPECT_THAT(place->rows(TableKind::ResultTable).value(0).toStdString(), HasSubstr(cut));
}

TEST_P(Tables, ValuesAreStoredAsTheyAreNeverAsSql) {
    CreateTableFile(TableKind::ResultTable, results);
    // Quotes, a closing bracket, an SQL comment mark and the placeholder forms "?" and "$1" would
    // break or change a statement built by joining strings. They must come back exactly as given,
    // in one row.
    const RegistrationRecord odd{u"O'Brien\"); DROP"_s, u"a,b"_s, u"--"_s, u"x'"_s, u"?$1"_s};
    AppendResult(results, {QDate(2026, 1, 2), QTime(9, 0, 0), odd, 1, 0, 5});
    EXPECT_EQ(place->rows(TableKind::ResultTable),
              QStringList{u"2026-01-02|09:00:00|O'Brien\"); DROP|a,b|--|x'|?$1|1|0|5"_s});
}

TEST_P(Tables, MissingTableIsRefusedNamedAndNeverCreated) {
    // Every entry point that needs an existing table, paired with the location its error has to
    // name. The lambdas capture by reference and run inside this test, while the fixture's strings
    // are alive.
    const std::vector<std::pair<QString, std::function<void()>>> attempts{
        {answers, [&] { CheckTableFile(TableKind::AnswerLog, answers); }},
        {answers,
         [&] {
             AppendAnswer(answers, {QDate(2026, 1, 2), QTime(9, 0, 0), Student(), 1, 1, 1, true});
         }},
        {results, [&] { AppendResult(results, {}); }},
        {results, [&] { ResultTableModel().open(results); }},
        {results, [&] { ExportCsv(results, std::cout, TableKind::ResultTable); }}};
    // Existence is checked after each attempt, not once at the end, so a failure shows at the call
    // that made the table. Opening a missing SQLite file for writing would be enough to create it.
    for (const auto& [location, attempt] : attempts) {
        EXPECT_THAT(ErrorOf(attempt), HasSubstr(location.toStdString()));
        EXPECT_FALSE(place->exists(TableKind::AnswerLog));
        EXPECT_FALSE(place->exists(TableKind::ResultTable));
    }
    EXPECT_THAT(ErrorOf([&] { CheckTableFile(TableKind::AnswerLog, answers); }),
                HasSubstr(place->missingReason()));
}

TEST_P(Tables, TableWithOtherFieldsIsRefused) {
    CreateTableFile(TableKind::ResultTable, results);
    // On files, results.db exists but holds the other kind, so it stands in as the wrong file. On
    // a server the shared database already is that case: it exists and has ResultTable but no
    // AnswerLog.
    if (answers == results) { // one database holds both tables
        EXPECT_THAT(ErrorOf([&] { CheckTableFile(TableKind::AnswerLog, answers); }),
                    HasSubstr("нет таблицы AnswerLog"));
    } else {
        EXPECT_THAT(ErrorOf([&] { CheckTableFile(TableKind::AnswerLog, results); }),
                    HasSubstr("нет таблицы AnswerLog"));
    }
    // The right name with two of the expected fields: finding the table by name is not enough, its
    // fields are compared as well. On files this statement also creates answers.db.
    place->query(TableKind::AnswerLog,
                 u"CREATE TABLE \"AnswerLog\" (\"Date_\" TEXT, \"Time_\" TEXT)"_s);
    EXPECT_THAT(ErrorOf([&] { CheckTableFile(TableKind::AnswerLog, answers); }),
                HasSubstr("поля таблицы AnswerLog не те"));
    // Appending has to refuse the table too, and not rely on the caller having run CheckTableFile
    // first.
    EXPECT_THAT(
        ErrorOf([&] {
            AppendAnswer(answers, {QDate(2026, 1, 2), QTime(9, 0, 0), Student(), 1, 1, 1, true});
        }),
        HasSubstr(answers.toStdString()));
}

TEST_P(Tables, CreateRefusesAnExistingTable) {
    CreateTableFile(TableKind::AnswerLog, answers);
    AppendAnswer(answers, {QDate(2026, 1, 2), QTime(9, 0, 0), Student(), 1, 1, 1, true});
    const std::string error = ErrorOf([&] { CreateTableFile(TableKind::AnswerLog, answers); });
    EXPECT_THAT(error, HasSubstr(place->existingReason()));
    EXPECT_THAT(error, HasSubstr(answers.toStdString()));
    // The row added before the refused create is still there, so the refusal neither emptied nor
    // replaced the table.
    EXPECT_EQ(place->rows(TableKind::AnswerLog).size(), 1);
}

TEST_P(Tables, ExportWritesCsvWithHeaderOldestFirst) {
    CreateTableFile(TableKind::ResultTable, results);
    RegistrationRecord quoted = Student();
    quoted.Family = u"Смит, \"Джон\""_s;
    AppendResult(results, {QDate(2026, 1, 2), QTime(9, 0, 0), Student(), 7, 3, 4});
    // The last value, 12, is the attempt. The row before it passes none, which gives one row with
    // the final CSV field filled and one with it empty.
    AppendResult(results, {QDate(2026, 1, 3), QTime(10, 1, 2), quoted, 2, 8, 1, 12});
    std::ostringstream out;
    ExportCsv(results, out);
    // The attempt last; a row without one leaves it empty, on a server too (no "0").
    EXPECT_EQ(out.str(),
              "Date_,Time_,Family,Name,FN,Group,NZ,t_ansv,f_ansv,res,Attempt\r\n"
              "2026-01-02,09:00:00,Иванов,Пётр,Сергеевич,ОК-21,07,7,3,4,\r\n"
              "2026-01-03,10:01:02,\"Смит, \"\"Джон\"\"\",Пётр,Сергеевич,ОК-21,07,2,8,1,12\r\n");
    // The kind is found from the table itself. ResultTable is the one statistics table created so
    // far, on a server as well; the AnswerLog is added further down.
    EXPECT_EQ(DetectTableKind(results), TableKind::ResultTable);

    // Values written by another program: NULLs in text fields, line breaks, a lone quote.
    place->query(TableKind::ResultTable,
                 u"INSERT INTO \"ResultTable\" (\"Date_\", \"Time_\", \"Family\", \"Name\", "
                 u"\"FN\", \"Group\", \"NZ\", \"t_ansv\", \"f_ansv\", \"res\") VALUES "
                 u"(NULL, '', 'Строка' || char(10) || 'вторая', 'а\"б', 'в' || char(13), "
                 u"NULL, ',', NULL, 0, -3)"_s.replace(u"char("_s,
                                                      answers == results ? u"chr("_s : u"char("_s));
    std::ostringstream odd;
    ExportCsv(results, odd);
    // Rows come out oldest first, so the second export begins with the text already checked and
    // the substr leaves just the new row. NULL and '' both become empty fields, while 0 stays "0".
    // A field with a comma, a quote, CR or LF is put in quotes and its own quotes are doubled: а"б
    // becomes "а""б".
    EXPECT_EQ(odd.str().substr(out.str().size()),
              ",,\"Строка\nвторая\",\"а\"\"б\",\"в\r\",,\",\",,0,-3,\r\n");

    // On a server both tables now live at one location, so the export names the kind it wants. An
    // empty table still gives the header line.
    CreateTableFile(TableKind::AnswerLog, answers);
    std::ostringstream empty;
    ExportCsv(answers, empty, TableKind::AnswerLog);
    EXPECT_EQ(empty.str(), "Date_,Time_,Family,Name,FN,Group,NZ,Nquest,N_qu,N_ans,res,Attempt\r\n");
}

// Every row, oldest first, into an empty table on either back end; a table that has rows is left
// as it was.
TEST_P(Tables, CopyMovesEveryRowIntoAnEmptyTableOnly) {
    CreateTableFile(TableKind::AnswerLog, answers);
    RegistrationRecord other = Student();
    other.Family = u"Щукина, \"Ю\""_s;
    // The second row differs in student and in correctness, and its family name needs CSV quoting,
    // so rows that were swapped or damaged on the way would show in the comparison.
    for (int i = 1; i <= 3; ++i) {
        AppendAnswer(answers, {QDate(2026, 1, i), QTime(9, 0, i), i == 2 ? other : Student(), i,
                               10 + i, i % 6, i != 2});
    }
    std::ostringstream original;
    ExportCsv(answers, original);
    // The target goes through both back ends whatever the source is. With the two values of the
    // test parameter this covers all four directions, including file to server and server to file.
    for (const std::string backEnd : {"files", "server"}) {
        const auto target = MakePlace(backEnd);
        const QString to = target->location(TableKind::AnswerLog);
        CreateTableFile(TableKind::AnswerLog, to);
        // The return value is the number of rows copied. Comparing the two exports then checks the
        // content and the order of the rows at once, across back ends that store them differently.
        EXPECT_EQ(CopyTable(answers, to), 3) << backEnd;
        std::ostringstream copied;
        ExportCsv(to, copied, TableKind::AnswerLog);
        EXPECT_EQ(copied.str(), original.str()) << backEnd;

        const std::string error = ErrorOf([&] { CopyTable(answers, to, TableKind::AnswerLog); });
        EXPECT_THAT(error, HasSubstr("таблица не пуста"));
        EXPECT_THAT(error, HasSubstr(to.toStdString()));
        EXPECT_EQ(target->rows(TableKind::AnswerLog).size(), 3) << backEnd;
    }
    // No table is created at this place: a copy needs an existing target and refuses a missing one
    // just as the other calls do.
    const auto elsewhere = MakePlace(GetParam());
    EXPECT_THAT(ErrorOf([&] { CopyTable(answers, elsewhere->location(TableKind::AnswerLog)); }),
                HasSubstr(elsewhere->missingReason()));
}

// A second classroom's history is added to a table that holds rows: rows already there (all
// fields equal, as often as they are there) are not added again, so the same history copied
// twice, or one that overlaps, leaves every row once.
TEST_P(Tables, CopyAppendAddsOnlyTheRowsTheTableDoesNotHold) {
    CreateTableFile(TableKind::AnswerLog, answers);
    // Equal i gives fully equal rows, which is what makes a duplicate here. Different i differ in
    // the time and in the ordinal, at least.
    const auto row = [&](int i) {
        return AnswerRow{QDate(2026, 1, 1 + i % 3), QTime(9, 0, i), Student(), i, 10 + i, 1, true};
    };
    for (int i : {1, 2, 2, 3}) { // a row twice in the classroom's own history, kept twice
        AppendAnswer(answers, row(i));
    }
    for (const std::string backEnd : {"files", "server"}) {
        const auto target = MakePlace(backEnd);
        const QString to = target->location(TableKind::AnswerLog);
        CreateTableFile(TableKind::AnswerLog, to);
        AppendAnswer(to, row(2)); // the department's table already holds one of them
        AppendAnswer(to, row(9));
        // The source holds 1, 2, 2, 3 and the target 2, 9. One of the two 2s is matched by the row
        // already there, so 1, one 2 and 3 are added, three rows in all. On the second call each
        // source row finds its match and nothing is added.
        EXPECT_EQ(CopyTable(answers, to, TableKind::AnswerLog, true), 3) << backEnd;
        EXPECT_EQ(CopyTable(answers, to, TableKind::AnswerLog, true), 0) << backEnd;
        std::multiset<int> ordinals;
        for (const QVariantList& values : ReadRows(TableKind::AnswerLog, to)) {
            // Index 7 is the question's ordinal: the date, the time and the five student fields
            // come before it.
            ordinals.insert(values[7].toInt());
        }
        // A multiset, since the count of equal rows matters: 2 must be there twice, neither merged
        // into one nor grown to three.
        EXPECT_EQ(ordinals, (std::multiset<int>{1, 2, 2, 3, 9})) << backEnd;
    }
}

TEST_P(Tables, GridModelReadsEveryRowInItsPlace) {
    CreateTableFile(TableKind::ResultTable, results);
    constexpr int kRows = 450; // pages counted from the start and from the end
    for (int i = 0; i < kRows; ++i) {
        AppendResult(results, {QDate(2026, 1, 2), QTime(9, 0, 0), Student(), i, 0, 5});
    }
    ResultTableModel model(QLocale(QLocale::Russian, QLocale::Russia));
    model.open(results);
    ASSERT_EQ(model.rowCount(), kRows);
    // Column 7 holds the loop counter, so a row in its place shows its own index. The order starts
    // at the last row and jumps about, with neighbours on both sides of 200 and 400, so a page
    // that is shifted or kept too long gives a wrong number.
    for (int row : {449, 0, 199, 200, 201, 399, 400, 448, 250}) {
        EXPECT_EQ(model.index(row, 7).data().toInt(), row) << row;
    }
    EXPECT_EQ(model.index(0, 0).data().toString(), u"02.01.2026"_s);
    EXPECT_EQ(model.index(0, 1).data().toString(), u"09:00:00"_s);
    model.close();
    // A closed model reports no rows, so a view has nothing left to ask it for.
    EXPECT_EQ(model.rowCount(), 0);

    ResultTableModel english(QLocale(QLocale::English, QLocale::UnitedStates));
    english.open(results);
    EXPECT_EQ(english.index(0, 0).data().toString(), u"1/2/26"_s);
    // The comparison stops before the separator, which may be a plain or a narrow no-break space
    // depending on the locale data Qt uses; the AM mark is checked on its own.
    EXPECT_EQ(english.index(0, 1).data().toString().left(7), u"9:00:00"_s);
    EXPECT_THAT(english.index(0, 1).data().toString().toStdString(), HasSubstr("AM"));
}

// The grid's pages come from the table as it was opened: rows appended while it pages never shift a
// page nor show in it; with gaps in the keys (rows deleted by hand) every page still holds its own
// rows, read by jumps, forwards and backwards.
TEST_P(Tables, GridPagesStayWithTheOpenedTable) {
    CreateTableFile(TableKind::ResultTable, results);
    constexpr int kRows = 1000;
    for (int i = 0; i < kRows; ++i) {
        AppendResult(results, {QDate(2026, 1, 2), QTime(9, 0, 0), Student(), i, 0, 5});
    }
    // Appended rows carry negative numbers, so one that slipped into a page could not be taken for
    // an expected row, whose value is its index from 0 to 999.
    const auto append = [&](int value) {
        AppendResult(results, {QDate(2026, 1, 3), QTime(9, 0, 0), Student(), value, 0, 5});
    };
    ResultTableModel model;
    model.open(results);
    int appended = 0;
    for (int row : {999, 0, 450, 200, 201, 600, 799, 998}) {
        // A row is added before each read, so the table has grown between opening the model and
        // each fetch. A page counted from the table's current end would be off by the number of
        // rows appended.
        append(-(++appended));
        EXPECT_EQ(model.index(row, 7).data().toInt(), row) << row;
    }
    EXPECT_EQ(model.rowCount(), kRows);

    // This leaves many small gaps and a wide one. Of the 1000 rows 333 go: 143 by the remainder
    // and 221 by the range, with 31 counted in both. The eight negative rows stay, because the
    // remainder of a negative number is never 3 here, which leaves 675.
    place->query(TableKind::ResultTable, u"DELETE FROM \"ResultTable\" WHERE \"t_ansv\" % 7 = 3 "
                                         u"OR \"t_ansv\" BETWEEN 300 AND 520"_s);
    QStringList expected;
    for (const QString& row : place->rows(TableKind::ResultTable)) {
        // Field 7, counted from zero, is t_ansv. The raw read in insertion order is the reference
        // that the model is compared with.
        expected << row.section(u'|', 7, 7);
    }
    ResultTableModel gapped;
    gapped.open(results);
    ASSERT_EQ(gapped.rowCount(), expected.size());
    const int remaining = static_cast<int>(expected.size());
    // The reads start in the middle and at row 0, where nothing next to them was fetched before,
    // then go forwards through every row and backwards in steps of 37.
    std::vector<int> order{remaining / 2, 0};
    for (int row = 1; row < remaining; ++row) {
        order.push_back(row);
    }
    for (int row = remaining - 1; row >= 0; row -= 37) {
        order.push_back(row);
    }
    for (int row : order) {
        ASSERT_EQ(gapped.index(row, 7).data().toString(), expected[row]) << row;
        if (row % 50 == 0) {
            // The table keeps growing during this pass as well, and the expected list is not
            // updated: the model must go on showing the table as it was when opened.
            append(-(++appended));
        }
    }
}

// The attempts beside the AnswerLog: counted per student (all five keys) and day of the start,
// refused starts counted for nothing but kept; the pause runs from an attempt's end, or from its
// start while it has none; an ended attempt is not ended again.
TEST_P(Tables, AttemptsAreCountedPerStudentAndDayAndPaused) {
    CreateTableFile(TableKind::AnswerLog, answers);
    RegistrationRecord other = Student();
    other.NZ = u"08"_s;
    const auto at = [](int day, int hour, int minute) {
        return QDateTime(QDate(2026, 12, day), QTime(hour, minute));
    };
    const auto begin = [&](const RegistrationRecord& who, const QDateTime& when,
                           AttemptLimits limits) {
        return BeginAttempt(answers, {who, u"ivanov"_s, u"lab-3"_s, when}, limits);
    };
    // Three attempts a day and no pause. In these pairs the first number is the daily limit and
    // the second the pause in minutes; 0 leaves that rule out, as {0, 30} and {} show below.
    const AttemptLimits three{3, 0};
    const struct {
        const char* name;
        bool other;
        QDateTime when;
        AttemptLimits limits;
        const char* refusal; // a part of the refusal; nullptr: begun
    } table[] = {
        {"first", false, at(21, 9, 0), three, nullptr},
        {"second", false, at(21, 9, 10), three, nullptr},
        {"third", false, at(21, 9, 20), three, nullptr},
        {"fourth of the day", false, at(21, 9, 30), three, "(MaxAttempts), а сегодня их уже 3"},
        {"still the fourth: refusals do not count", false, at(21, 23, 59), three, "уже 3"},
        {"another student", true, at(21, 9, 30), three, nullptr},
        {"the next day", false, at(22, 0, 0), three, nullptr},
        {"within the pause of a running one", false, at(22, 0, 20), {0, 30}, "начать в 00:30"},
        {"no limit", false, at(22, 0, 20), {}, nullptr},
    };
    qint64 expectedId = 0;
    // The rows build on each other and must run in this order. A refused start is stored too and
    // takes an id, so the ids run from 1 to 9 without a gap. Rows 4 and 5 are both told "уже 3":
    // the refusal in row 4 did not raise the count. Row 8 is early because attempt 7 began at
    // 00:00, has no end yet and the pause is 30 minutes.
    for (const auto& row : table) {
        SCOPED_TRACE(row.name);
        const BegunAttempt begun = begin(row.other ? other : Student(), row.when, row.limits);
        EXPECT_EQ(begun.id, ++expectedId);
        if (row.refusal) {
            EXPECT_THAT(begun.refusal.toStdString(), HasSubstr(row.refusal));
        } else {
            EXPECT_EQ(begun.refusal, QString());
        }
    }
    // The pause from the end: the last one ended at 00:40, so 00:55 is early and 01:10 is not.
    EndAttempt(answers, 9, AttemptState::Abandoned, at(22, 0, 40));
    // Attempt 9 is already abandoned at 00:40, so this call must change neither its state nor its
    // end; the query at the end of the test shows both unchanged.
    EndAttempt(answers, 9, AttemptState::Finished, at(22, 0, 45)); // already ended: stays
    // Ended later in the code but earlier by the clock. The pause has to follow the latest end,
    // 00:40, and not the end that was written last.
    EndAttempt(answers, 7, AttemptState::Finished, at(22, 0, 30));
    // An end that reads as no time (edited by hand) is passed over for the latest one that does.
    ASSERT_EQ(place->query(TableKind::Attempts,
                           u"UPDATE \"Attempts\" SET \"End_\" = 'позже' WHERE \"Attempt\" = 8"_s),
              QStringList());
    EXPECT_THAT(begin(Student(), at(22, 0, 55), {0, 30}).refusal.toStdString(),
                HasSubstr("(AttemptPause); следующую попытку можно начать в 01:10"));
    // Exactly 30 minutes after 00:40 is allowed, so the bound is inclusive. The start refused at
    // 00:55 did not renew the pause either, or this one would have to wait until 01:25.
    EXPECT_EQ(begin(Student(), at(22, 1, 10), {0, 30}).refusal, QString());
    // One row for each outcome: a refused start has its end equal to its start, attempt 7 is
    // finished, and attempt 9 keeps its first end. Attempt 10 is the start refused at 00:55.
    EXPECT_EQ(place->query(TableKind::Attempts,
                           u"SELECT \"Attempt\", \"NZ\", \"Account\", \"State\", \"Start_\", "
                           u"\"End_\" FROM \"Attempts\" WHERE \"Attempt\" IN (4, 7, 9, 10) "
                           u"ORDER BY \"Attempt\""_s),
              (QStringList{u"4|07|ivanov|refused|2026-12-21 09:30:00|2026-12-21 09:30:00"_s,
                           u"7|07|ivanov|finished|2026-12-22 00:00:00|2026-12-22 00:30:00"_s,
                           u"9|07|ivanov|abandoned|2026-12-22 00:20:00|2026-12-22 00:40:00"_s,
                           u"10|07|ivanov|refused|2026-12-22 00:55:00|2026-12-22 00:55:00"_s}));
}

// A table made before the "Attempt" column keeps taking rows, without it; one made now names
// the row's attempt.
TEST_P(Tables, AnOlderTableWithoutTheAttemptColumnStillTakesRows) {
    CreateTableFile(TableKind::ResultTable, results);
    ASSERT_EQ(place->query(TableKind::ResultTable,
                           u"ALTER TABLE \"ResultTable\" DROP COLUMN \"Attempt\""_s),
              QStringList());
    CheckTableFile(TableKind::ResultTable, results);
    // The row names attempt 5, but the table has no column for it. The other values are stored and
    // the number is left out without an error.
    AppendResult(results, {QDate(2026, 1, 2), QTime(9, 0, 0), Student(), 7, 3, 4, 5});
    EXPECT_EQ(place->rows(TableKind::ResultTable),
              QStringList{u"2026-01-02|09:00:00|Иванов|Пётр|Сергеевич|ОК-21|07|7|3|4"_s});
    std::ostringstream out;
    ExportCsv(results, out);
    // The export follows the table's actual columns: neither the header nor the row has an Attempt
    // field, not even an empty one.
    EXPECT_EQ(out.str(), "Date_,Time_,Family,Name,FN,Group,NZ,t_ansv,f_ansv,res\r\n"
                         "2026-01-02,09:00:00,Иванов,Пётр,Сергеевич,ОК-21,07,7,3,4\r\n");
    // A column of another name or type in the last place is no attempt column.
    ASSERT_EQ(place->query(TableKind::ResultTable,
                           u"ALTER TABLE \"ResultTable\" ADD COLUMN \"Attempt\" TEXT"_s),
              QStringList());
    EXPECT_THAT(ErrorOf([&] { CheckTableFile(TableKind::ResultTable, results); }),
                HasSubstr("поля таблицы ResultTable не те"));
}

// The value does double duty: MakePlace picks the back end by it, and it becomes the suffix of the
// test name, which GoogleTest limits to letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(BackEnds, Tables, ::testing::Values("files", "server"),
                         [](const auto& info) { return info.param; });

// One cut: text is UTF-16, size counts whole characters rather than UTF-16 units, and kept is the
// expected beginning of text.
struct CutCase {
    const char* name;
    const char16_t* text;
    int size;
    const char16_t* kept;
};
// A row prints as its name, so that its CTest name stays the same from run to run.
void PrintTo(const CutCase& c, std::ostream* out) {
    *out << c.name;
}
class Cut : public ::testing::TestWithParam<CutCase> {};
TEST_P(Cut, KeepsCharacters) {
    EXPECT_EQ(CutToSize(QString::fromUtf16(GetParam().text), GetParam().size),
              QString::fromUtf16(GetParam().kept));
}
// A character outside the basic plane takes two UTF-16 units. In SurrogatePairKeptWhole a size of
// 2 keeps "a" and the whole pair, three units; counting units would split the pair and leave half
// a character.
INSTANTIATE_TEST_SUITE_P(
    Table, Cut,
    ::testing::Values(CutCase{"Empty", u"", 3, u""}, CutCase{"Shorter", u"ab", 3, u"ab"},
                      CutCase{"Exact", u"abc", 3, u"abc"}, CutCase{"Longer", u"abcd", 3, u"abc"},
                      CutCase{"Cyrillic", u"Щукина", 3, u"Щук"},
                      CutCase{"SurrogatePairKeptWhole", u"a\U0001D11Eb", 2, u"a\U0001D11E"},
                      CutCase{"SurrogatePairsCountAsOne", u"\U0001D11E\U0001D11E", 1,
                              u"\U0001D11E"}),
    [](const auto& info) { return std::string(info.param.name); });

// What only a file can be: a file of other content, a folder.
TEST(TableFiles, OtherContentOrAFolderIsRefused) {
    QTemporaryDir dir;
    const QString text = dir.filePath(u"notes.txt"_s);
    QFile f(text);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    // The file opens and reads normally but does not begin with SQLite's header, so the refusal
    // has to come from its content.
    f.write("this is no table file, only some text that is long enough for a header\n");
    f.close();
    const std::string error = ErrorOf([&] { CheckTableFile(TableKind::AnswerLog, text); });
    EXPECT_THAT(error, HasSubstr(text.toStdString()));
    EXPECT_THAT(error, HasSubstr("файл не является базой данных"));
    EXPECT_THAT(ErrorOf([&] { CheckTableFile(TableKind::AnswerLog, dir.path()); }),
                HasSubstr("это папка"));
    // The third argument is a role, which has a meaning on a server alone. The refusal must come
    // before the file is made, as the check below it shows.
    EXPECT_THAT(
        ErrorOf([&] { CreateTableFile(TableKind::AnswerLog, dir.filePath(u"a.db"_s), u"s"_s); }),
        HasSubstr("роль задается только таблице на сервере"));
    EXPECT_FALSE(QFile::exists(dir.filePath(u"a.db"_s)));
}

// A writable table in a folder that takes no journal: every append would fail, so the check
// refuses it, naming the folder. Root writes anywhere, so the check runs as "nobody".
TEST(TableFiles, TableInAFolderThatTakesNoJournalIsRefusedNamingTheFolder) {
    const passwd* nobody = ::getpwnam("nobody");
    // Only root can switch to another user, so the test is skipped rather than failed elsewhere.
    if (::geteuid() != 0 || nobody == nullptr) {
        GTEST_SKIP() << "needs root and the user nobody";
    }
    FilePlace place;
    const QString answers = place.location(TableKind::AnswerLog);
    const QString dir = QFileInfo(answers).absolutePath();
    CreateTableFile(TableKind::AnswerLog, answers);
    const QByteArray folder = QFile::encodeName(dir);
    // Anyone may write the table file itself, which leaves the folder's mode as the one thing that
    // can cause a refusal.
    ASSERT_EQ(::chmod(QFile::encodeName(answers).constData(), 0666), 0);
    // Sets the folder's mode and runs the check in a child process, since a process that gave up
    // root could not take it back for the rest of the tests. The exit code brings the result: 0
    // accepted, 1 refused with the folder named, 2 refused with another message, 3 the user could
    // not be changed.
    const auto checkAsNobody = [&](mode_t folderMode) {
        ::chmod(folder.constData(), folderMode);
        // The child leaves through _exit, so it runs no destructors or exit handlers: the
        // temporary folder and the test report stay with the parent.
        const pid_t child = ::fork();
        if (child == 0) {
            // The group is changed first; once the user is no longer root, setgid to another group
            // would be denied.
            if (::setgid(nobody->pw_gid) != 0 || ::setuid(nobody->pw_uid) != 0) {
                ::_exit(3);
            }
            const std::string error =
                ErrorOf([&] { CheckTableFile(TableKind::AnswerLog, answers); });
            const bool namesFolder = error.find("в папку " + dir.toStdString() +
                                                " нельзя добавить строку") != std::string::npos;
            ::_exit(error.empty() ? 0 : namesFolder ? 1 : 2);
        }
        int status = 0;
        ::waitpid(child, &status, 0);
        // A child ended by a signal has no exit code and gives -1, which matches neither expected
        // value.
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    };
    // With 0555 the folder can be entered and read but takes no new files. The same table is
    // accepted under 0777, which shows that the folder alone caused the refusal.
    EXPECT_EQ(checkAsNobody(0555), 1);
    EXPECT_EQ(checkAsNobody(0777), 0);
    ::chmod(folder.constData(), 0700);
    // The checks leave no trial row behind, whether they accept the table or refuse it.
    EXPECT_TRUE(place.rows(TableKind::AnswerLog).isEmpty());
}

} // namespace
