#include "knowledgetest/core/TableConnection.h"

#include "common/core/AppError.h"

#include <QFile>
#include <QFileInfo>
#include <QSqlError>
#include <QUrl>
#include <atomic>

using namespace Qt::StringLiterals;

namespace knowledgetest {
namespace {

QString NextConnectionName() {
    static std::atomic<int> counter{0};
    return u"knowledgetest-table-"_s + QString::number(++counter);
}

[[noreturn]] void Fail(const QString& what, const QString& fileName, const QString& reason) {
    throw common::AppError(what.arg(fileName, reason).toStdString());
}

} // namespace

TableConnection::TableConnection(const QString& fileName, Mode mode, const QString& what)
    : fileName_(fileName), connectionName_(NextConnectionName()) {
    const QFileInfo info(fileName);
    if (mode == Mode::CreateNew) {
        QFile file(fileName);
        if (file.exists()) {
            Fail(what, fileName, u"файл уже есть"_s);
        }
        if (!file.open(QIODevice::WriteOnly | QIODevice::NewOnly)) {
            Fail(what, fileName, file.errorString());
        }
        file.close();
    } else if (!info.exists()) {
        Fail(what, fileName, u"файл не найден"_s);
    } else if (info.isDir()) {
        Fail(what, fileName, u"это папка, а не файл"_s);
    }

    // The URI form with mode "rw" or "ro" makes SQLite refuse to create a missing file.
    const QString uri = QUrl::fromLocalFile(info.absoluteFilePath()).toString(QUrl::FullyEncoded) +
                        (mode == Mode::ReadOnly ? u"?mode=ro"_s : u"?mode=rw"_s);
    QSqlDatabase db = QSqlDatabase::addDatabase(u"QSQLITE"_s, connectionName_);
    db.setDatabaseName(uri);
    QString options = u"QSQLITE_OPEN_URI;QSQLITE_BUSY_TIMEOUT="_s + QString::number(kBusyTimeoutMs);
    if (mode == Mode::ReadOnly) {
        options += u";QSQLITE_OPEN_READONLY"_s;
    }
    db.setConnectOptions(options);
    if (!db.open()) {
        const QString reason = db.lastError().text();
        db = QSqlDatabase();
        QSqlDatabase::removeDatabase(connectionName_);
        connectionName_.clear();
        Fail(what, fileName, reason);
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

} // namespace knowledgetest
