#include "knowledgetest/tests/TestServer.h"

#include <QFile>
#include <QProcess>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTemporaryFile>
#include <QUrl>
#include <atomic>
#include <stdexcept>
#include <unistd.h>

using namespace Qt::StringLiterals;

namespace knowledgetest::pgtest {
namespace {

QString NextName(const QString& prefix) {
    static std::atomic<int> counter{0};
    return prefix + QString::number(::getpid()) + u'_' + QString::number(++counter);
}

// Calls each with an open superuser connection to database.
template <typename Each>
void WithConnection(const QString& folder, const QString& database, const QString& user,
                    Each each) {
    const QString name = NextName(u"admin"_s);
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(u"QPSQL"_s, name);
        db.setHostName(folder);
        db.setDatabaseName(database);
        db.setUserName(user);
        if (!db.open()) {
            throw std::runtime_error("no connection to the test server: " +
                                     db.lastError().text().toStdString());
        }
        each(db);
        db.close();
    }
    QSqlDatabase::removeDatabase(name);
}

QString Encoded(const QString& value) {
    return QString::fromLatin1(QUrl::toPercentEncoding(value));
}

} // namespace

QString SharedServerFolder() {
    const QByteArray state = qgetenv("COURSE_TEST_PG_STATE");
    QFile file(QString::fromLocal8Bit(state));
    if (state.isEmpty() || !file.open(QIODevice::ReadOnly)) {
        throw std::runtime_error(
            "the tests' PostgreSQL server is not running (COURSE_TEST_PG_STATE "
            "names no state file; run the test through ctest)");
    }
    return QString::fromLocal8Bit(file.readAll()).trimmed();
}

QString ServerUri(const QString& folder, const QString& database, const QString& user) {
    return u"postgresql:///"_s + Encoded(database) + u"?host="_s + Encoded(folder) + u"&user="_s +
           Encoded(user);
}

namespace {
int NumberIn(const QString& file) {
    QFile f(file);
    if (!f.open(QIODevice::ReadOnly)) {
        throw std::runtime_error("the tests' server has no " + file.toStdString());
    }
    return f.readAll().trimmed().toInt();
}
} // namespace

int TcpPort(const QString& folder) {
    return NumberIn(folder + u"/tcp-port"_s);
}

int PoolerPort(const QString& folder, Pooling mode) {
    return NumberIn(folder + (mode == Pooling::Session ? u"/pooler-session-port"_s
                                                       : u"/pooler-transaction-port"_s));
}

QString CaCertificate(const QString& folder) {
    return folder + u"/ca.crt"_s;
}

QString TlsUri(const QString& folder, const QString& database, const QString& user, int port) {
    return u"postgresql://"_s + Encoded(user) + u"@localhost:"_s +
           QString::number(port ? port : TcpPort(folder)) + u'/' + Encoded(database) +
           u"?hostaddr=127.0.0.1&sslmode=verify-full&sslrootcert="_s +
           Encoded(CaCertificate(folder));
}

QString PoolerUri(const QString& folder, const QString& database, Pooling mode) {
    return u"postgresql://postgres@127.0.0.1:"_s + QString::number(PoolerPort(folder, mode)) +
           u'/' + Encoded(database) + u"?sslmode=disable"_s;
}

QString ExecAs(const QString& folder, const QString& database, const QString& user,
               const QStringList& statements) {
    QString error;
    WithConnection(folder, database, user, [&](QSqlDatabase& db) {
        QSqlQuery query(db);
        for (const QString& sql : statements) {
            if (!query.exec(sql)) {
                error = query.lastError().text();
                return;
            }
        }
    });
    return error;
}

QString AdminExec(const QString& folder, const QString& database, const QStringList& statements) {
    return ExecAs(folder, database, u"postgres"_s, statements);
}

QStringList AdminRows(const QString& folder, const QString& database, const QString& sql) {
    QStringList rows;
    WithConnection(folder, database, u"postgres"_s, [&](QSqlDatabase& db) {
        QSqlQuery query(db);
        if (!query.exec(sql)) {
            throw std::runtime_error(query.lastError().text().toStdString());
        }
        while (query.next()) {
            QStringList values;
            for (int i = 0; i < query.record().count(); ++i) {
                values << query.value(i).toString();
            }
            rows << values.join(u'|');
        }
    });
    return rows;
}

ScratchDatabase::ScratchDatabase(QString folder)
    : folder_(std::move(folder)), name_(NextName(u"t"_s)) {
    const QString error = AdminExec(folder_, u"postgres"_s, {u"CREATE DATABASE "_s + name_});
    if (!error.isEmpty()) {
        throw std::runtime_error(error.toStdString());
    }
}

ScratchDatabase::~ScratchDatabase() {
    try {
        AdminExec(folder_, u"postgres"_s,
                  {u"DROP DATABASE IF EXISTS "_s + name_ + u" WITH (FORCE)"_s});
    } catch (const std::exception&) {
        // A server already gone leaves nothing to drop.
    }
}

QString ScratchDatabase::uri(const QString& user) const {
    return ServerUri(folder_, name_, user);
}

OwnServer::OwnServer() {
    QTemporaryFile state;
    state.setAutoRemove(false);
    if (!state.open()) {
        throw std::runtime_error("no temporary file for the server's state");
    }
    state_ = state.fileName();
    state.close();
    run(u"start"_s);
    QFile file(state_);
    file.open(QIODevice::ReadOnly);
    folder_ = QString::fromLocal8Bit(file.readAll()).trimmed();
}

OwnServer::~OwnServer() {
    try {
        run(u"stop"_s);
    } catch (const std::exception&) {
    }
    QFile::remove(state_);
}

void OwnServer::down() {
    run(u"down"_s);
}

void OwnServer::up() {
    run(u"up"_s);
}

void OwnServer::run(const QString& command) {
    QProcess script;
    script.setProcessChannelMode(QProcess::ForwardedChannels);
    script.start(QStringLiteral(PG_TEST_SERVER_SCRIPT), {command, state_});
    if (!script.waitForFinished(120000) || script.exitStatus() != QProcess::NormalExit ||
        script.exitCode() != 0) {
        throw std::runtime_error("pg-test-server.sh " + command.toStdString() + " failed");
    }
}

} // namespace knowledgetest::pgtest
