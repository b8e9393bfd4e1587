#pragma once

// The tests' PostgreSQL servers. The shared one is started once for all tests by the CTest
// fixture (tools/pg-test-server.sh), and a test finds it through the state file that
// COURSE_TEST_PG_STATE names; a test that stops and starts a server makes one of its own.
// Every test works in a database of its own on the server, so tests may run at once.

#include <QString>
#include <QStringList>

namespace knowledgetest::pgtest {

// The socket folder of the shared server. Throws std::runtime_error when there is none (the
// test was run without its fixture).
QString SharedServerFolder();

// A connection URI for a database on the server listening in folder.
QString ServerUri(const QString& folder, const QString& database,
                  const QString& user = QStringLiteral("postgres"));

// Runs the statements as user (by default the superuser) on database; returns the first error's
// text, or an empty text when all succeeded.
QString ExecAs(const QString& folder, const QString& database, const QString& user,
               const QStringList& statements);
QString AdminExec(const QString& folder, const QString& database, const QStringList& statements);

// Every row of a query as the superuser, its values joined by "|".
QStringList AdminRows(const QString& folder, const QString& database, const QString& sql);

// The server's other doors (tools/pg-test-server.sh): TCP on 127.0.0.1 with TLS and
// scram-sha-256 only, and pgbouncer in front of it in either pooling mode (plain TCP, every
// client logged in to the server as the superuser).
int TcpPort(const QString& folder);
enum class Pooling { Session, Transaction };
int PoolerPort(const QString& folder, Pooling mode);
// The certificate authority that signed the server's certificate.
QString CaCertificate(const QString& folder);
// A URI over TLS that checks the server's certificate (verify-full against CaCertificate) for
// user at port (0: the server's own TCP port; another: a relay in front of it).
QString TlsUri(const QString& folder, const QString& database, const QString& user, int port = 0);
// A URI through a pooler.
QString PoolerUri(const QString& folder, const QString& database, Pooling mode);

// A new, empty database on a server, dropped at the end of its scope.
class ScratchDatabase {
public:
    explicit ScratchDatabase(QString folder = SharedServerFolder());
    ~ScratchDatabase();
    ScratchDatabase(const ScratchDatabase&) = delete;
    ScratchDatabase& operator=(const ScratchDatabase&) = delete;

    QString uri(const QString& user = QStringLiteral("postgres")) const;
    QString exec(const QStringList& statements) const {
        return AdminExec(folder_, name_, statements);
    }
    QStringList rows(const QString& sql) const { return AdminRows(folder_, name_, sql); }
    const QString& name() const { return name_; }
    const QString& folder() const { return folder_; }

private:
    QString folder_;
    QString name_;
};

// A server of the test's own, removed at the end of its scope; down() and up() stop and start it.
class OwnServer {
public:
    OwnServer();
    ~OwnServer();
    OwnServer(const OwnServer&) = delete;
    OwnServer& operator=(const OwnServer&) = delete;

    const QString& folder() const { return folder_; }
    void down();
    void up();

private:
    void run(const QString& command);
    QString state_;
    QString folder_;
};

} // namespace knowledgetest::pgtest
