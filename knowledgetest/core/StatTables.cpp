/*
 * Creates, checks, fills, reads, exports and copies the program's tables, in an SQLite file or on
 * a PostgreSQL server. One field list per kind drives the SQL text, the comparison with a table's
 * real columns and the order in which values are bound. Appending a row runs as one transaction:
 * begin, read the real columns, insert, commit. The attempts and the journal also count or number
 * rows before they insert, so they hold a lock from the count to the commit. AttemptTables runs
 * the same steps on connections it keeps open for a server, while a file is opened anew for each
 * step.
 */
#include "knowledgetest/core/StatTables.h"

#include "common/core/AppError.h"
#include "knowledgetest/core/TableConnection.h"

#include <QDir>
#include <QFileInfo>
#include <QHash>
#include <QSqlDriver>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QVariant>
#include <algorithm>
#include <functional>
#include <sqlite3.h>
#include <string>
#include <string_view>

using namespace Qt::StringLiterals;

namespace knowledgetest {
namespace {

// %1 is the place (PlaceOf), %2 the reason.
const QString kOpenFailed = u"Не удается открыть таблицу %1: %2"_s;
const QString kWriteFailed = u"Не удается записать строку в таблицу %1: %2"_s;
const QString kCreateFailed = u"Не удается создать таблицу %1: %2"_s;
const QString kCopyFailed = u"Не удается скопировать строки в таблицу %1: %2"_s;

// An SQL identifier in double quotes, inner quotes doubled.
QString Quoted(const QString& name) {
    // A name such as a"b becomes "a""b", so a quote inside it cannot end the identifier early.
    QString inner = name;
    inner.replace(u"\""_s, u"\"\""_s);
    return u'"' + inner + u'"';
}

// The order is that of TableFields, with the attempt last. SELECT and INSERT both use this list,
// so values can be matched to columns by position alone.
QString ColumnList(TableKind kind, bool withAttempt = false) {
    QStringList names;
    for (const FieldDef& f : TableFields(kind)) {
        names << Quoted(f.name);
    }
    if (withAttempt) {
        names << Quoted(QString::fromUtf16(kAttemptColumn));
    }
    return names.join(u", "_s);
}

// Whether a kind of table names each row's attempt in its last column.
bool TakesAttempt(TableKind kind) {
    // Attempts has the attempt number among its own fields already, and the journal numbers its
    // rows by day instead.
    return kind != TableKind::Attempts && kind != TableKind::LessonJournal;
}

using Fault = common::AppError::Kind;

// The texts take the place as %1 and the reason as %2. The fault kind travels with the exception,
// so callers can tell a user's mistake from a passing or a system failure.
[[noreturn]] void Fail(const QString& what, const TableConnection& connection,
                       std::optional<TableKind> kind, const QString& reason, Fault fault) {
    throw common::AppError(fault, what.arg(PlaceOf(connection.location(), kind), reason));
}

[[noreturn]] void Fail(const QString& what, const TableConnection& connection,
                       std::optional<TableKind> kind, const QSqlError& error) {
    Fail(what, connection, kind, connection.reason(error), connection.faultKind(error));
}

// Throws without ending a transaction that may be open. Inside one, use BoundRowsOrRollback or
// RollbackAndFail where the rollback must come first.
void Exec(QSqlQuery& query, const QString& sql, const QString& what,
          const TableConnection& connection, std::optional<TableKind> kind) {
    if (!query.exec(sql)) {
        Fail(what, connection, kind, query.lastError());
    }
}

// The rows of a statement with bound values (TableConnection::execBound: never a named prepared
// statement on a server); fails with what when it fails.
std::vector<QVariantList> BoundRows(const TableConnection& connection, const QString& sql,
                                    const QVariantList& values, const QString& what,
                                    std::optional<TableKind> kind) {
    TableConnection::Rows result = connection.execBound(sql, values);
    if (!result.ok) {
        Fail(what, connection, kind, result.reason, result.fault);
    }
    // The move is spelled out because returning a member of a local does not move it by itself.
    return std::move(result.rows);
}

// Begins, commits and rolls back a transaction. A file's transaction takes the write lock at once,
// so that a writer waits for another at its start and never fails halfway. On a server the
// statement timeout is set inside the transaction (SET LOCAL): a setting at startup is refused by
// poolers, and one for the session would stay with a pooled server connection that the next
// client gets.
void Begin(const TableConnection& connection, const QString& what, std::optional<TableKind> kind) {
    QSqlQuery query(connection.database());
    Exec(query, connection.isServer() ? u"BEGIN"_s : u"BEGIN IMMEDIATE"_s, what, connection, kind);
    if (connection.isServer()) {
        Exec(query, u"SET LOCAL statement_timeout = "_s + QString::number(kStatementTimeoutMs),
             what, connection, kind);
    }
}

void Rollback(const TableConnection& connection) {
    QSqlQuery rollback(connection.database());
    // The outcome is not looked at, so a caller that rolls back on its way to an error still
    // reports that error and not this one.
    rollback.exec(u"ROLLBACK"_s);
}

[[noreturn]] void RollbackAndFail(const QString& reason, Fault fault, const QString& what,
                                  const TableConnection& connection, TableKind kind) {
    Rollback(connection);
    Fail(what, connection, kind, reason, fault);
}

[[noreturn]] void RollbackAndFail(QSqlQuery& failed, const QString& what,
                                  const TableConnection& connection, TableKind kind) {
    const QSqlError error = failed.lastError();
    // The reason and the fault are worked out as arguments, so both are known before the rollback
    // runs.
    RollbackAndFail(connection.reason(error), connection.faultKind(error), what, connection, kind);
}

// A bound statement inside a transaction; on failure the transaction is rolled back.
std::vector<QVariantList> BoundRowsOrRollback(const TableConnection& connection, const QString& sql,
                                              const QVariantList& values, const QString& what,
                                              TableKind kind) {
    TableConnection::Rows result = connection.execBound(sql, values);
    if (!result.ok) {
        RollbackAndFail(result.reason, result.fault, what, connection, kind);
    }
    return std::move(result.rows);
}

void Commit(const TableConnection& connection, const QString& what, TableKind kind) {
    QSqlQuery query(connection.database());
    // A COMMIT can fail and leave the transaction open, as SQLite does when the file is busy, so a
    // rollback follows before the error is thrown.
    if (!query.exec(u"COMMIT"_s)) {
        RollbackAndFail(query, what, connection, kind);
    }
}

// The table's name as the server resolves it, for the functions that take a name as text.
QString RegclassText(TableKind kind) {
    // The quotes matter: PostgreSQL folds an unquoted name to lower case and would look for
    // resulttable instead of ResultTable.
    return Quoted(TableName(kind));
}

bool ServerTableExists(const TableConnection& connection, TableKind kind, const QString& what) {
    // to_regclass gives NULL for an unknown name where a cast would raise an error, so asking does
    // not spoil the transaction this runs in.
    const auto rows = BoundRows(connection, u"SELECT to_regclass(?) IS NOT NULL"_s,
                                {RegclassText(kind)}, what, kind);
    return !rows.empty() && rows.front().value(0).toBool();
}

// The fields the table has, as name and declared type, in their order; empty when there is no
// such table. A server table's identity column is left out when it is first and of its type;
// anywhere else it counts as a field, so the comparison fails.
std::vector<std::pair<QString, QString>> ActualFields(const TableConnection& connection,
                                                      TableKind kind, const QString& what) {
    std::vector<std::pair<QString, QString>> fields;
    if (connection.isServer()) {
        // System columns have numbers below 1 and dropped columns stay in the catalog, so both are
        // filtered out. format_type adds the length where there is one: a varchar(20) column reads
        // CHARACTER VARYING(20) and will not match TEXT.
        for (const QVariantList& row : BoundRows(
                 connection,
                 u"SELECT attname::text, upper(format_type(atttypid, atttypmod)) FROM pg_attribute "
                 u"WHERE attrelid = to_regclass(?) AND attnum > 0 AND NOT attisdropped "
                 u"ORDER BY attnum"_s,
                 {RegclassText(kind)}, what, kind)) {
            fields.emplace_back(row.value(0).toString(), row.value(1).toString());
        }
    } else {
        // Columns 1 and 2 of table_info are the name and the declared type. A missing table gives
        // no rows and no error, which is how the empty result comes about.
        QSqlQuery query(connection.database());
        Exec(query, u"PRAGMA table_info("_s + Quoted(TableName(kind)) + u')', what, connection,
             kind);
        while (query.next()) {
            fields.emplace_back(query.value(1).toString(), query.value(2).toString().toUpper());
        }
    }
    if (connection.isServer() && !fields.empty()) {
        if (fields.front() != std::pair{QString::fromUtf16(kServerRowColumn), u"BIGINT"_s}) {
            // For example, ten right result fields without the identity become eleven entries;
            // MatchFields then expects the attempt in the eleventh, finds an empty pair and
            // answers Wrong.
            fields.emplace_back(); // never matches: the identity column is missing or elsewhere
        } else {
            fields.erase(fields.begin());
        }
    }
    return fields;
}

enum class Fields { Wrong, Plain, WithAttempt };

// The table has the kind's fields (Plain), or those and "Attempt" last (WithAttempt).
Fields MatchFields(const std::vector<std::pair<QString, QString>>& actual, TableKind kind) {
    // Names, types and order must all agree. For the ten fields of ResultTable, ten columns can be
    // Plain and eleven can be WithAttempt; any other count is Wrong before a name is compared.
    const auto& expected = TableFields(kind);
    const bool withAttempt = TakesAttempt(kind) && actual.size() == expected.size() + 1;
    if (actual.size() != expected.size() && !withAttempt) {
        return Fields::Wrong;
    }
    for (std::size_t i = 0; i < expected.size(); ++i) {
        // Types are compared in upper case, which is how ActualFields delivers them for files and
        // servers alike.
        const QString type = expected[i].integer ? u"INTEGER"_s : u"TEXT"_s;
        if (actual[i].first != expected[i].name || actual[i].second != type) {
            return Fields::Wrong;
        }
    }
    if (withAttempt &&
        actual.back() != std::pair{QString::fromUtf16(kAttemptColumn), u"INTEGER"_s}) {
        return Fields::Wrong;
    }
    return withAttempt ? Fields::WithAttempt : Fields::Plain;
}

bool HasFields(const std::vector<std::pair<QString, QString>>& actual, TableKind kind) {
    return MatchFields(actual, kind) != Fields::Wrong;
}

QString Container(const TableConnection& connection) {
    return connection.isServer() ? u"в базе"_s : u"в файле"_s;
}

// Refuses a table that is missing or has other fields; true when it has the "Attempt" column.
bool RequireFields(const TableConnection& connection, TableKind kind, const QString& what) {
    const auto fields = ActualFields(connection, kind, what);
    if (fields.empty()) {
        // A missing table and a table with other fields get separate messages; both are System
        // faults, as the command itself was not at fault.
        Fail(what, connection, kind, Container(connection) + u" нет таблицы "_s + TableName(kind),
             Fault::System);
    }
    const Fields match = MatchFields(fields, kind);
    if (match == Fields::Wrong) {
        Fail(what, connection, kind, u"поля таблицы "_s + TableName(kind) + u" не те"_s,
             Fault::System);
    }
    return match == Fields::WithAttempt;
}

QString InsertStatement(TableKind kind, bool withAttempt = false) {
    QStringList marks;
    // One mark for each name in ColumnList, so the two must be given the same withAttempt. A
    // server's identity column is in neither: GENERATED ALWAYS refuses a value supplied by an
    // insert.
    for (std::size_t i = 0; i < TableFields(kind).size() + (withAttempt ? 1 : 0); ++i) {
        marks << u"?"_s;
    }
    return u"INSERT INTO "_s + Quoted(TableName(kind)) + u" ("_s + ColumnList(kind, withAttempt) +
           u") VALUES ("_s + marks.join(u", "_s) + u')';
}

// Appends the row in one transaction, under the recorder's deadline for a step; its attempt goes
// into the "Attempt" column where the table has one.
void AppendRowOn(const TableConnection& connection, TableKind kind, const QVariantList& values,
                 qint64 attempt) {
    const TableConnection::StepDeadline deadline(connection);
    Begin(connection, kWriteFailed, kind);
    // The columns are read on each append, inside the transaction, so the statement fits the table
    // as it stands: an older one without the attempt column still takes the row.
    std::vector<std::pair<QString, QString>> fields;
    try {
        fields = ActualFields(connection, kind, kWriteFailed);
    } catch (const common::AppError&) {
        // ActualFields throws without touching the transaction, so it has to be ended here before
        // the error goes on.
        Rollback(connection);
        throw;
    }
    const bool withAttempt = MatchFields(fields, kind) == Fields::WithAttempt;
    QVariantList bound = values;
    if (withAttempt) {
        // An attempt of 0 or less means there is none, and the cell is left empty. The null
        // carries an integer type, to suit the column it is bound to.
        bound << (attempt > 0 ? QVariant(attempt) : QVariant(QMetaType(QMetaType::LongLong)));
    }
    BoundRowsOrRollback(connection, InsertStatement(kind, withAttempt), bound, kWriteFailed, kind);
    Commit(connection, kWriteFailed, kind);
}

// Opens a connection for this one row and closes it on return, so nothing stays locked between two
// rows.
void AppendRow(TableKind kind, const QString& location, const QVariantList& values,
               qint64 attempt) {
    const TableConnection connection(location, TableConnection::Mode::ReadWrite, kWriteFailed,
                                     kind);
    AppendRowOn(connection, kind, values, attempt);
}

// The statement that makes the kind's table, with the "Attempt" column where it takes one.
QString CreateStatement(TableKind kind, bool server, bool ifMissing = false) {
    QStringList columns;
    if (server) {
        // This must come first and be a bigint: ActualFields recognises a server table by exactly
        // that. Numbering rows as they arrive, it also gives readers an order to sort and page by.
        columns << Quoted(QString::fromUtf16(kServerRowColumn)) +
                       u" bigint GENERATED ALWAYS AS IDENTITY PRIMARY KEY"_s;
    }
    for (const FieldDef& f : TableFields(kind)) {
        // The sizes in the field list do not reach the SQL. A longer value would be accepted by
        // the table, so the length rule rests on the CutToSize calls made before binding.
        columns << Quoted(f.name) + (f.integer ? u" INTEGER"_s : u" TEXT"_s);
    }
    if (TakesAttempt(kind)) {
        columns << Quoted(QString::fromUtf16(kAttemptColumn)) + u" INTEGER"_s;
    }
    return u"CREATE TABLE "_s + (ifMissing ? u"IF NOT EXISTS "_s : QString()) +
           Quoted(TableName(kind)) + u" ("_s + columns.join(u", "_s) + u')';
}

// A row is appended with a journal beside the file: a change that is rolled back proves SQLite
// may make one there, so a table in a folder the user cannot write is refused before any answer.
// The change is to the file's header (its user version, set to what it is), so no trigger runs.
void ProveAppend(const TableConnection& connection, TableKind kind) {
    QSqlQuery query(connection.database());
    const QString folder = QFileInfo(connection.location()).absolutePath();
    // Ends the transaction, then throws. Fail does not return, so the code after a call to refuse
    // runs only when the check passed.
    const auto refuse = [&](const QSqlError& error) {
        Rollback(connection);
        Fail(kOpenFailed, connection, kind,
             u"в папку "_s + folder + u" нельзя добавить строку (не создается журнал): "_s +
                 ErrorReason(error),
             FaultKind(error));
    };
    if (!query.exec(u"BEGIN IMMEDIATE"_s)) {
        refuse(query.lastError());
    }
    // The present value is read first because the write below has to put back the same number.
    if (!query.exec(u"PRAGMA user_version"_s) || !query.next()) {
        refuse(query.lastError());
    }
    const qint64 version = query.value(0).toLongLong();
    // The read must be over before the header is written and the transaction is rolled back on the
    // same connection.
    query.finish();
    if (!query.exec(u"PRAGMA user_version = "_s + QString::number(version))) {
        refuse(query.lastError());
    }
    Rollback(connection);
}

// The first seven values of an AnswerLog or ResultTable row. The order and the sizes 20, 15, 20, 8
// and 3 repeat those in TableFields and must be changed together with them.
QVariantList StudentValues(const QDate& date, const QTime& time, const RegistrationRecord& s) {
    return {date.toString(u"yyyy-MM-dd"_s),
            time.toString(u"HH:mm:ss"_s),
            CutToSize(s.Family, 20),
            CutToSize(s.Name, 15),
            CutToSize(s.FN, 20),
            CutToSize(s.Group, 8),
            CutToSize(s.NZ, 3)};
}

// Calls each with the values of every row, oldest first.
template <typename Each>
void ForEachRow(const TableConnection& connection, TableKind kind, const QString& what, Each each,
                bool withAttempt = false) {
    QSqlQuery query(connection.database());
    // Must be set before the statement runs. It spares the driver from keeping rows already
    // passed, which matters for a long table.
    query.setForwardOnly(true);
    Exec(query,
         u"SELECT "_s + ColumnList(kind, withAttempt) + u" FROM "_s + Quoted(TableName(kind)) +
             u" ORDER BY "_s + connection.orderColumn(),
         what, connection, kind);
    // Must agree with the number of names in ColumnList for the same arguments, or values would be
    // lost or read past the last column.
    const int columns = static_cast<int>(TableFields(kind).size()) + (withAttempt ? 1 : 0);
    while (query.next()) {
        QVariantList values;
        for (int i = 0; i < columns; ++i) {
            values << query.value(i);
        }
        each(values);
    }
    // next() returns false both at the end and on a failure. Without this test a read cut short
    // would pass for the whole table.
    if (query.lastError().isValid()) {
        Fail(what, connection, kind, query.lastError());
    }
}

QVariantList AnswerValues(const AnswerRow& row) {
    QVariantList values = StudentValues(row.date, row.time, row.student);
    // Follows the seven student values in the field order Nquest, N_qu, N_ans, res; the last is
    // stored as a word and not as a number.
    values << row.nquest << row.nqu << row.nans << (row.right ? u"Пр."_s : u"Непр."_s);
    return values;
}

QVariantList ResultValues(const ResultRow& row) {
    QVariantList values = StudentValues(row.date, row.time, row.student);
    values << row.right << row.wrong << row.grade;
    return values;
}

// A row's values as one comparable text: the type of each value and the value itself.
QString RowKey(const QVariantList& values, int count) {
    QStringList parts;
    for (int i = 0; i < count && i < values.size(); ++i) {
        // The prefix keeps NULL apart from text: NULL gives "n", an empty text "v" and the text n
        // gives "vn". An integer 5 and a text 5 both give "v5", so rows from a file and a server
        // can still compare equal.
        parts << (values[i].isNull() ? u"n"_s : u"v"_s + values[i].toString());
    }
    // A zero character between the parts keeps "ab", "c" apart from "a", "bc".
    return parts.join(QChar(0));
}

void CheckServerTable(const TableConnection& connection, TableKind kind);

} // namespace

// These follow what the steps do. Answers are inserted and not read back, results are also read
// for the statistics, and Attempts needs UPDATE because EndAttemptOn changes the state of a row.
// That right also allows the table lock taken in BeginAttemptOn.
QString StudentRights(TableKind kind) {
    switch (kind) {
    case TableKind::AnswerLog:
        return u"INSERT"_s;
    case TableKind::ResultTable:
    case TableKind::LessonJournal: // the recorder counts the student's checks of the day
        return u"INSERT, SELECT"_s;
    case TableKind::Attempts:
        break;
    }
    return u"INSERT, SELECT, UPDATE"_s;
}

// The one description of each table's layout: creating, checking, inserting, reading and exporting
// all use it. Changing a name, a type or the order makes MatchFields refuse tables made with the
// old layout. The lists are built once and live to the end of the program, so the returned
// reference stays valid.
const std::vector<FieldDef>& TableFields(TableKind kind) {
    static const std::vector<FieldDef> answers{
        {u"Date_"_s, false, 0}, {u"Time_"_s, false, 0}, {u"Family"_s, false, 20},
        {u"Name"_s, false, 15}, {u"FN"_s, false, 20},   {u"Group"_s, false, 8},
        {u"NZ"_s, false, 3},    {u"Nquest"_s, true, 0}, {u"N_qu"_s, true, 0},
        {u"N_ans"_s, true, 0},  {u"res"_s, false, 7}};
    static const std::vector<FieldDef> results{{u"Date_"_s, false, 0},   {u"Time_"_s, false, 0},
                                               {u"Family"_s, false, 20}, {u"Name"_s, false, 15},
                                               {u"FN"_s, false, 20},     {u"Group"_s, false, 8},
                                               {u"NZ"_s, false, 3},      {u"t_ansv"_s, true, 0},
                                               {u"f_ansv"_s, true, 0},   {u"res"_s, true, 0}};
    static const std::vector<FieldDef> attempts{
        {u"Attempt"_s, true, 0},   {u"Family"_s, false, 20},   {u"Name"_s, false, 15},
        {u"FN"_s, false, 20},      {u"Group"_s, false, 8},     {u"NZ"_s, false, 3},
        {u"Account"_s, false, 32}, {u"Computer"_s, false, 64}, {u"Start_"_s, false, 0},
        {u"End_"_s, false, 0},     {u"State"_s, false, 9}};
    static const std::vector<FieldDef> journal = [] {
        std::vector<FieldDef> fields{{u"Date_"_s, false, 0},
                                     {u"Time_"_s, false, 0},
                                     {u"Student"_s, false, kJournalStudentSize},
                                     {u"Lesson"_s, true, 0},
                                     {u"Variant"_s, true, 0}};
        // The problems lie in pairs, Answers1, Verdict1, Answers2, Verdict2 and so on.
        // AppendJournal binds its values in the same pattern.
        for (int problem = 1; problem <= kJournalProblems; ++problem) {
            fields.push_back({u"Answers"_s + QString::number(problem), false, kJournalAnswersSize});
            fields.push_back({u"Verdict"_s + QString::number(problem), false, 20});
        }
        fields.push_back({u"RightCount"_s, true, 0});
        fields.push_back({u"Computer"_s, false, 64});
        fields.push_back({u"Account"_s, false, 32});
        fields.push_back({u"DayAttempt"_s, true, 0});
        return fields;
    }();
    switch (kind) {
    case TableKind::AnswerLog:
        return answers;
    case TableKind::ResultTable:
        return results;
    case TableKind::Attempts:
        break;
    case TableKind::LessonJournal:
        return journal;
    }
    return attempts;
}

// These words are what the table stores. The SQL in BeginAttemptOn and EndAttemptOn spells out
// 'refused' and 'running' itself, so a changed word must be changed there too and would not match
// rows already written.
QString AttemptStateName(AttemptState state) {
    switch (state) {
    case AttemptState::Running:
        return u"running"_s;
    case AttemptState::Finished:
        return u"finished"_s;
    case AttemptState::Abandoned:
        return u"abandoned"_s;
    case AttemptState::Refused:
        break;
    }
    return u"refused"_s;
}

// Counts characters and not UTF-16 units. A letter, an emoji and a letter cut to 2 keep three
// units: one for the letter, two for the emoji. A pair is therefore not split, and half a pair
// standing alone counts as one. Text within the size comes back whole, and a size of 0 or less
// gives an empty text.
QString CutToSize(const QString& text, int size) {
    qsizetype end = 0;
    for (int kept = 0; kept < size && end < text.size(); ++kept) {
        end +=
            (text[end].isHighSurrogate() && end + 1 < text.size() && text[end + 1].isLowSurrogate())
                ? 2
                : 1;
    }
    return text.left(end);
}

void CreateTableFile(TableKind kind, const QString& location, const QString& studentRole) {
    const bool server = IsServerLocation(location);
    // Tested before anything is opened, so a refused command leaves no new file behind.
    if (!server && !studentRole.isEmpty()) {
        throw common::AppError(common::AppError::Kind::User,
                               kCreateFailed.arg(PlaceOf(location, kind),
                                                 u"роль задается только таблице на сервере; права "
                                                 u"на файл — это права на файл и его папку"_s));
    }
    // Attempts alone joins the AnswerLog where it is; a new AnswerLog brings its Attempts.
    const bool alone = kind == TableKind::Attempts;
    // The order matters for messages and locks alike: the AnswerLog is made first, then the
    // Attempts beside it.
    std::vector<TableKind> kinds{kind};
    if (kind == TableKind::AnswerLog) {
        kinds.push_back(TableKind::Attempts);
    }
    // Attempts goes into a place that must exist already, so it is opened for writing and not as
    // something new.
    const TableConnection connection(
        location, alone ? TableConnection::Mode::ReadWrite : TableConnection::Mode::CreateNew,
        kCreateFailed, kind);
    QSqlQuery query(connection.database());
    // A new file holds no tables yet and knows no roles, so the checks below do not concern it.
    if (!server && !alone) {
        for (TableKind each : kinds) {
            Exec(query, CreateStatement(each, false), kCreateFailed, connection, each);
        }
        return;
    }
    // From here on the checks, the tables and the rights share one transaction. PostgreSQL undoes
    // CREATE TABLE and GRANT on a rollback, so a failure at the second table also takes back the
    // first.
    Begin(connection, kCreateFailed, kind);
    // What the command asks for does not fit the place.
    const auto refuse = [&](const QString& reason) {
        Rollback(connection);
        Fail(kCreateFailed, connection, kind, reason, Fault::User);
    };
    // Two things are asked for Attempts alone: the AnswerLog must be there and the Attempts must
    // not. A present table with wrong fields also counts as present, since only an empty field
    // list means it is missing.
    if (alone) {
        if (ActualFields(connection, TableKind::AnswerLog, kCreateFailed).empty()) {
            refuse(Container(connection) + u" нет таблицы AnswerLog: таблица Attempts ведется "
                                           u"рядом с ней"_s);
        }
        if (!ActualFields(connection, TableKind::Attempts, kCreateFailed).empty()) {
            refuse(u"таблица уже есть"_s);
        }
    } else if (ServerTableExists(connection, kind, kCreateFailed)) {
        refuse(u"таблица уже есть"_s);
    }
    // The role is looked up before a table is made, to give a plain message instead of the
    // server's error from GRANT.
    if (!studentRole.isEmpty() &&
        BoundRowsOrRollback(connection, u"SELECT 1 FROM pg_roles WHERE rolname = ?"_s,
                            {studentRole}, kCreateFailed, kind)
            .empty()) {
        refuse(u"нет роли «"_s + studentRole + u"»"_s);
    }
    for (TableKind each : kinds) {
        if (server && each == TableKind::Attempts && !alone &&
            ServerTableExists(connection, each, kCreateFailed)) {
            // This skips the GRANT below as well, so the rights on the kept table also stay as
            // they are.
            continue; // an Attempts table kept from an earlier AnswerLog stays as it is
        }
        if (!query.exec(CreateStatement(each, server))) {
            RollbackAndFail(query, kCreateFailed, connection, each);
        }
        // Names cannot be bound as values in a GRANT, so the role is put in as a quoted
        // identifier. StudentRights picks the rights for each table separately.
        if (!studentRole.isEmpty() &&
            !query.exec(u"GRANT "_s + StudentRights(each) + u" ON "_s + Quoted(TableName(each)) +
                        u" TO "_s + Quoted(studentRole))) {
            RollbackAndFail(query, kCreateFailed, connection, each);
        }
    }
    Commit(connection, kCreateFailed, kind);
}

namespace {
void CheckTableOn(const TableConnection& connection, TableKind kind);
}

// Opened for writing although it is a check, because the check goes as far as a trial write that
// is taken back.
void CheckTableFile(TableKind kind, const QString& location) {
    const TableConnection connection(location, TableConnection::Mode::ReadWrite, kOpenFailed, kind);
    CheckTableOn(connection, kind);
}

namespace {

void CheckTableOn(const TableConnection& connection, TableKind kind) {
    const QString& location = connection.location();
    {
        // The deadline ends with this block; CheckServerTable starts one of its own for the rest.
        const TableConnection::StepDeadline deadline(connection);
        RequireFields(connection, kind, kOpenFailed);
        // The attempts beside the AnswerLog: a file made before them gets them at the first start;
        // a server's must be made by its administrator (courseadmin tables create attempts).
        if (kind == TableKind::AnswerLog &&
            (connection.isServer() ||
             !ActualFields(connection, TableKind::Attempts, kOpenFailed).empty())) {
            // On a server this also fails when Attempts is missing. For a file it is reached only
            // when the table exists, so there it can fail only over the fields.
            RequireFields(connection, TableKind::Attempts, kOpenFailed);
        }
    }
    if (!connection.isServer()) {
        // Tells of a read-only file in plain words before ProveAppend tries the folder, where the
        // journal has to be made.
        if (!QFileInfo(location).isWritable()) {
            Fail(kOpenFailed, connection, kind, u"файл закрыт для записи"_s, Fault::System);
        }
        ProveAppend(connection, kind);
        return;
    }
    CheckServerTable(connection, kind);
}

// The start's check of a server table: the rights first, for a plain message; then a row of
// empty fields inserted and taken back, which also meets what the rights do not show (a server
// that only reads, a full disk).
void CheckServerTable(const TableConnection& connection, TableKind kind) {
    const TableConnection::StepDeadline deadline(connection);
    // The name is bound twice because the marks are matched by position. The answer is for the
    // role the connection is logged in with.
    const auto rights = BoundRows(connection,
                                  u"SELECT has_table_privilege(to_regclass(?), 'INSERT'), "
                                  u"has_table_privilege(to_regclass(?), 'SELECT')"_s,
                                  {RegclassText(kind), RegclassText(kind)}, kOpenFailed, kind);
    if (rights.empty() || !rights.front().value(0).toBool()) {
        Fail(kOpenFailed, connection, kind, u"нет права добавлять строки (INSERT)"_s,
             Fault::System);
    }
    // Asked of the results alone: StudentRights gives a student no SELECT on the AnswerLog, so
    // demanding it there would refuse a correctly set up table.
    if (kind == TableKind::ResultTable && !rights.front().value(1).toBool()) {
        Fail(kOpenFailed, connection, kind, u"нет права читать строки (SELECT)"_s, Fault::System);
    }
    Begin(connection, kOpenFailed, kind);
    QVariantList empty;
    // The attempt is left out, so the same insert suits tables with and without that column.
    for (std::size_t i = 0; i < TableFields(kind).size(); ++i) {
        empty << QVariant();
    }
    // PostgreSQL does not give back an identity number on a rollback, so each such check leaves a
    // gap in the row keys. Readers must not count on dense keys; ReadResultRange has a path for
    // that.
    BoundRowsOrRollback(connection, InsertStatement(kind), empty, kOpenFailed, kind);
    Rollback(connection);
}

} // namespace

// Finds the files SQLite keeps beside a database, whose names are the table's own plus a suffix.
// For results.db, results.db-wal is reported, while results.db-backup fits the pattern but is left
// out. A server location has no such files and gives an empty list.
QStringList LeftoverFilesOf(const QString& location) {
    if (IsServerLocation(location)) {
        return {};
    }
    const QFileInfo table(location);
    const QString name = table.fileName();
    QStringList found;
    const QStringList entries = table.dir().entryList(
        {name + u"-*"_s}, QDir::Files | QDir::System | QDir::Hidden | QDir::NoDotAndDotDot,
        QDir::Name);
    for (const QString& entry : entries) {
        const QString suffix = entry.mid(name.size());
        // The first three are exact names of SQLite's journal, write-ahead log and shared memory.
        // The last is a prefix, because a journal spanning several databases has more characters
        // after it.
        if (suffix == u"-journal"_s || suffix == u"-wal"_s || suffix == u"-shm"_s ||
            suffix.startsWith(u"-mj"_s)) {
            found << table.dir().filePath(entry);
        }
    }
    return found;
}

void AppendAnswer(const QString& location, const AnswerRow& row) {
    AppendRow(TableKind::AnswerLog, location, AnswerValues(row), row.attempt);
}

void AppendResult(const QString& location, const ResultRow& row) {
    AppendRow(TableKind::ResultTable, location, ResultValues(row), row.attempt);
}

namespace {

// Fixed width from the year down to the second, so the first ten characters are the day.
// LimitRefusal relies on that when it counts a day's attempts by prefix.
const QString kMoment = u"yyyy-MM-dd HH:mm:ss"_s;

// Empty text, never NULL: the attempts of a student are found by equal keys, and NULL equals
// nothing.
QString NotNull(const QString& text) {
    return text.isNull() ? u""_s : text;
}

// Why the limits refuse a start at start, given the student's earlier attempts (start and end
// texts of those not refused); empty when they allow it.
QString LimitRefusal(const std::vector<std::pair<QString, QString>>& earlier,
                     const QDateTime& start, const AttemptLimits& limits) {
    // Limits of 0 or less are switched off; with both off the history is not looked at.
    if (limits.maxAttempts <= 0 && limits.pauseMinutes <= 0) {
        return {};
    }
    const QString today = start.toString(u"yyyy-MM-dd"_s);
    qint32 todays = 0;
    // The moments are kMoment texts, whose order is their time's: only the latest that reads as a
    // time is parsed (a time parse costs tens of microseconds, and a student's history grows).
    QStringList moments;
    for (const auto& [begun, ended] : earlier) {
        // The start decides the day: an attempt begun at 23:50 and ended at 00:20 counts for the
        // day it began.
        if (begun.startsWith(today)) {
            ++todays;
        }
        // An attempt with no end yet is represented by its start, so the pause is measured from
        // there.
        moments << (ended.isEmpty() ? begun : ended);
    }
    std::sort(moments.begin(), moments.end(), std::greater<>());
    QDateTime last;
    // Newest first, so the loop stops at the first readable moment. If none can be read, last
    // stays invalid and the pause is not applied.
    for (const QString& moment : moments) {
        last = QDateTime::fromString(moment, kMoment);
        if (last.isValid()) {
            break;
        }
    }
    // With a limit of 3, two attempts today allow another start and three refuse it.
    if (limits.maxAttempts > 0 && todays >= limits.maxAttempts) {
        return u"Тест не начат: попыток в день можно сделать не больше, чем %1 (MaxAttempts), а "
               u"сегодня их уже %2."_s.arg(limits.maxAttempts)
                   .arg(todays);
    }
    if (limits.pauseMinutes > 0 && last.isValid()) {
        // With an end at 10:00:00 and a pause of 30 minutes, a start at 10:29:59 is refused and
        // one at 10:30:00 goes through. The minutes are widened before the multiplication so that
        // it cannot overflow 32 bits.
        const QDateTime allowed = last.addSecs(qint64{limits.pauseMinutes} * 60);
        if (start < allowed) {
            // The day is shown only when the wait runs past midnight into another date.
            const QString when = allowed.date() == start.date()
                                     ? allowed.toString(u"HH:mm"_s)
                                     : allowed.toString(u"dd.MM.yyyy HH:mm"_s);
            return u"Тест не начат: между попытками должно пройти не меньше %1 мин (AttemptPause); "
                   u"следующую попытку можно начать в %2."_s.arg(limits.pauseMinutes)
                       .arg(when);
        }
    }
    return {};
}

} // namespace

namespace {

// Judges a start and records it in one transaction. The student's earlier attempts are read, the
// limits applied, a number drawn and a row inserted whether the start is allowed or refused. The
// caller gets the number and the refusal text, which is empty when the test may begin.
BegunAttempt BeginAttemptOn(const TableConnection& connection, const AttemptStart& start,
                            const AttemptLimits& limits, const QString& refusedBecause) {
    constexpr TableKind kind = TableKind::Attempts;
    const TableConnection::StepDeadline deadline(connection);
    Begin(connection, kWriteFailed, kind);
    QSqlQuery query(connection.database());
    // Either way no other start comes between the reads below and the insert. A file holds its
    // write lock since BEGIN IMMEDIATE; the server's lock mode conflicts with itself but lets
    // plain reads pass.
    if (connection.isServer()) {
        // Two starts of one student at once: the second waits here for the first one's row.
        if (!query.exec(u"LOCK TABLE \"Attempts\" IN SHARE ROW EXCLUSIVE MODE"_s)) {
            RollbackAndFail(query, kWriteFailed, connection, kind);
        }
    } else if (!query.exec(CreateStatement(kind, false, true))) {
        // Reached when the Attempts table of a file could not be made. The statement says IF NOT
        // EXISTS, so a table already there is no error.
        RollbackAndFail(query, kWriteFailed, connection, kind);
    }
    const auto fields = ActualFields(connection, kind, kWriteFailed);
    if (fields.empty() || !HasFields(fields, kind)) {
        Rollback(connection);
        Fail(kWriteFailed, connection, kind,
             fields.empty() ? Container(connection) + u" нет таблицы Attempts"_s
                            : u"поля таблицы Attempts не те"_s,
             Fault::System);
    }
    // Cut exactly as they are stored. A family name of 25 characters is kept as 20, and searching
    // with the full name would find none of that student's attempts.
    const QVariantList keys{
        NotNull(CutToSize(start.student.Family, 20)), NotNull(CutToSize(start.student.Name, 15)),
        NotNull(CutToSize(start.student.FN, 20)), NotNull(CutToSize(start.student.Group, 8)),
        NotNull(CutToSize(start.student.NZ, 3))};
    std::vector<std::pair<QString, QString>> earlier;
    // Refused starts are left out, so a student who tries too early does not use up an attempt or
    // lengthen the pause.
    for (const QVariantList& row : BoundRowsOrRollback(
             connection,
             u"SELECT \"Start_\", \"End_\" FROM \"Attempts\" WHERE \"Family\" = ? AND "
             u"\"Name\" = ? AND \"FN\" = ? AND \"Group\" = ? AND \"NZ\" = ? AND "
             u"\"State\" <> 'refused'"_s,
             keys, kWriteFailed, kind)) {
        earlier.emplace_back(row.value(0).toString(), row.value(1).toString());
    }
    BegunAttempt begun;
    // A reason handed in by the caller goes before the limits, and the start is then recorded as
    // refused with that text.
    begun.refusal =
        refusedBecause.isEmpty() ? LimitRefusal(earlier, start.start, limits) : refusedBecause;
    // An empty table gives 0 + 1, so the first attempt is number 1; after 41 comes 42. The lock
    // above keeps two starts from reading the same maximum.
    if (!query.exec(u"SELECT COALESCE(MAX(\"Attempt\"), 0) + 1 FROM \"Attempts\""_s) ||
        !query.next()) {
        RollbackAndFail(query, kWriteFailed, connection, kind);
    }
    begun.id = query.value(0).toLongLong();
    const QString moment = start.start.toString(kMoment);
    QVariantList values{begun.id};
    values << keys;
    // A refused attempt is closed at once, with its end equal to its start. A running one gets an
    // empty end, which EndAttemptOn fills in later.
    values << NotNull(CutToSize(start.account, 32)) << NotNull(CutToSize(start.computer, 64))
           << moment << (begun.refusal.isEmpty() ? u""_s : moment)
           << AttemptStateName(begun.refusal.isEmpty() ? AttemptState::Running
                                                       : AttemptState::Refused);
    BoundRowsOrRollback(connection, InsertStatement(kind), values, kWriteFailed, kind);
    Commit(connection, kWriteFailed, kind);
    return begun;
}

void EndAttemptOn(const TableConnection& connection, qint64 attempt, AttemptState state,
                  const QDateTime& end) {
    constexpr TableKind kind = TableKind::Attempts;
    const TableConnection::StepDeadline deadline(connection);
    Begin(connection, kWriteFailed, kind);
    // The condition on the state makes the ending happen once: an attempt already finished,
    // abandoned or refused keeps its state and end time. When no row fits, nothing is changed and
    // no error is raised.
    BoundRowsOrRollback(connection,
                        u"UPDATE \"Attempts\" SET \"State\" = ?, \"End_\" = ? WHERE "
                        u"\"Attempt\" = ? AND \"State\" = 'running'"_s,
                        {AttemptStateName(state), end.toString(kMoment), attempt}, kWriteFailed,
                        kind);
    Commit(connection, kWriteFailed, kind);
}

} // namespace

// Takes the location of the answers, because the Attempts table lives in the same file or database
// as the AnswerLog.
BegunAttempt BeginAttempt(const QString& answersLocation, const AttemptStart& start,
                          const AttemptLimits& limits, const QString& refusedBecause) {
    const TableConnection connection(answersLocation, TableConnection::Mode::ReadWrite,
                                     kWriteFailed, TableKind::Attempts);
    return BeginAttemptOn(connection, start, limits, refusedBecause);
}

void EndAttempt(const QString& answersLocation, qint64 attempt, AttemptState state,
                const QDateTime& end) {
    const TableConnection connection(answersLocation, TableConnection::Mode::ReadWrite,
                                     kWriteFailed, TableKind::Attempts);
    EndAttemptOn(connection, attempt, state, end);
}

qint32 AppendJournal(const QString& location, const JournalRow& row) {
    constexpr TableKind kind = TableKind::LessonJournal;
    const TableConnection connection(location, TableConnection::Mode::ReadWrite, kWriteFailed,
                                     kind);
    const TableConnection::StepDeadline deadline(connection);
    Begin(connection, kWriteFailed, kind);
    QSqlQuery query(connection.database());
    // Two checks of one student at once: the second waits here for the first one's row, so each
    // gets its own number of the day. The lock is the transaction's and needs no right on the
    // table beyond INSERT and SELECT (a file's transaction holds the write lock already).
    if (connection.isServer() &&
        !query.exec(u"SELECT pg_advisory_xact_lock(7318049155602841025)"_s)) {
        RollbackAndFail(query, kWriteFailed, connection, kind);
    }
    std::vector<std::pair<QString, QString>> fields;
    // As in AppendRowOn, the transaction must be ended by hand when reading the columns throws.
    try {
        fields = ActualFields(connection, kind, kWriteFailed);
    } catch (const common::AppError&) {
        Rollback(connection);
        throw;
    }
    if (fields.empty() || !HasFields(fields, kind)) {
        Rollback(connection);
        Fail(kWriteFailed, connection, kind,
             fields.empty() ? Container(connection) + u" нет таблицы LessonJournal"_s
                            : u"поля таблицы LessonJournal не те"_s,
             Fault::System);
    }
    const QString date = row.date.toString(u"yyyy-MM-dd"_s);
    // Cut before the count as well as before the insert, so that the count finds the rows stored
    // under the shortened text.
    const QString student = NotNull(CutToSize(row.student, kJournalStudentSize));
    const auto earlier = BoundRowsOrRollback(
        connection,
        u"SELECT COUNT(*) FROM \"LessonJournal\" WHERE \"Student\" = ? AND \"Lesson\" = ? "
        u"AND \"Date_\" = ?"_s,
        {student, row.lesson, date}, kWriteFailed, kind);
    // Counts the rows of the same student, lesson and date: two earlier ones make this the third.
    // The numbering starts again at 1 on another day.
    const qint32 dayAttempt = (earlier.empty() ? 0 : earlier.front().value(0).toInt()) + 1;
    QVariantList values{date, row.time.toString(u"HH:mm:ss"_s), student, row.lesson, row.variant};
    // Runs over the full number of problems and not over the answers given, because the insert
    // needs a value for each column. Problems without an answer get two empty texts.
    for (int problem = 0; problem < kJournalProblems; ++problem) {
        // The number of answers decides for both lists, so a row must bring at least as many
        // verdicts as answers.
        const bool has = problem < static_cast<int>(row.answers.size());
        values << NotNull(has ? CutToSize(row.answers[static_cast<std::size_t>(problem)],
                                          kJournalAnswersSize)
                              : QString())
               << NotNull(has ? row.verdicts[static_cast<std::size_t>(problem)] : QString());
    }
    values << row.rightCount << NotNull(CutToSize(row.computer, 64))
           << NotNull(CutToSize(row.account, 32)) << dayAttempt;
    BoundRowsOrRollback(connection, InsertStatement(kind), values, kWriteFailed, kind);
    Commit(connection, kWriteFailed, kind);
    return dayAttempt;
}

TableKind DetectTableKind(const QString& location) {
    const TableConnection connection(location, TableConnection::Mode::ReadOnly, kOpenFailed);
    // Attempts is not among the candidates, so a caller who means that table has to name it. A
    // table counts only when its fields fit; one with the right name and other columns is passed
    // over.
    std::vector<TableKind> found;
    for (TableKind kind : {TableKind::AnswerLog, TableKind::ResultTable}) {
        if (HasFields(ActualFields(connection, kind, kOpenFailed), kind)) {
            found.push_back(kind);
        }
    }
    // The lessons' journal is taken only where the test's tables are not: beside them it must be
    // named (lessons).
    if (found.empty() && HasFields(ActualFields(connection, TableKind::LessonJournal, kOpenFailed),
                                   TableKind::LessonJournal)) {
        return TableKind::LessonJournal;
    }
    // With neither or both present the code goes on to the error below: neither is a System fault,
    // both is a User fault.
    if (found.size() == 1) {
        return found.front();
    }
    // Both: the command must name one.
    Fail(kOpenFailed, connection, std::nullopt,
         found.empty() ? Container(connection) + u" нет таблицы AnswerLog или ResultTable"_s
                       : u"в базе есть обе таблицы, AnswerLog и ResultTable: укажите, "
                         u"какую (answers или results)"_s,
         found.empty() ? Fault::System : Fault::User);
}

// The value he said "no", twice becomes "he said ""no"", twice". Text without a comma, quote or
// line break is returned unchanged.
QString CsvField(const QString& value) {
    if (!value.contains(u',') && !value.contains(u'"') && !value.contains(u'\n') &&
        !value.contains(u'\r')) {
        return value;
    }
    QString quoted = value;
    quoted.replace(u"\""_s, u"\"\""_s);
    return u'"' + quoted + u'"';
}

// Gives the kind's own fields without the attempt, even when the table has that column. The
// overload with a callback passes the attempt on as the last value. Here the whole table is held
// in memory.
std::vector<QVariantList> ReadRows(TableKind kind, const QString& location) {
    const TableConnection connection(location, TableConnection::Mode::ReadOnly, kOpenFailed, kind);
    RequireFields(connection, kind, kOpenFailed);
    std::vector<QVariantList> rows;
    ForEachRow(connection, kind, kOpenFailed,
               [&](const QVariantList& values) { rows.push_back(values); });
    return rows;
}

namespace {

// One CSV field's bytes appended as CsvField would write them: quoted only when it holds a comma,
// a quote or a line break (all ASCII, so the UTF-8 bytes decide as the characters would).
void AppendCsvField(std::string& line, std::string_view bytes) {
    if (bytes.find_first_of(",\"\n\r") == std::string_view::npos) {
        line.append(bytes);
        return;
    }
    line.push_back('"');
    for (const char c : bytes) {
        // The quote is written twice, once here and once below with the other characters.
        if (c == '"') {
            line.push_back('"');
        }
        line.push_back(c);
    }
    line.push_back('"');
}

// Rows are gathered in this many bytes before they go to the stream.
constexpr std::size_t kExportChunk = 1 << 16;

// The file's rows straight from SQLite's own statement: the bytes it stores are UTF-8 already, so
// nothing is converted per value. False when the connection's driver does not hand out its handle.
bool ExportFileRows(const TableConnection& connection, TableKind kind, bool withAttempt,
                    std::ostream& out) {
    const QVariant handle = connection.database().driver()->handle();
    // The type name must be tested before the cast: the handle is an untyped value, and taking
    // another driver's handle for sqlite3* would be undefined behaviour.
    if (!handle.isValid() || qstrcmp(handle.typeName(), "sqlite3*") != 0) {
        return false;
    }
    // The variant holds the pointer itself, hence the pointer to a pointer. The database still
    // belongs to the connection and must not be closed here.
    sqlite3* const db = *static_cast<sqlite3* const*>(handle.constData());
    if (db == nullptr) {
        return false;
    }
    const QByteArray sql = (u"SELECT "_s + ColumnList(kind, withAttempt) + u" FROM "_s +
                            Quoted(TableName(kind)) + u" ORDER BY "_s + connection.orderColumn())
                               .toUtf8();
    sqlite3_stmt* statement = nullptr;
    // The message and the code are read before sqlite3_finalize, which may change them. The
    // statement is still null when preparing failed, and finalizing null does nothing.
    const auto fail = [&] {
        const QString reason = QString::fromUtf8(sqlite3_errmsg(db));
        // The low byte is the primary code: an extended 517 (busy because of a snapshot) gives 5,
        // which is SQLITE_BUSY, and so counts as worth retrying.
        const int primary = sqlite3_errcode(db) & 0xff;
        sqlite3_finalize(statement);
        Fail(kOpenFailed, connection, kind, reason,
             primary == SQLITE_BUSY || primary == SQLITE_LOCKED ? Fault::Retryable : Fault::System);
    };
    if (sqlite3_prepare_v2(db, sql.constData(), static_cast<int>(sql.size()), &statement,
                           nullptr) != SQLITE_OK) {
        fail();
    }
    const int columns = sqlite3_column_count(statement);
    std::string chunk;
    // A chunk is written out after a whole row, so it can run past the limit by one row; the extra
    // room covers an ordinary row without a new allocation.
    chunk.reserve(kExportChunk + 4096);
    int step = SQLITE_ROW;
    while ((step = sqlite3_step(statement)) == SQLITE_ROW) {
        for (int i = 0; i < columns; ++i) {
            if (i != 0) {
                chunk.push_back(',');
            }
            switch (sqlite3_column_type(statement, i)) {
            case SQLITE_NULL:
                // NULL leaves nothing between the commas, the same as the path through the driver
                // below.
                break;
            case SQLITE_FLOAT: {
                // The driver's own spelling of a real, so the bytes match the server's export.
                const QByteArray text =
                    QVariant(sqlite3_column_double(statement, i)).toString().toUtf8();
                AppendCsvField(chunk, std::string_view(text.constData(), text.size()));
                break;
            }
            default: {
                // The text must be asked for before its size: fetching it may convert the value,
                // and the size then refers to the converted bytes. The pointer holds until the
                // next step, so the bytes are copied at once.
                const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(statement, i));
                const int size = sqlite3_column_bytes(statement, i);
                AppendCsvField(chunk, std::string_view(text == nullptr ? "" : text,
                                                       static_cast<std::size_t>(size)));
            }
            }
        }
        chunk.append("\r\n");
        if (chunk.size() >= kExportChunk) {
            out.write(chunk.data(), static_cast<std::streamsize>(chunk.size()));
            chunk.clear();
        }
    }
    // The loop ends on anything but a row. Only SQLITE_DONE means that the table was read to its
    // end.
    if (step != SQLITE_DONE) {
        fail();
    }
    sqlite3_finalize(statement);
    out.write(chunk.data(), static_cast<std::streamsize>(chunk.size()));
    return true;
}

} // namespace

// Writes a header line and then the rows, oldest first, each line ending in CR LF. Without a given
// kind the table is detected first, over a connection of its own. The attempt becomes a last
// column where the table has one.
void ExportCsv(const QString& location, std::ostream& out, std::optional<TableKind> given) {
    const TableKind kind = given ? *given : DetectTableKind(location);
    const TableConnection connection(location, TableConnection::Mode::ReadOnly, kOpenFailed, kind);
    const bool withAttempt = RequireFields(connection, kind, kOpenFailed);
    std::string header;
    for (const FieldDef& f : TableFields(kind)) {
        if (!header.empty()) {
            header.push_back(',');
        }
        AppendCsvField(header, f.name.toStdString());
    }
    if (withAttempt) {
        header += ',' + QString::fromUtf16(kAttemptColumn).toStdString();
    }
    header.append("\r\n");
    out.write(header.data(), static_cast<std::streamsize>(header.size()));
    // ExportFileRows returns false only before it has written a byte, so falling through to the
    // general path cannot repeat rows.
    if (!connection.isServer() && ExportFileRows(connection, kind, withAttempt, out)) {
        return;
    }
    std::string chunk;
    // The path for servers, and for files whose driver gives no handle. Each value passes through
    // a QVariant, and the commas and quotes come out as in the direct path.
    ForEachRow(
        connection, kind, kOpenFailed,
        [&](const QVariantList& values) {
            bool first = true;
            for (const QVariant& value : values) {
                if (!first) {
                    chunk.push_back(',');
                }
                first = false;
                // A server gives an empty integer as a typed null, which would read "0".
                if (!value.isNull()) {
                    const QByteArray text = value.toString().toUtf8();
                    AppendCsvField(chunk, std::string_view(text.constData(), text.size()));
                }
            }
            chunk.append("\r\n");
            if (chunk.size() >= kExportChunk) {
                out.write(chunk.data(), static_cast<std::streamsize>(chunk.size()));
                chunk.clear();
            }
        },
        withAttempt);
    out.write(chunk.data(), static_cast<std::streamsize>(chunk.size()));
}

// Hands rows over one by one while the query is still open, so the memory used does not grow with
// the table. Where the table has an attempt column, each row is one value longer than TableFields.
void ReadRows(const QString& location, TableKind kind,
              const std::function<void(const QVariantList&)>& row) {
    const TableConnection connection(location, TableConnection::Mode::ReadOnly, kOpenFailed, kind);
    const bool withAttempt = RequireFields(connection, kind, kOpenFailed);
    ForEachRow(connection, kind, kOpenFailed, row, withAttempt);
}

// Copies the rows in their old order and returns how many were added, not counting those skipped
// as already there. All inserts share one transaction, so a failure at a late row leaves the
// target as it was.
int CopyTable(const QString& from, const QString& to, std::optional<TableKind> given, bool append) {
    const TableKind kind = given ? *given : DetectTableKind(from);
    if (append && kind == TableKind::Attempts) {
        throw common::AppError(
            common::AppError::Kind::User,
            kCopyFailed.arg(PlaceOf(to, kind),
                            u"попытки добавлять нельзя: их номера в разных классах совпадают"_s));
    }
    // The rows are gathered first and the source is closed at the end of the block, before the
    // target is opened. The two connections therefore never exist together, at the cost of holding
    // the table in memory.
    std::vector<QVariantList> rows;
    bool sourceAttempt = false;
    {
        const TableConnection source(from, TableConnection::Mode::ReadOnly, kOpenFailed, kind);
        sourceAttempt = RequireFields(source, kind, kOpenFailed);
        ForEachRow(
            source, kind, kOpenFailed, [&](const QVariantList& values) { rows.push_back(values); },
            sourceAttempt);
    }
    const TableConnection target(to, TableConnection::Mode::ReadWrite, kCopyFailed, kind);
    const bool targetAttempt = RequireFields(target, kind, kCopyFailed);
    // A row's attempt goes along where both tables have the column; an older target drops it,
    // an older source leaves it empty. Added to another classroom's rows, the attempt numbers of
    // this one would name that one's attempts: they are left empty.
    const bool withAttempt = sourceAttempt && targetAttempt && !append;
    // Without the attempt, which is why rows that differ in the attempt alone compare as equal
    // below.
    const int fieldCount = static_cast<int>(TableFields(kind).size());
    Begin(target, kCopyFailed, kind);
    QSqlQuery query(target.database());
    if (!append) {
        if (!query.exec(u"SELECT COUNT(*) FROM "_s + Quoted(TableName(kind))) || !query.next()) {
            RollbackAndFail(query, kCopyFailed, target, kind);
        }
        // The count is taken inside the transaction that does the copying, and even one row is
        // enough to refuse.
        if (query.value(0).toLongLong() != 0) {
            Rollback(target);
            Fail(kCopyFailed, target, kind,
                 u"таблица не пуста (строк: "_s + query.value(0).toString() +
                     u"); копировать можно только в пустую таблицу (или добавить: --append)"_s,
                 Fault::User);
        }
        // Ends the read before the inserts and the commit follow on the same connection.
        query.finish();
    }
    // Appending: a row the target already holds (every field but the attempt equal) is not added
    // again, as often as it is there, so copying the same history twice adds nothing the second
    // time. On a server the table is locked against other writers for the comparison.
    QHash<QString, qint64> held;
    if (append) {
        if (target.isServer()) {
            Exec(query, u"LOCK TABLE "_s + Quoted(TableName(kind)) + u" IN EXCLUSIVE MODE"_s,
                 kCopyFailed, target, kind);
        }
        try {
            // Counts how often each row occurs in the target, so that genuine duplicates are told
            // apart from rows copied before.
            ForEachRow(target, kind, kCopyFailed,
                       [&](const QVariantList& values) { ++held[RowKey(values, fieldCount)]; });
        } catch (const common::AppError&) {
            Rollback(target);
            throw;
        }
    }
    const QString insert = InsertStatement(kind, withAttempt);
    int copied = 0;
    for (const QVariantList& values : rows) {
        if (append) {
            // Each match uses up one held copy: if the target has a row twice and the source three
            // times, one is added. An unknown key starts at 0 and goes on to the insert.
            if (qint64& count = held[RowKey(values, fieldCount)]; count > 0) {
                --count;
                continue;
            }
        }
        // Cuts the row to the columns of the statement. A source row of eleven values going into a
        // table without attempts is bound with ten.
        BoundRowsOrRollback(target, insert, values.mid(0, fieldCount + (withAttempt ? 1 : 0)),
                            kCopyFailed, kind);
        ++copied;
    }
    Commit(target, kCopyFailed, kind);
    return copied;
}

// Shared pointers, because both members may hold the same connection when answers and results lie
// in one place.
struct AttemptTables::Held {
    std::shared_ptr<TableConnection> answers;
    std::shared_ptr<TableConnection> results;
};

AttemptTables::AttemptTables(QString answers, QString results)
    : answers_(std::move(answers)), results_(std::move(results)), held_(std::make_unique<Held>()) {}

// Defined here, where Held is complete; a unique_ptr to it cannot be destroyed where it is only
// declared.
AttemptTables::~AttemptTables() = default;

// Runs one step on a kept connection: a broken one is dropped, a missing one is opened or borrowed
// from the other table, and the step is called with it. The step brings its own transaction, so
// nothing stays open between two calls.
template <typename Step>
void AttemptTables::OnServer(TableKind kind, const QString& what, Step step) {
    const bool answers = kind != TableKind::ResultTable; // the attempts live beside the answers
    std::shared_ptr<TableConnection>& mine = answers ? held_->answers : held_->results;
    std::shared_ptr<TableConnection>& other = answers ? held_->results : held_->answers;
    const QString& location = answers ? answers_ : results_;
    if (mine && mine->broken()) {
        mine.reset();
    }
    if (!mine) {
        // When both tables have the same location, one connection serves both, provided the other
        // one still works.
        if (answers_ == results_ && other && !other->broken()) {
            mine = other;
        } else {
            mine = std::make_shared<TableConnection>(location, TableConnection::Mode::ReadWrite,
                                                     what, kind);
        }
    }
    try {
        step(*mine);
    } catch (const common::AppError&) {
        // A step refused for another reason keeps its connection for the next call. The step is
        // not repeated here: the error goes to the caller, and the following call opens a new
        // connection.
        if (mine->broken()) {
            // A shared connection has to be let go on both sides, or the other table would go on
            // holding the broken one.
            if (other == mine) {
                other.reset();
            }
            mine.reset();
        }
        throw;
    }
}

void AttemptTables::Check() {
    for (const auto& [kind, location] :
         {std::pair{TableKind::AnswerLog, answers_}, std::pair{TableKind::ResultTable, results_}}) {
        // Answers and results are judged separately, so one may be a file while the other is on a
        // server. The connection a server's check opens is kept for the test's later steps.
        if (!IsServerLocation(location)) {
            CheckTableFile(kind, location);
            continue;
        }
        // A structured binding is captured through a copy of its own (clang 14 refuses it).
        const TableKind table = kind;
        OnServer(kind, kOpenFailed,
                 [table](const TableConnection& connection) { CheckTableOn(connection, table); });
    }
}

BegunAttempt AttemptTables::BeginAttempt(const AttemptStart& start, const AttemptLimits& limits,
                                         const QString& refusedBecause) {
    if (!IsServerLocation(answers_)) {
        // The qualification is needed because the member function of the same name hides the free
        // one.
        return knowledgetest::BeginAttempt(answers_, start, limits, refusedBecause);
    }
    // OnServer returns nothing, so the result leaves the step through this variable. If the step
    // throws, it is not returned.
    BegunAttempt begun;
    OnServer(TableKind::Attempts, kWriteFailed, [&](const TableConnection& connection) {
        begun = BeginAttemptOn(connection, start, limits, refusedBecause);
    });
    return begun;
}

void AttemptTables::EndAttempt(qint64 attempt, AttemptState state, const QDateTime& end) {
    if (!IsServerLocation(answers_)) {
        knowledgetest::EndAttempt(answers_, attempt, state, end);
        return;
    }
    // The attempts use the connection of the answers, so a test's start, answers and end go
    // through the same one while it holds.
    OnServer(TableKind::Attempts, kWriteFailed, [&](const TableConnection& connection) {
        EndAttemptOn(connection, attempt, state, end);
    });
}

void AttemptTables::AppendAnswer(const AnswerRow& row) {
    if (!IsServerLocation(answers_)) {
        knowledgetest::AppendAnswer(answers_, row);
        return;
    }
    OnServer(TableKind::AnswerLog, kWriteFailed, [&](const TableConnection& connection) {
        // The values are built inside the step but the row carries its own date and time, so a
        // slow connection does not shift them.
        AppendRowOn(connection, TableKind::AnswerLog, AnswerValues(row), row.attempt);
    });
}

void AttemptTables::AppendResult(const ResultRow& row) {
    if (!IsServerLocation(results_)) {
        knowledgetest::AppendResult(results_, row);
        return;
    }
    // Uses the results' own connection, which is the answers' one when both locations are equal.
    OnServer(TableKind::ResultTable, kWriteFailed, [&](const TableConnection& connection) {
        AppendRowOn(connection, TableKind::ResultTable, ResultValues(row), row.attempt);
    });
}

} // namespace knowledgetest
