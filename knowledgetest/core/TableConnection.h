#pragma once

// One short-lived connection to the place of a statistics table: an SQLite file or a database on
// a PostgreSQL server (see TableLocation.h). A file connection never creates the file unless asked
// to (a missing file is an error naming it) and waits for other writers up to the busy timeout; a
// server connection gives up after the connect timeout. The connection is removed when the object
// goes out of scope.

#include "knowledgetest/core/TableLocation.h"

#include <QSqlDatabase>
#include <QSqlError>
#include <QString>
#include <optional>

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

private:
    QString location_;
    QString connectionName_;
    bool server_ = false;
};

// The Russian reason for a failed step on either engine: the driver's message and the server's
// SQLSTATE, through common::DatabaseReason.
QString ErrorReason(const QSqlError& error);

// The server tables' identity column, first in the table, before the fields.
inline constexpr char16_t kServerRowColumn[] = u"Row_";

} // namespace knowledgetest
