#pragma once

// One connection to the place of a statistics table: an SQLite file or a database on
// a PostgreSQL server (see TableLocation.h). A file connection never creates the file unless asked
// to (a missing file is an error naming it) and waits for other writers up to the busy timeout; a
// server connection gives up after the connect timeout. The connection is removed when the object
// goes out of scope.

#include "common/core/AppError.h"
#include "knowledgetest/core/TableLocation.h"

#include <QSqlDatabase>
#include <QSqlError>
#include <QString>
#include <QVariantList>
#include <atomic>
#include <condition_variable>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

namespace knowledgetest {

// How long a file connection waits for another writer before it gives up.
inline constexpr int kBusyTimeoutMs = 30000;

class TableConnection {
public:
    enum class Mode {
        ReadWrite, // the file must exist
        ReadOnly,  // the file must exist; nothing is written
        CreateNew  // the file must not exist; it is made empty (on a server: as ReadWrite)
    };

    // Throws common::AppError; what names the failed step, %1 the place (PlaceOf with kind) and
    // %2 the reason.
    TableConnection(const QString& location, Mode mode, const QString& what,
                    std::optional<TableKind> kind = std::nullopt);
    ~TableConnection();
    TableConnection(const TableConnection&) = delete;
    TableConnection& operator=(const TableConnection&) = delete;

    QSqlDatabase database() const;
    const QString& location() const { return location_; }
    bool isServer() const { return server_; }

    // The column that keeps the rows in the order they were appended: SQLite's rowid, or the
    // server table's identity column "Row_".
    QString orderColumn() const;

    // The rows of a statement whose "?" marks take values, in order. On a server it is sent as
    // an unnamed statement with real parameters (never a named prepared one, which a pooler
    // could hand on to another client between transactions); integers, booleans and texts come
    // back as such, NULL as a null value. ok false with the Russian reason on failure.
    struct Rows {
        bool ok = true;
        QString reason;
        common::AppError::Kind fault = common::AppError::Kind::System; // when not ok
        std::vector<QVariantList> rows;
    };
    Rows execBound(const QString& sql, const QVariantList& values) const;

    // The Russian reason for a failed statement on this connection; a step cut by its deadline
    // (StepDeadline) says so instead of the driver's words about a closed link.
    QString reason(const QSqlError& error) const;
    // The kind of that fault: Retryable for a step cut by its deadline or a link that is gone,
    // else as FaultKind says.
    common::AppError::Kind faultKind(const QSqlError& error) const;

    // Whether a step on this connection failed so that the link cannot be trusted any more (cut
    // by the deadline, or the server's connection is gone): a connection kept for the test is
    // then dropped and the next step opens a new one.
    bool broken() const;

    // Bounds one step (a transaction) on a server connection: when it lasts longer than
    // kServerStepDeadlineMs the link is cut, so the call waiting on it returns at once with an
    // error. Nothing on a file.
    class StepDeadline {
    public:
        explicit StepDeadline(const TableConnection& connection, int ms = kServerStepDeadlineMs);
        ~StepDeadline();
        StepDeadline(const StepDeadline&) = delete;
        StepDeadline& operator=(const StepDeadline&) = delete;

    private:
        std::mutex mutex_;
        std::condition_variable done_;
        bool finished_ = false;
        std::thread watch_;
    };

private:
    int socketDescriptor() const;

    QString location_;
    QString connectionName_;
    bool server_ = false;
    mutable std::atomic<bool> cut_{false};
    mutable std::atomic<int> deadlineMs_{0};
};

// Loads the driver of the location's engine (its plugin and library), as the first connection
// would: a recorder that waits for its next request spends that millisecond or two there rather
// than in the test's start. Nothing is opened; a driver that is missing is left to the connection
// to report.
void LoadDriverOf(const QString& location);

// The Russian reason for a failed step on either engine: the driver's message and the server's
// SQLSTATE, through common::DatabaseReason.
QString ErrorReason(const QSqlError& error);

// Retryable for what passes: a busy or locked file (SQLite's codes 5 and 6, with their extended
// codes), a server's lost connection, lock, deadlock, cancelled statement or shutdown (its
// SQLSTATE), and a server that could not be reached; System for everything else.
common::AppError::Kind FaultKind(const QSqlError& error);

// The server tables' identity column, first in the table, before the fields.
inline constexpr char16_t kServerRowColumn[] = u"Row_";

} // namespace knowledgetest
