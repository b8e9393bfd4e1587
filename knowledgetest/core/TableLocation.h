#pragma once

// Where a statistics table lives. A settings value that starts with "postgresql://" is a
// PostgreSQL connection URI in libpq's form,
//   postgresql://[user@][host][:port]/database[?param=value&...]
// and the table is the database's AnswerLog or ResultTable; any other value names an SQLite file
// that holds the one table (the AnswerLog's file also holds the Attempts table).
//
// The URI never carries a password: the server authenticates the user itself (peer), or by the
// recorder's own credentials (UseServerCredentials): a libpq password file and a client
// certificate that only the recorder's account can read, named to libpq explicitly. The URI is
// taken apart here into
// the driver's separate connection values, each quoted for libpq, so that no part of it can add a
// keyword of its own; only the parameters listed in TableLocation.cpp are accepted.

#include <QString>
#include <optional>

namespace knowledgetest {

// Attempts: every begun test, kept beside the AnswerLog (in its file, or in its server database).
// LessonJournal: every check of a practical lesson, in a file or server database of its own or
// beside the test's tables.
enum class TableKind { AnswerLog, ResultTable, Attempts, LessonJournal };

// "AnswerLog", "ResultTable", "Attempts" or "LessonJournal": the table's name in a file and on a
// server.
QString TableName(TableKind kind);

// True when the value names a table on a server, not a file.
bool IsServerLocation(const QString& location);

// Seconds that opening a connection may take before it is given up.
inline constexpr int kConnectTimeoutSeconds = 5;
// Milliseconds that one statement may take on the server (a lock held by an administrator's work,
// say) before the server gives it up; set in each transaction (SET LOCAL), never at startup.
inline constexpr int kStatementTimeoutMs = 8000;
// The link's own bounds unless the URI names others: TCP keepalives after 3 s idle, every 2 s,
// 3 unanswered probes; data unacknowledged for 9 s ends the connection.
inline constexpr int kKeepalivesIdleSeconds = 3;
inline constexpr int kKeepalivesIntervalSeconds = 2;
inline constexpr int kKeepalivesCount = 3;
inline constexpr int kTcpUserTimeoutMs = 9000;
// The recorder's own deadline for one step on a server (a transaction from BEGIN to COMMIT): a
// link that the kernel still acknowledges but nothing answers on (a stopped relay) is cut then.
inline constexpr int kServerStepDeadlineMs = 10000;

// The recorder's credentials for a server: files libpq is given by name. Empty: not given.
struct ServerCredentials {
    QString passfile; // libpq password file (mode 0600, owned by the recorder's account)
    QString sslcert;  // client certificate and its key
    QString sslkey;
    QString sslrootcert; // the certificate authority that signed the server's certificate
};

// Sets the credentials that every later ParseServerUri names to libpq (a URI's own passfile,
// sslcert, sslkey or sslrootcert is kept). The recorder and courseadmin set them once at start.
void UseServerCredentials(const ServerCredentials& credentials);

// The credentials found at the conventional places: the password file passfile, and in keyFolder
// "client.crt" with "client.key" (only as a pair) and "root.crt". A file that is not there (or
// not visible to this account) is left out.
ServerCredentials CredentialsIn(const QString& passfile, const QString& keyFolder);

struct ServerAddress {
    QString host;     // host name, address or Unix-socket folder; empty: libpq's default
    int port = -1;    // -1: libpq's default
    QString database; // empty: libpq's default (the user's name)
    QString user;     // empty: libpq's default (the account's name)
    // Further libpq keywords with their values quoted, separated by ';', as the driver's
    // connection options take them; always holds connect_timeout, the keepalives and
    // tcp_user_timeout, never "options".
    QString options;
};

// Takes a "postgresql://" URI apart. Throws common::AppError, in Russian, for a password, an
// unknown or malformed parameter or a malformed URI.
ServerAddress ParseServerUri(const QString& uri);

// How a message names the table: "в файле PATH", or "AnswerLog на сервере URI" (without a kind:
// "на сервере URI").
QString PlaceOf(const QString& location, std::optional<TableKind> kind);

} // namespace knowledgetest
