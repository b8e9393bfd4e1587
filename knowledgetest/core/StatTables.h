#pragma once

// The two statistics tables, AnswerLog (one row per answer) and ResultTable (one row per finished
// test), and the one entry point through which the programs reach them. A table's location is a
// settings value: an SQLite file that holds its one table, or a "postgresql://" URI naming a
// database on a server that holds tables of the same names (TableLocation.h). "Date_" and "Time_"
// are local date and time as text (YYYY-MM-DD, HH:MM:SS), strings are cut to their field sizes by
// characters before they are stored, values are always bound, never written into a statement.
//
// A row is appended in one transaction. On one computer the file's transaction waits for other
// writers (busy timeout), so several test programs may append to one file at once; that holds
// only where the file's locks are honoured by every writer, which network shares often do not
// do: many computers share a server table instead. A server table has one column before the
// fields, the identity "Row_" that keeps the order of appending (a server keeps no row order of
// its own). The test never creates a table: a missing file or table fails, naming it; only the
// Attempts table, which a file made before it existed lacks, is added to the AnswerLog's file by
// the recorder when it is missing.
//
// Attempts: one row per begun test ("Attempt", its identifier, counts up from 1), with the
// student's keys, the computer account that started it, the computer, its start and end (local
// "YYYY-MM-DD HH:MM:SS") and its state. AnswerLog and ResultTable rows name their attempt in one
// more column, "Attempt", the last one; a table made before that column existed has the other
// fields only and keeps taking rows without it.

#include "knowledgetest/core/QuestionBank.h"
#include "knowledgetest/core/TableLocation.h"

#include <QDate>
#include <QDateTime>
#include <QString>
#include <QStringList>
#include <QTime>
#include <QVariantList>
#include <functional>
#include <memory>
#include <optional>
#include <ostream>
#include <vector>

namespace knowledgetest {

struct FieldDef {
    QString name;
    bool integer; // INTEGER, else TEXT
    int size;     // characters kept of a TEXT field; 0 for the date, time and integers
};

// The fields of a table, in their order (for AnswerLog and ResultTable without "Attempt").
const std::vector<FieldDef>& TableFields(TableKind kind);

// The last column of AnswerLog and ResultTable that names the row's attempt.
inline constexpr char16_t kAttemptColumn[] = u"Attempt";

struct AnswerRow {
    QDate date;
    QTime time;
    RegistrationRecord student;
    qint32 nquest = 0; // the question's ordinal in the test
    qint32 nqu = 0;    // the question's number in the question file
    qint32 nans = 0;   // the chosen option, 0 for none
    bool right = false;
    qint64 attempt = 0; // 0: none (the column is left empty)
};

// The lessons' journal (LessonJournal): one row per check of a practical lesson, its problems'
// typed answers (the places of a problem joined by "; ") and the recorder's verdicts, in as many
// column pairs as the longest lesson has problems (a shorter lesson leaves the rest empty);
// "DayAttempt" counts the student's checks of that lesson that day from 1.
inline constexpr int kJournalProblems = 6;
inline constexpr int kJournalStudentSize = 80;
inline constexpr int kJournalAnswersSize = 200;

struct JournalRow {
    QDate date;
    QTime time;
    QString student; // "Ф.И.О." as typed
    qint32 lesson = 0;
    qint32 variant = 0;
    QStringList answers;  // per problem
    QStringList verdicts; // per problem, as many as answers
    qint32 rightCount = 0;
    QString computer;
    QString account;
};

struct ResultRow {
    QDate date;
    QTime time;
    RegistrationRecord student;
    qint32 right = 0;
    qint32 wrong = 0;
    qint32 grade = 1;
    qint64 attempt = 0;
};

enum class AttemptState { Running, Finished, Abandoned, Refused };
// "running", "finished", "abandoned", "refused": the State field's values.
QString AttemptStateName(AttemptState state);

// How many tests one student may begin: at most maxAttempts a day (the day of the start), and
// pauseMinutes from the end of one (its start while it has none) to the start of the next.
// 0 or less: no limit. Refused starts count for neither.
struct AttemptLimits {
    qint32 maxAttempts = 0;
    qint32 pauseMinutes = 0;
};

struct AttemptStart {
    RegistrationRecord student;
    QString account;  // the computer account that started the test
    QString computer; // the computer's name
    QDateTime start;
};

struct BegunAttempt {
    qint64 id = 0;
    // Empty when the attempt runs; else why the start was refused (the row is kept, "refused").
    QString refusal;
};

// Adds the attempt's row in one transaction with the check of the limits, so that two starts at
// once cannot both pass it; with refusedBecause the start is refused for that reason whatever the
// limits say. In a file without the Attempts table the table is made first. Throws
// common::AppError naming the place when the row cannot be added.
BegunAttempt BeginAttempt(const QString& answersLocation, const AttemptStart& start,
                          const AttemptLimits& limits, const QString& refusedBecause = {});

// Ends a running attempt: its state and end. An attempt already ended stays as it is.
void EndAttempt(const QString& answersLocation, qint64 attempt, AttemptState state,
                const QDateTime& end);

// The first size characters of text (a character is a code point; a pair is never split).
QString CutToSize(const QString& text, int size);

// Makes a new, empty table at the location. Refuses an existing file or table. On a server the
// table is created, and studentRole (when not empty) granted only what the recorder needs
// (StudentRights), in one transaction; a file takes no role. A new AnswerLog comes with its
// Attempts table; Attempts alone is added to an existing AnswerLog's file or database. Throws
// common::AppError.
void CreateTableFile(TableKind kind, const QString& location, const QString& studentRole = {});

// What the recorder's role may do to a server table: append answers (it never reads one: they
// would show the right options), append and read results (the statistics view), and append, read
// and end its attempts (the limits count them), append and read the lessons' journal (the day's
// checks are counted): "INSERT", "INSERT, SELECT" or
// "INSERT, SELECT, UPDATE". Never DELETE.
QString StudentRights(TableKind kind);

// Checks that the table is there with its fields and that a row can be appended.
// Throws common::AppError naming the file or server and table and what is wrong.
void CheckTableFile(TableKind kind, const QString& location);

// The files that an interrupted write to a table file leaves beside it (SQLite's rollback journal,
// write-ahead log, its index and super-journals: "<file>-journal", "-wal", "-shm", "-mj..."),
// full names in name order; empty for a server table. Opening the table would roll such a file
// back or remove it, so whoever only looks leaves the table closed while they are there.
QStringList LeftoverFilesOf(const QString& location);

// Appends one row. Throws common::AppError naming the file or server and table and what went wrong
// (a lost connection included); the row is then not stored.
void AppendAnswer(const QString& location, const AnswerRow& row);
void AppendResult(const QString& location, const ResultRow& row);

// Which of the two tables the location holds, or the lessons' journal where it holds neither.
// Throws common::AppError when it holds none, and when a server database holds both (the caller
// must then say which).
TableKind DetectTableKind(const QString& location);

// Appends one check to the lessons' journal and returns its "DayAttempt", counted in the same
// transaction. Throws common::AppError naming the place; the row is then not stored.
qint32 AppendJournal(const QString& location, const JournalRow& row);

// Every row of the table, oldest first, its fields in the table's order ("Attempt" left out).
// Throws common::AppError.
std::vector<QVariantList> ReadRows(TableKind kind, const QString& location);

// Writes the table's rows as CSV (UTF-8, RFC 4180 quoting, CRLF lines), header first, oldest row
// first, "Attempt" last where the table has it; the same for a file and a server. Without a kind
// the table is detected. Throws common::AppError.
void ExportCsv(const QString& location, std::ostream& out,
               std::optional<TableKind> kind = std::nullopt);

// Calls row with the values of every row of the table, in field order, oldest first, one row at
// a time (nothing is kept): the same for a file and a server. Where the table has "Attempt", its
// value (null for a row without one) comes after the fields. Throws common::AppError.
void ReadRows(const QString& location, TableKind kind,
              const std::function<void(const QVariantList&)>& row);

// Copies every row of the table at from, oldest first, into the empty table of the same kind at
// to, in one transaction ("Attempt" too where both have it); returns the number of rows copied.
// Without a kind it is detected at from. With append the target may hold rows: a row it already
// holds (every field but the attempt equal) is not added again, so a classroom's history copied
// twice is there once; the rows' attempts are left empty (another classroom's attempt numbers
// would name this one's attempts), and the Attempts table itself cannot be appended. Throws
// common::AppError, leaving to as it was.
int CopyTable(const QString& from, const QString& to, std::optional<TableKind> kind = std::nullopt,
              bool append = false);

// The tables as one test's recorder writes them. A server table is reached through one
// connection, opened at the first need and kept for the whole test (one for all the tables when
// they are in one database), so an answer costs one transaction, not a new login; a step that
// fails on a broken link drops it, and the next step connects afresh. Every server step is bound
// by the recorder's deadline (kServerStepDeadlineMs). A file is opened for each row, as
// AppendAnswer does. Throws common::AppError as the free functions do.
class AttemptTables {
public:
    AttemptTables(QString answers, QString results);
    ~AttemptTables();
    AttemptTables(const AttemptTables&) = delete;
    AttemptTables& operator=(const AttemptTables&) = delete;

    void Check();
    BegunAttempt BeginAttempt(const AttemptStart& start, const AttemptLimits& limits,
                              const QString& refusedBecause = {});
    void EndAttempt(qint64 attempt, AttemptState state, const QDateTime& end);
    void AppendAnswer(const AnswerRow& row);
    void AppendResult(const ResultRow& row);

private:
    struct Held;
    template <typename Step>
    void OnServer(TableKind kind, const QString& what, Step step);

    QString answers_;
    QString results_;
    std::unique_ptr<Held> held_;
};

// One CSV field with RFC 4180 quoting.
QString CsvField(const QString& value);

} // namespace knowledgetest
