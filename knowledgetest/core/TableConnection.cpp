#include "knowledgetest/core/TableConnection.h"

#include "common/core/AppError.h"
#include "common/core/DatabaseErrors.h"
#include "common/platform/SafeFile.h"

#include <QFile>
#include <QFileInfo>
#include <QSqlError>
#include <QUrl>
#include <atomic>
#include <cerrno>

using namespace Qt::StringLiterals;

namespace knowledgetest {
namespace {

QString NextConnectionName() {
    static std::atomic<int> counter{0};
    return u"knowledgetest-table-"_s + QString::number(++counter);
}

} // namespace

TableConnection::TableConnection(const QString& location, Mode mode, const QString& what,
                                 std::optional<TableKind> kind)
    : location_(location), connectionName_(NextConnectionName()),
      server_(IsServerLocation(location)) {
    const auto fail = [&](const QString& reason) {
        throw common::AppError(what.arg(PlaceOf(location, kind), reason).toStdString());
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
                fail(u"файл уже есть"_s);
            }
            errno = 0;
            if (!file.open(QIODevice::WriteOnly | QIODevice::NewOnly)) {
                const int error = errno;
                connectionName_.clear();
                fail(error != 0 ? QString::fromStdString(common::SystemErrorText(error))
                                : file.errorString());
            }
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
        db.setDatabaseName(uri);
        QString options =
            u"QSQLITE_OPEN_URI;QSQLITE_BUSY_TIMEOUT="_s + QString::number(kBusyTimeoutMs);
        if (mode == Mode::ReadOnly) {
            options += u";QSQLITE_OPEN_READONLY"_s;
        }
        db.setConnectOptions(options);
    }
    if (!db.open()) {
        const QString reason = ErrorReason(db.lastError());
        db = QSqlDatabase();
        QSqlDatabase::removeDatabase(connectionName_);
        connectionName_.clear();
        fail(reason);
    }
}

TableConnection::~TableConnection() {
    if (connectionName_.isEmpty()) {
        return;
    }
    {
        QSqlDatabase db = QSqlDatabase::database(connectionName_, false);
        db.close();
    }
    QSqlDatabase::removeDatabase(connectionName_);
}

QSqlDatabase TableConnection::database() const {
    return QSqlDatabase::database(connectionName_, false);
}

QString ErrorReason(const QSqlError& error) {
    return common::DatabaseReason(error.text(), error.nativeErrorCode());
}

QString TableConnection::orderColumn() const {
    return server_ ? u'"' + QString::fromUtf16(kServerRowColumn) + u'"' : u"rowid"_s;
}

} // namespace knowledgetest
