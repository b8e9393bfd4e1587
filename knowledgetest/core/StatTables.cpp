#include "knowledgetest/core/StatTables.h"

#include "common/core/AppError.h"
#include "knowledgetest/core/TableConnection.h"

#include <QDir>
#include <QFileInfo>
#include <QHash>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QVariant>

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
    QString inner = name;
    inner.replace(u"\""_s, u"\"\""_s);
    return u'"' + inner + u'"';
}

QString ColumnList(TableKind kind) {
    QStringList names;
    for (const FieldDef& f : TableFields(kind)) {
        names << Quoted(f.name);
    }
    return names.join(u", "_s);
}

[[noreturn]] void Fail(const QString& what, const TableConnection& connection,
                       std::optional<TableKind> kind, const QString& reason) {
    throw common::AppError(what.arg(PlaceOf(connection.location(), kind), reason).toStdString());
}

void Exec(QSqlQuery& query, const QString& sql, const QString& what,
          const TableConnection& connection, std::optional<TableKind> kind) {
    if (!query.exec(sql)) {
        Fail(what, connection, kind, connection.reason(query.lastError()));
    }
}

// The rows of a statement with bound values; fails with what when it fails.
std::vector<QVariantList> BoundRows(const TableConnection& connection, const QString& sql,
                                    const QVariantList& values, const QString& what,
                                    std::optional<TableKind> kind) {
    TableConnection::Rows result = connection.execBound(sql, values);
    if (!result.ok) {
        Fail(what, connection, kind, result.reason);
    }
    return std::move(result.rows);
}

// Begins, commits and rolls back a transaction. A file's transaction takes the write lock at once,
// so that a writer waits for another at its start and never fails halfway.
// On a server the statement timeout is set inside the transaction (SET LOCAL): a setting at
// startup is refused by poolers, and one for the session would stay with a pooled server
// connection that the next client gets.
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
    rollback.exec(u"ROLLBACK"_s);
}

[[noreturn]] void RollbackAndFail(const QString& reason, const QString& what,
                                  const TableConnection& connection, TableKind kind) {
    Rollback(connection);
    Fail(what, connection, kind, reason);
}

[[noreturn]] void RollbackAndFail(QSqlQuery& failed, const QString& what,
                                  const TableConnection& connection, TableKind kind) {
    RollbackAndFail(connection.reason(failed.lastError()), what, connection, kind);
}

void Commit(const TableConnection& connection, const QString& what, TableKind kind) {
    QSqlQuery query(connection.database());
    if (!query.exec(u"COMMIT"_s)) {
        RollbackAndFail(query, what, connection, kind);
    }
}

// The table's name as the server resolves it, for the functions that take a name as text.
QString RegclassText(TableKind kind) {
    return Quoted(TableName(kind));
}

bool ServerTableExists(const TableConnection& connection, TableKind kind, const QString& what) {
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
        for (const QVariantList& row : BoundRows(
                 connection,
                 u"SELECT attname::text, upper(format_type(atttypid, atttypmod)) FROM pg_attribute "
                 u"WHERE attrelid = to_regclass(?) AND attnum > 0 AND NOT attisdropped "
                 u"ORDER BY attnum"_s,
                 {RegclassText(kind)}, what, kind)) {
            fields.emplace_back(row.value(0).toString(), row.value(1).toString());
        }
    } else {
        QSqlQuery query(connection.database());
        Exec(query, u"PRAGMA table_info("_s + Quoted(TableName(kind)) + u')', what, connection,
             kind);
        while (query.next()) {
            fields.emplace_back(query.value(1).toString(), query.value(2).toString().toUpper());
        }
    }
    if (connection.isServer() && !fields.empty()) {
        if (fields.front() != std::pair{QString::fromUtf16(kServerRowColumn), u"BIGINT"_s}) {
            fields.emplace_back(); // never matches: the identity column is missing or elsewhere
        } else {
            fields.erase(fields.begin());
        }
    }
    return fields;
}

bool HasFields(const std::vector<std::pair<QString, QString>>& actual, TableKind kind) {
    const auto& expected = TableFields(kind);
    if (actual.size() != expected.size()) {
        return false;
    }
    for (std::size_t i = 0; i < expected.size(); ++i) {
        const QString type = expected[i].integer ? u"INTEGER"_s : u"TEXT"_s;
        if (actual[i].first != expected[i].name || actual[i].second != type) {
            return false;
        }
    }
    return true;
}

QString Container(const TableConnection& connection) {
    return connection.isServer() ? u"в базе"_s : u"в файле"_s;
}

// Refuses a table that is missing or has other fields.
void RequireFields(const TableConnection& connection, TableKind kind, const QString& what) {
    const auto fields = ActualFields(connection, kind, what);
    if (fields.empty()) {
        Fail(what, connection, kind, Container(connection) + u" нет таблицы "_s + TableName(kind));
    }
    if (!HasFields(fields, kind)) {
        Fail(what, connection, kind, u"поля таблицы "_s + TableName(kind) + u" не те"_s);
    }
}

QString InsertStatement(TableKind kind) {
    QStringList marks;
    for (std::size_t i = 0; i < TableFields(kind).size(); ++i) {
        marks << u"?"_s;
    }
    return u"INSERT INTO "_s + Quoted(TableName(kind)) + u" ("_s + ColumnList(kind) +
           u") VALUES ("_s + marks.join(u", "_s) + u')';
}

// One row in one transaction, under the recorder's deadline for a step.
void AppendRowOn(const TableConnection& connection, TableKind kind, const QVariantList& values) {
    const TableConnection::StepDeadline deadline(connection);
    Begin(connection, kWriteFailed, kind);
    if (const auto insert = connection.execBound(InsertStatement(kind), values); !insert.ok) {
        RollbackAndFail(insert.reason, kWriteFailed, connection, kind);
    }
    Commit(connection, kWriteFailed, kind);
}

void AppendRow(TableKind kind, const QString& location, const QVariantList& values) {
    const TableConnection connection(location, TableConnection::Mode::ReadWrite, kWriteFailed,
                                     kind);
    AppendRowOn(connection, kind, values);
}

// A row is appended with a journal beside the file: a change that is rolled back proves SQLite
// may make one there, so a table in a folder the user cannot write is refused before any answer.
// The change is to the file's header (its user version, set to what it is), so no trigger runs.
void ProveAppend(const TableConnection& connection, TableKind kind) {
    QSqlQuery query(connection.database());
    const QString folder = QFileInfo(connection.location()).absolutePath();
    const auto refuse = [&](const QString& reason) {
        Rollback(connection);
        Fail(kOpenFailed, connection, kind,
             u"в папку "_s + folder + u" нельзя добавить строку (не создается журнал): "_s +
                 reason);
    };
    if (!query.exec(u"BEGIN IMMEDIATE"_s)) {
        refuse(ErrorReason(query.lastError()));
    }
    if (!query.exec(u"PRAGMA user_version"_s) || !query.next()) {
        refuse(ErrorReason(query.lastError()));
    }
    const qint64 version = query.value(0).toLongLong();
    query.finish();
    if (!query.exec(u"PRAGMA user_version = "_s + QString::number(version))) {
        refuse(ErrorReason(query.lastError()));
    }
    Rollback(connection);
}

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
void ForEachRow(const TableConnection& connection, TableKind kind, const QString& what, Each each) {
    QSqlQuery query(connection.database());
    query.setForwardOnly(true);
    Exec(query,
         u"SELECT "_s + ColumnList(kind) + u" FROM "_s + Quoted(TableName(kind)) + u" ORDER BY "_s +
             connection.orderColumn(),
         what, connection, kind);
    const int columns = static_cast<int>(TableFields(kind).size());
    while (query.next()) {
        QVariantList values;
        for (int i = 0; i < columns; ++i) {
            values << query.value(i);
        }
        each(values);
    }
    if (query.lastError().isValid()) {
        Fail(what, connection, kind, connection.reason(query.lastError()));
    }
}

QVariantList AnswerValues(const AnswerRow& row) {
    QVariantList values = StudentValues(row.date, row.time, row.student);
    values << row.nquest << row.nqu << row.nans << (row.right ? u"Пр."_s : u"Непр."_s);
    return values;
}

QVariantList ResultValues(const ResultRow& row) {
    QVariantList values = StudentValues(row.date, row.time, row.student);
    values << row.right << row.wrong << row.grade;
    return values;
}

void CheckServerTable(const TableConnection& connection, TableKind kind);

// A row's values as one comparable text: the type of each value and the value itself.
QString RowKey(const QVariantList& values) {
    QStringList parts;
    for (const QVariant& value : values) {
        parts << (value.isNull() ? u"n"_s : u"v"_s + value.toString());
    }
    return parts.join(QChar(0));
}

} // namespace

QString StudentRights(TableKind kind) {
    return kind == TableKind::AnswerLog ? u"INSERT"_s : u"INSERT, SELECT"_s;
}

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
    return kind == TableKind::AnswerLog ? answers : results;
}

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
    if (!server && !studentRole.isEmpty()) {
        throw common::AppError(
            kCreateFailed
                .arg(PlaceOf(location, kind),
                     u"роль задается только таблице на сервере; права на файл — это права "
                     u"на файл и его папку"_s)
                .toStdString());
    }
    const TableConnection connection(location, TableConnection::Mode::CreateNew, kCreateFailed,
                                     kind);
    QStringList columns;
    if (server) {
        columns << Quoted(QString::fromUtf16(kServerRowColumn)) +
                       u" bigint GENERATED ALWAYS AS IDENTITY PRIMARY KEY"_s;
    }
    for (const FieldDef& f : TableFields(kind)) {
        columns << Quoted(f.name) + (f.integer ? u" INTEGER"_s : u" TEXT"_s);
    }
    const QString create =
        u"CREATE TABLE "_s + Quoted(TableName(kind)) + u" ("_s + columns.join(u", "_s) + u')';
    QSqlQuery query(connection.database());
    if (!server) {
        Exec(query, create, kCreateFailed, connection, kind);
        return;
    }
    Begin(connection, kCreateFailed, kind);
    const auto refuse = [&](const QString& reason) {
        Rollback(connection);
        Fail(kCreateFailed, connection, kind, reason);
    };
    if (ServerTableExists(connection, kind, kCreateFailed)) {
        refuse(u"таблица уже есть"_s);
    }
    if (!studentRole.isEmpty()) {
        const auto role =
            connection.execBound(u"SELECT 1 FROM pg_roles WHERE rolname = ?"_s, {studentRole});
        if (!role.ok) {
            RollbackAndFail(role.reason, kCreateFailed, connection, kind);
        }
        if (role.rows.empty()) {
            refuse(u"нет роли «"_s + studentRole + u"»"_s);
        }
    }
    if (!query.exec(create)) {
        RollbackAndFail(query, kCreateFailed, connection, kind);
    }
    if (!studentRole.isEmpty() &&
        !query.exec(u"GRANT "_s + StudentRights(kind) + u" ON "_s + Quoted(TableName(kind)) +
                    u" TO "_s + Quoted(studentRole))) {
        RollbackAndFail(query, kCreateFailed, connection, kind);
    }
    Commit(connection, kCreateFailed, kind);
}

void CheckTableFile(TableKind kind, const QString& location) {
    const TableConnection connection(location, TableConnection::Mode::ReadWrite, kOpenFailed, kind);
    RequireFields(connection, kind, kOpenFailed);
    if (!connection.isServer()) {
        if (!QFileInfo(location).isWritable()) {
            Fail(kOpenFailed, connection, kind, u"файл закрыт для записи"_s);
        }
        ProveAppend(connection, kind);
        return;
    }
    CheckServerTable(connection, kind);
}

namespace {
void CheckServerTable(const TableConnection& connection, TableKind kind) {
    const TableConnection::StepDeadline deadline(connection);
    // The rights first, for a plain message; then a row of empty fields inserted and taken back,
    // which also meets what the rights do not show (a server that only reads, a full disk).
    const auto rights = BoundRows(connection,
                                  u"SELECT has_table_privilege(to_regclass(?), 'INSERT'), "
                                  u"has_table_privilege(to_regclass(?), 'SELECT')"_s,
                                  {RegclassText(kind), RegclassText(kind)}, kOpenFailed, kind);
    if (rights.empty() || !rights.front().value(0).toBool()) {
        Fail(kOpenFailed, connection, kind, u"нет права добавлять строки (INSERT)"_s);
    }
    if (kind == TableKind::ResultTable && !rights.front().value(1).toBool()) {
        Fail(kOpenFailed, connection, kind, u"нет права читать строки (SELECT)"_s);
    }
    Begin(connection, kOpenFailed, kind);
    QVariantList empty;
    for (std::size_t i = 0; i < TableFields(kind).size(); ++i) {
        empty << QVariant();
    }
    if (const auto insert = connection.execBound(InsertStatement(kind), empty); !insert.ok) {
        RollbackAndFail(insert.reason, kOpenFailed, connection, kind);
    }
    Rollback(connection);
}
} // namespace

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
        if (suffix == u"-journal"_s || suffix == u"-wal"_s || suffix == u"-shm"_s ||
            suffix.startsWith(u"-mj"_s)) {
            found << table.dir().filePath(entry);
        }
    }
    return found;
}

void AppendAnswer(const QString& location, const AnswerRow& row) {
    AppendRow(TableKind::AnswerLog, location, AnswerValues(row));
}

void AppendResult(const QString& location, const ResultRow& row) {
    AppendRow(TableKind::ResultTable, location, ResultValues(row));
}

TableKind DetectTableKind(const QString& location) {
    const TableConnection connection(location, TableConnection::Mode::ReadOnly, kOpenFailed);
    std::vector<TableKind> found;
    for (TableKind kind : {TableKind::AnswerLog, TableKind::ResultTable}) {
        if (HasFields(ActualFields(connection, kind, kOpenFailed), kind)) {
            found.push_back(kind);
        }
    }
    if (found.size() == 1) {
        return found.front();
    }
    Fail(kOpenFailed, connection, std::nullopt,
         found.empty() ? Container(connection) + u" нет таблицы AnswerLog или ResultTable"_s
                       : u"в базе есть обе таблицы, AnswerLog и ResultTable: укажите, "
                         u"какую (answers или results)"_s);
}

QString CsvField(const QString& value) {
    if (!value.contains(u',') && !value.contains(u'"') && !value.contains(u'\n') &&
        !value.contains(u'\r')) {
        return value;
    }
    QString quoted = value;
    quoted.replace(u"\""_s, u"\"\""_s);
    return u'"' + quoted + u'"';
}

std::vector<QVariantList> ReadRows(TableKind kind, const QString& location) {
    const TableConnection connection(location, TableConnection::Mode::ReadOnly, kOpenFailed, kind);
    RequireFields(connection, kind, kOpenFailed);
    std::vector<QVariantList> rows;
    ForEachRow(connection, kind, kOpenFailed,
               [&](const QVariantList& values) { rows.push_back(values); });
    return rows;
}

void ExportCsv(const QString& location, std::ostream& out, std::optional<TableKind> given) {
    const TableKind kind = given ? *given : DetectTableKind(location);
    const TableConnection connection(location, TableConnection::Mode::ReadOnly, kOpenFailed, kind);
    if (given) {
        RequireFields(connection, kind, kOpenFailed);
    }
    QStringList header;
    for (const FieldDef& f : TableFields(kind)) {
        header << CsvField(f.name);
    }
    out << header.join(u',').toStdString() << "\r\n";
    ForEachRow(connection, kind, kOpenFailed, [&](const QVariantList& values) {
        QStringList line;
        for (const QVariant& value : values) {
            line << CsvField(value.toString());
        }
        out << line.join(u',').toStdString() << "\r\n";
    });
}

void ReadRows(const QString& location, TableKind kind,
              const std::function<void(const QVariantList&)>& row) {
    const TableConnection connection(location, TableConnection::Mode::ReadOnly, kOpenFailed, kind);
    RequireFields(connection, kind, kOpenFailed);
    ForEachRow(connection, kind, kOpenFailed, row);
}

int CopyTable(const QString& from, const QString& to, std::optional<TableKind> given, bool append) {
    const TableKind kind = given ? *given : DetectTableKind(from);
    std::vector<QVariantList> rows;
    {
        const TableConnection source(from, TableConnection::Mode::ReadOnly, kOpenFailed, kind);
        RequireFields(source, kind, kOpenFailed);
        ForEachRow(source, kind, kOpenFailed,
                   [&](const QVariantList& values) { rows.push_back(values); });
    }
    const TableConnection target(to, TableConnection::Mode::ReadWrite, kCopyFailed, kind);
    RequireFields(target, kind, kCopyFailed);
    Begin(target, kCopyFailed, kind);
    QSqlQuery query(target.database());
    if (!append) {
        if (!query.exec(u"SELECT COUNT(*) FROM "_s + Quoted(TableName(kind))) || !query.next()) {
            RollbackAndFail(query, kCopyFailed, target, kind);
        }
        if (query.value(0).toLongLong() != 0) {
            Rollback(target);
            Fail(kCopyFailed, target, kind,
                 u"таблица не пуста (строк: "_s + query.value(0).toString() +
                     u"); копировать можно только в пустую таблицу (или добавить: --append)"_s);
        }
        query.finish();
    }
    // Appending: a row the target already holds (all fields equal) is not added again, as often
    // as it is there, so copying the same history twice adds nothing the second time. On a
    // server the table is locked against other writers for the comparison.
    QHash<QString, qint64> held;
    if (append) {
        if (target.isServer()) {
            Exec(query, u"LOCK TABLE "_s + Quoted(TableName(kind)) + u" IN EXCLUSIVE MODE"_s,
                 kCopyFailed, target, kind);
        }
        try {
            ForEachRow(target, kind, kCopyFailed,
                       [&](const QVariantList& values) { ++held[RowKey(values)]; });
        } catch (const common::AppError&) {
            Rollback(target);
            throw;
        }
    }
    const QString insert = InsertStatement(kind);
    int copied = 0;
    for (const QVariantList& values : rows) {
        if (append) {
            if (qint64& count = held[RowKey(values)]; count > 0) {
                --count;
                continue;
            }
        }
        if (const auto done = target.execBound(insert, values); !done.ok) {
            RollbackAndFail(done.reason, kCopyFailed, target, kind);
        }
        ++copied;
    }
    Commit(target, kCopyFailed, kind);
    return copied;
}

struct AttemptTables::Held {
    std::shared_ptr<TableConnection> answers;
    std::shared_ptr<TableConnection> results;
};

AttemptTables::AttemptTables(QString answers, QString results)
    : answers_(std::move(answers)), results_(std::move(results)), held_(std::make_unique<Held>()) {}

AttemptTables::~AttemptTables() = default;

template <typename Step>
void AttemptTables::OnServer(TableKind kind, const QString& what, Step step) {
    const bool answers = kind == TableKind::AnswerLog;
    std::shared_ptr<TableConnection>& mine = answers ? held_->answers : held_->results;
    std::shared_ptr<TableConnection>& other = answers ? held_->results : held_->answers;
    const QString& location = answers ? answers_ : results_;
    if (mine && mine->broken()) {
        mine.reset();
    }
    if (!mine) {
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
        if (mine->broken()) {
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
        if (!IsServerLocation(location)) {
            CheckTableFile(kind, location);
            continue;
        }
        OnServer(kind, kOpenFailed, [kind](const TableConnection& connection) {
            {
                const TableConnection::StepDeadline deadline(connection);
                RequireFields(connection, kind, kOpenFailed);
            }
            CheckServerTable(connection, kind);
        });
    }
}

void AttemptTables::AppendAnswer(const AnswerRow& row) {
    if (!IsServerLocation(answers_)) {
        knowledgetest::AppendAnswer(answers_, row);
        return;
    }
    OnServer(TableKind::AnswerLog, kWriteFailed, [&](const TableConnection& connection) {
        AppendRowOn(connection, TableKind::AnswerLog, AnswerValues(row));
    });
}

void AttemptTables::AppendResult(const ResultRow& row) {
    if (!IsServerLocation(results_)) {
        knowledgetest::AppendResult(results_, row);
        return;
    }
    OnServer(TableKind::ResultTable, kWriteFailed, [&](const TableConnection& connection) {
        AppendRowOn(connection, TableKind::ResultTable, ResultValues(row));
    });
}

} // namespace knowledgetest
