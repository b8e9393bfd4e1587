#pragma once

// Where a statistics table lives. A settings value that starts with "postgresql://" is a
// PostgreSQL connection URI in libpq's form,
//   postgresql://[user@][host][:port]/database[?param=value&...]
// and the table is the database's AnswerLog or ResultTable; any other value names an SQLite file
// that holds the one table (the AnswerLog's file also holds the Attempts table).
//
// The URI never carries a password: the server authenticates the user itself (peer, a client
// certificate, or libpq's password file ~/.pgpass or PGPASSFILE). The URI is taken apart here into
// the driver's separate connection values, each quoted for libpq, so that no part of it can add a
// keyword of its own; only the parameters listed in TableLocation.cpp are accepted.

#include <QString>
#include <optional>

namespace knowledgetest {

// Attempts: every begun test, kept beside the AnswerLog (in its file, or in its server database).
enum class TableKind { AnswerLog, ResultTable, Attempts };

// "AnswerLog", "ResultTable" or "Attempts": the table's name in a file and on a server.
QString TableName(TableKind kind);

// True when the value names a table on a server, not a file.
bool IsServerLocation(const QString& location);

// Seconds that opening a connection may take before it is given up.
inline constexpr int kConnectTimeoutSeconds = 5;
// Milliseconds that one statement may take on the server (a lock held by an administrator's work,
// say) before it is given up.
inline constexpr int kStatementTimeoutMs = 15000;

struct ServerAddress {
    QString host;     // host name, address or Unix-socket folder; empty: libpq's default
    int port = -1;    // -1: libpq's default
    QString database; // empty: libpq's default (the user's name)
    QString user;     // empty: libpq's default (the account's name)
    // Further libpq keywords with their values quoted, separated by ';', as the driver's
    // connection options take them; always holds connect_timeout.
    QString options;
};

// Takes a "postgresql://" URI apart. Throws common::AppError, in Russian, for a password, an
// unknown or malformed parameter or a malformed URI.
ServerAddress ParseServerUri(const QString& uri);

// How a message names the table: "в файле PATH", or "AnswerLog на сервере URI" (without a kind:
// "на сервере URI").
QString PlaceOf(const QString& location, std::optional<TableKind> kind);

} // namespace knowledgetest
