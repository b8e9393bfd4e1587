/*
 * Opens an SQLite file or a PostgreSQL database under its own connection name and runs bound
 * statements on it, giving rows and errors in one form for both engines. The constructor leaves an
 * open connection or throws; the destructor closes and unregisters it. execBound goes through Qt
 * for a file and straight to libpq for a server, borrowing the handle from Qt's driver. Failures
 * pass through reason and faultKind, which consult the cut_ flag set by a StepDeadline's watching
 * thread before they go by the driver's error.
 */
#include "knowledgetest/core/TableConnection.h"

#include "common/core/AppError.h"
#include "common/core/DatabaseErrors.h"
#include "common/platform/SafeFile.h"
#include "common/platform/System.h"

#include <QFile>
#include <QFileInfo>
#include <QSqlDriver>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QStringList>
#include <QUrl>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <libpq-fe.h>

using namespace Qt::StringLiterals;

namespace knowledgetest {
namespace {

// Qt registers connections by name for the whole process, and adding a name twice replaces the
// earlier connection. The atomic counter keeps names apart across threads too.
QString NextConnectionName() {
    static std::atomic<int> counter{0};
    return u"knowledgetest-table-"_s + QString::number(++counter);
}

} // namespace

void LoadDriverOf(const QString& location) {
    const QString name = NextConnectionName();
    {
        const QString driver = IsServerLocation(location) ? u"QPSQL"_s : u"QSQLITE"_s;
        if (QSqlDatabase::isDriverAvailable(driver)) {
            // Adding a connection makes Qt create the driver object, which loads the plugin. The
            // returned handle dies at the end of the statement, so the removal below finds no copy
            // in use.
            QSqlDatabase::addDatabase(driver, name);
        }
    }
    QSqlDatabase::removeDatabase(name);
}

TableConnection::TableConnection(const QString& location, Mode mode, const QString& what,
                                 std::optional<TableKind> kind)
    : location_(location), connectionName_(NextConnectionName()),
      server_(IsServerLocation(location)) {
    // Both values go into one arg call, which fills them in a single pass: a "%2" inside a file
    // name is not taken for a place marker. A throw from the constructor skips the destructor, so
    // whatever was registered must be removed before this is called.
    const auto fail = [&](const QString& reason,
                          common::AppError::Kind fault = common::AppError::Kind::System) {
        throw common::AppError(fault, what.arg(PlaceOf(location, kind), reason));
    };
    QSqlDatabase db;
    if (server_) {
        const ServerAddress address = ParseServerUri(location);
        if (!QSqlDatabase::isDriverAvailable(u"QPSQL"_s)) {
            connectionName_.clear();
            fail(u"нет драйвера PostgreSQL для Qt (пакет libqt6sql6-psql)"_s);
        }
        db = QSqlDatabase::addDatabase(u"QPSQL"_s, connectionName_);
        db.setHostName(address.host);
        db.setPort(address.port);
        db.setDatabaseName(address.database);
        db.setUserName(address.user);
        db.setConnectOptions(address.options);
    } else {
        const QFileInfo info(location);
        if (mode == Mode::CreateNew) {
            QFile file(location);
            if (file.exists()) {
                connectionName_.clear();
                fail(u"файл уже есть"_s, common::AppError::Kind::User); // a new one was asked for
            }
            // Cleared so that a nonzero value after the failed open belongs to that open; with
            // zero, Qt's own text is used. NewOnly makes creation exclusive: a file that appears
            // after the exists() check makes the open fail and is not overwritten.
            errno = 0;
            if (!file.open(QIODevice::WriteOnly | QIODevice::NewOnly)) {
                const int error = errno;
                connectionName_.clear();
                fail(error != 0 ? QString::fromStdString(common::SystemErrorText(error))
                                : file.errorString());
            }
            // SQLite takes a file of zero length for an empty database, so the "rw" open below
            // accepts it.
            file.close();
        } else if (!info.exists()) {
            connectionName_.clear();
            fail(u"файл не найден"_s);
        } else if (info.isDir()) {
            connectionName_.clear();
            fail(u"это папка, а не файл"_s);
        }

        // The URI form with mode "rw" or "ro" makes SQLite refuse to create a missing file.
        const QString uri =
            QUrl::fromLocalFile(info.absoluteFilePath()).toString(QUrl::FullyEncoded) +
            (mode == Mode::ReadOnly ? u"?mode=ro"_s : u"?mode=rw"_s);
        db = QSqlDatabase::addDatabase(u"QSQLITE"_s, connectionName_);
        // The path was fully encoded, so a "?" or "#" in a file name is not read as the start of
        // the URI's query or fragment. The driver treats the name as a URI only with
        // QSQLITE_OPEN_URI.
        db.setDatabaseName(uri);
        QString options =
            u"QSQLITE_OPEN_URI;QSQLITE_BUSY_TIMEOUT="_s + QString::number(kBusyTimeoutMs);
        if (mode == Mode::ReadOnly) {
            options += u";QSQLITE_OPEN_READONLY"_s;
        }
        db.setConnectOptions(options);
    }
    if (!db.open()) {
        // The error is read first, because it is gone with the handle. The local handle is then
        // reset, since removeDatabase expects that no copy of the connection is left.
        const QString reason = ErrorReason(db.lastError());
        const common::AppError::Kind fault = FaultKind(db.lastError());
        db = QSqlDatabase();
        QSqlDatabase::removeDatabase(connectionName_);
        connectionName_.clear();
        fail(reason, fault);
    }
}

TableConnection::~TableConnection() {
    if (connectionName_.isEmpty()) {
        return;
    }
    {
        // The block ends this handle's life before removeDatabase. Handles and queries that
        // callers obtained through database() must likewise be gone before this object is
        // destroyed.
        QSqlDatabase db = QSqlDatabase::database(connectionName_, false);
        db.close();
    }
    QSqlDatabase::removeDatabase(connectionName_);
}

QSqlDatabase TableConnection::database() const {
    // With false, Qt returns the connection as it is and does not try to reopen a closed one.
    return QSqlDatabase::database(connectionName_, false);
}

QString ErrorReason(const QSqlError& error) {
    return common::DatabaseReason(error.text(), error.nativeErrorCode());
}

common::AppError::Kind FaultKind(const QSqlError& error) {
    using Kind = common::AppError::Kind;
    const QString code = error.nativeErrorCode();
    if (code.isEmpty()) {
        // A server that never answered (no SQLSTATE; SQLite always gives its code).
        return error.type() == QSqlError::ConnectionError ? Kind::Retryable : Kind::System;
    }
    bool numeric = false;
    const int sqliteCode = code.toInt(&numeric);
    // An SQLSTATE always has five characters and may be all digits, such as 40001, so being
    // numeric is not enough to mark an SQLite code.
    if (numeric && code.size() != 5) {
        constexpr int kSqliteBusy = 5;
        constexpr int kSqliteLocked = 6;
        // The low byte of an extended code is its primary code: 261 & 0xff is 5, so 261 counts as
        // busy.
        const int primary = sqliteCode & 0xff;
        return primary == kSqliteBusy || primary == kSqliteLocked ? Kind::Retryable : Kind::System;
    }
    // SQLSTATE: class 08 a connection exception; 40001 serialization failure, 40P01 deadlock;
    // 53300 too many connections; 55P03 lock not available; 57014 cancelled (statement
    // timeout), 57P01..57P03 a server shut down or starting.
    static const QStringList kPassing{u"40001"_s, u"40P01"_s, u"53300"_s, u"55P03"_s,
                                      u"57014"_s, u"57P01"_s, u"57P02"_s, u"57P03"_s};
    // The prefix takes the whole connection class, so 08006 is Retryable, while 23505, a unique
    // violation, is System.
    return code.startsWith(u"08"_s) || kPassing.contains(code) ? Kind::Retryable : Kind::System;
}

namespace {

// The type identifiers of the server's built-in types (pg_type.oid), fixed in every version.
constexpr Oid kBoolType = 16;
constexpr Oid kInt8Type = 20;
constexpr Oid kInt2Type = 21;
constexpr Oid kInt4Type = 23;

// Returns the driver's own connection, which stays the driver's to close, or null when there is
// none. The type name is checked first because the cast below would accept any pointer.
PGconn* ServerHandle(const QSqlDatabase& db) {
    const QVariant handle = db.driver() ? db.driver()->handle() : QVariant();
    // Qt names the driver's handle by libpq's struct: "pg_conn*" (older Qt said "PGconn*").
    if (!handle.isValid() || (qstrcmp(handle.typeName(), "pg_conn*") != 0 &&
                              qstrcmp(handle.typeName(), "PGconn*") != 0)) {
        return nullptr;
    }
    return *static_cast<PGconn* const*>(handle.constData());
}

// "?" marks become "$1", "$2", ...; the package's statements hold no "?" in a literal.
QByteArray NumberedMarks(const QString& sql) {
    QString out;
    int next = 0;
    for (const QChar ch : sql) {
        // Marks are numbered from left to right, so "VALUES (?, ?)" becomes "VALUES ($1, $2)" and
        // the order of values is kept.
        if (ch == u'?') {
            out += u'$' + QString::number(++next);
        } else {
            out += ch;
        }
    }
    return out.toUtf8();
}

// Turns one text-format field into a typed value. The text belongs to the result, so it is copied
// into the variant here; types not listed come back as strings.
QVariant ServerValue(const PGresult* result, int row, int column) {
    if (PQgetisnull(result, row, column)) {
        return {};
    }
    const char* text = PQgetvalue(result, row, column);
    switch (PQftype(result, column)) {
    case kBoolType:
        return QVariant(text[0] == 't');
    case kInt2Type:
    case kInt4Type:
        return QVariant(QByteArray(text).toInt());
    case kInt8Type:
        return QVariant(QByteArray(text).toLongLong());
    default:
        return QVariant(QString::fromUtf8(text));
    }
}

} // namespace

TableConnection::Rows TableConnection::execBound(const QString& sql,
                                                 const QVariantList& values) const {
    Rows out;
    if (!server_) {
        QSqlQuery query(database());
        query.setForwardOnly(true);
        bool ok = query.prepare(sql);
        if (ok) {
            for (const QVariant& value : values) {
                query.addBindValue(value);
            }
            ok = query.exec();
        }
        while (ok && query.next()) {
            QVariantList row;
            for (int i = 0; i < query.record().count(); ++i) {
                row << query.value(i);
            }
            out.rows.push_back(std::move(row));
        }
        // Checked after the loop because fetching can fail midway. Rows read before the failure
        // remain in out, so a caller must look at ok before using them.
        if (!ok || query.lastError().isValid()) {
            out.ok = false;
            out.reason = reason(query.lastError());
            out.fault = faultKind(query.lastError());
        }
        return out;
    }
    PGconn* link = ServerHandle(database());
    if (!link) {
        out.ok = false;
        out.reason = u"нет подключения к серверу"_s;
        out.fault = common::AppError::Kind::Retryable;
        return out;
    }
    // Owns the bytes that pointers refers to, so it must live until PQexecParams returns.
    std::vector<QByteArray> texts;
    texts.reserve(static_cast<std::size_t>(values.size()));
    std::vector<const char*> pointers;
    for (const QVariant& value : values) {
        // libpq sends a null pointer as SQL NULL, which differs from an empty string.
        if (value.isNull()) {
            texts.emplace_back();
            pointers.push_back(nullptr);
            continue;
        }
        texts.push_back(value.typeId() == QMetaType::Bool ? QByteArray(value.toBool() ? "t" : "f")
                                                          : value.toString().toUtf8());
        pointers.push_back(texts.back().constData());
    }
    const QByteArray statement = NumberedMarks(sql);
    // No parameter types are given, so the server infers them from the statement. Parameters
    // travel as text, and the final 0 asks for text results, the form ServerValue parses.
    PGresult* result = PQexecParams(link, statement.constData(), static_cast<int>(pointers.size()),
                                    nullptr, pointers.data(), nullptr, nullptr, 0);
    // libpq returns no result at all when it could not send the statement, for instance; the
    // message then comes from the connection.
    const ExecStatusType status = result ? PQresultStatus(result) : PGRES_FATAL_ERROR;
    if (status != PGRES_COMMAND_OK && status != PGRES_TUPLES_OK) {
        out.ok = false;
        const QString message =
            QString::fromUtf8(result ? PQresultErrorMessage(result) : PQerrorMessage(link))
                .trimmed();
        // A lost link brings no SQLSTATE. FaultKind alone would call that empty code System for a
        // statement error, but faultKind asks broken() first and gives Retryable.
        const char* code = result ? PQresultErrorField(result, PG_DIAG_SQLSTATE) : nullptr;
        const QSqlError error(message, {}, QSqlError::StatementError,
                              QString::fromLatin1(code ? code : ""));
        out.reason = reason(error);
        out.fault = faultKind(error);
    } else {
        for (int row = 0; row < PQntuples(result); ++row) {
            QVariantList line;
            for (int column = 0; column < PQnfields(result); ++column) {
                line << ServerValue(result, row, column);
            }
            out.rows.push_back(std::move(line));
        }
    }
    // Must follow the loop and the error reading, since both use memory owned by the result; a
    // null result is accepted.
    PQclear(result);
    return out;
}

QString TableConnection::reason(const QSqlError& error) const {
    if (cut_) {
        // Whole seconds by integer division: 12500 ms is shown as 12.
        return u"сервер не ответил за "_s + QString::number(deadlineMs_ / 1000) +
               u" с, связь с ним прервана"_s;
    }
    return ErrorReason(error);
}

common::AppError::Kind TableConnection::faultKind(const QSqlError& error) const {
    return broken() ? common::AppError::Kind::Retryable : FaultKind(error);
}

bool TableConnection::broken() const {
    if (!server_) {
        return false;
    }
    PGconn* link = ServerHandle(database());
    // PQstatus gives the state libpq last noticed and sends nothing, so a dead link shows only
    // after a step has failed on it. cut_ is never reset, so a cut connection stays broken.
    return cut_ || !link || PQstatus(link) != CONNECTION_OK;
}

int TableConnection::socketDescriptor() const {
    PGconn* link = ServerHandle(database());
    return link ? PQsocket(link) : -1;
}

// Starts a thread that waits for the step to end or the time to run out. It keeps a reference to
// the connection, so this object must be destroyed first. For a file no thread starts, which the
// destructor recognises by watch_ not being joinable.
TableConnection::StepDeadline::StepDeadline(const TableConnection& connection, int ms) {
    if (!connection.server_) {
        return;
    }
    connection.deadlineMs_ = ms;
    // Read on the calling thread, so that the watching thread never touches Qt's connection or
    // libpq's handle while a statement is using them.
    const int descriptor = connection.socketDescriptor();
    watch_ = std::thread([this, &connection, descriptor, ms] {
        std::unique_lock lock(mutex_);
        // The predicate covers a step that ends before the wait begins, as well as spurious
        // wakeups; false means the time passed with finished_ still unset.
        if (!done_.wait_for(lock, std::chrono::milliseconds(ms), [this] { return finished_; })) {
            // Set before the socket is shut down, so the call that then fails already finds the
            // flag and reports the deadline.
            connection.cut_ = true;
            common::ShutDownSocket(descriptor);
        }
    });
}

TableConnection::StepDeadline::~StepDeadline() {
    if (!watch_.joinable()) {
        return;
    }
    {
        // Changing the flag under the mutex keeps the notification from falling between the
        // watcher's check and its sleep. The join must come before the members are destroyed,
        // because the thread uses them.
        const std::lock_guard lock(mutex_);
        finished_ = true;
    }
    done_.notify_one();
    watch_.join();
}

QString TableConnection::orderColumn() const {
    // PostgreSQL folds unquoted names to lower case, so without the quotes Row_ would be looked up
    // as row_.
    return server_ ? u'"' + QString::fromUtf16(kServerRowColumn) + u'"' : u"rowid"_s;
}

} // namespace knowledgetest
