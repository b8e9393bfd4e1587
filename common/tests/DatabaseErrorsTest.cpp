// The engines' English messages, as Qt's drivers report them, become Russian reasons: SQLite's,
// and a PostgreSQL server's and its client library's, by their text or the server's SQLSTATE.

#include "common/core/DatabaseErrors.h"

#include <QCoreApplication>
#include <QFile>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

// The error text of one statement on a SQLite file opened with the given options.
QString ErrorOf(const QString& file, const QString& sql, const QString& options = {}) {
    QString text;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(u"QSQLITE"_s, u"reason"_s);
        db.setDatabaseName(file);
        db.setConnectOptions(options);
        if (!db.open()) {
            text = db.lastError().text();
        } else {
            QSqlQuery query(db);
            if (!query.exec(sql)) {
                text = query.lastError().text();
            }
        }
    }
    QSqlDatabase::removeDatabase(u"reason"_s);
    return text;
}

TEST(DatabaseReason, WhatSQLiteReallySaysBecomesRussian) {
    int argc = 0;
    QCoreApplication app(argc, nullptr);
    QTemporaryDir dir;
    const QString notes = dir.filePath(u"notes.db"_s);
    QFile f(notes);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("this is only text, long enough to fill what a database header would be\n");
    f.close();
    EXPECT_EQ(common::DatabaseReason(ErrorOf(notes, u"SELECT * FROM AnswerLog"_s)),
              u"файл не является базой данных"_s);

    const QString empty = dir.filePath(u"empty.db"_s);
    ASSERT_TRUE(ErrorOf(empty, u"CREATE TABLE Other (a)"_s).isEmpty());
    EXPECT_EQ(common::DatabaseReason(ErrorOf(empty, u"SELECT * FROM AnswerLog"_s)),
              u"нет таблицы AnswerLog"_s);
    EXPECT_EQ(common::DatabaseReason(ErrorOf(empty, u"INSERT INTO Other (b) VALUES (1)"_s)),
              u"в таблице Other нет поля b"_s);
    EXPECT_EQ(common::DatabaseReason(
                  ErrorOf(empty, u"INSERT INTO Other VALUES (1)"_s, u"QSQLITE_OPEN_READONLY"_s)),
              u"база данных открыта только для чтения"_s);
}

TEST(DatabaseReason, KnownPhrasesAndUnknownTexts) {
    const struct {
        QString message, reason;
    } cases[] = {
        {u"database is locked Unable to fetch row"_s, u"база данных занята другой программой"_s},
        {u"database or disk is full Unable to commit transaction"_s, u"на диске нет места"_s},
        {u"database disk image is malformed"_s, u"файл базы данных поврежден"_s},
        {u"unable to open database file Error opening database"_s,
         u"не удается открыть файл базы данных"_s},
        {u" Unable to begin transaction"_s, u"не удается начать запись"_s},
        {u"файл закрыт для записи"_s, u"файл закрыт для записи"_s},
        {u"some other engine's words "_s, u"some other engine's words"_s},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(common::DatabaseReason(c.message), c.reason) << c.message.toStdString();
    }
}

// What the PostgreSQL driver reports (the client library's message, the server's, its SQLSTATE
// in brackets, then the driver's phrase), for the failures the tests' own server cannot show:
// password checks, a server that stops, a server that speaks English.
TEST(DatabaseReason, PostgreSqlMessagesAndCodes) {
    const QString connect =
        u"connection to server at \"db.example\" (10.0.0.5), port 5432 failed: "_s;
    const struct {
        QString message, code, reason;
    } cases[] = {
        {connect + u"FATAL:  password authentication failed for user \"ivanov\"\nQPSQL: Unable "
                   u"to connect"_s,
         {},
         u"сервер не принял пароль пользователя «ivanov»"_s},
        {u"подключиться к серверу \"db.example\" (10.0.0.5), порту 5432 не удалось: ВАЖНО:  "
         u"пользователь \"ivanov\" не прошёл проверку подлинности (по паролю)\nQPSQL: Unable to "
         u"connect"_s,
         {},
         u"сервер не принял пароль пользователя «ivanov»"_s},
        {connect +
             u"FATAL:  Peer authentication failed for user \"stat\"\nQPSQL: Unable to connect"_s,
         {},
         u"сервер не признал пользователя «stat»: имя в системе не совпадает с именем на сервере"_s},
        {connect + u"fe_sendauth: no password supplied\nQPSQL: Unable to connect"_s,
         {},
         u"сервер требует пароль, а в файле паролей (~/.pgpass) его нет"_s},
        {connect + u"FATAL:  no pg_hba.conf entry for host \"10.0.0.7\", user \"stat\", database "
                   u"\"course\", no encryption\nQPSQL: Unable to connect"_s,
         {},
         u"сервер не пускает пользователя «stat» в базу «course» с компьютера 10.0.0.7 (нет записи "
         u"в pg_hba.conf)"_s},
        {connect + u"FATAL:  role \"stat\" is not permitted to log in\nQPSQL: Unable to connect"_s,
         {},
         u"пользователю «stat» вход на сервер запрещен"_s},
        {connect + u"FATAL:  the database system is shutting down\nQPSQL: Unable to connect"_s,
         {},
         u"сервер останавливается"_s},
        {connect + u"FATAL:  the database system is starting up\nQPSQL: Unable to connect"_s,
         {},
         u"сервер еще запускается"_s},
        {connect + u"timeout expired\nQPSQL: Unable to connect"_s,
         {},
         u"сервер не ответил вовремя"_s},
        {connect + u"Network is unreachable\n\tIs the server running on that host and accepting "
                   u"TCP/IP connections?\nQPSQL: Unable to connect"_s,
         {},
         u"сервер недоступен по сети"_s},
        {connect + u"some new reason\nQPSQL: Unable to connect"_s,
         {},
         u"не удается подключиться к серверу"_s},
        {u"ERROR:  canceling statement due to statement timeout\n(57014) QPSQL: Unable to create "
         u"query"_s,
         u"57014"_s, u"сервер прервал запрос: он выполнялся слишком долго"_s},
        {u"ERROR:  cannot execute INSERT in a read-only transaction\n(25006) QPSQL: Unable to "
         u"create query"_s,
         u"25006"_s, u"база данных на сервере открыта только для чтения"_s},
        {u"FATAL:  terminating connection due to administrator command\nserver closed the "
         u"connection unexpectedly\n(57P01) QPSQL: Unable to create query"_s,
         u"57P01"_s, u"сервер закрыл подключение по команде администратора"_s},
        {u"server closed the connection unexpectedly\n\tThis probably means the server terminated "
         u"abnormally\n() QPSQL: Unable to create query"_s,
         {},
         u"связь с сервером прервалась"_s},
        {u"no connection to the server\n QPSQL: Unable to create query"_s,
         {},
         u"нет связи с сервером"_s},
        // By the code alone, whatever language the server's message is in.
        {u"FEHLER:  Passwort-Authentifizierung für Benutzer »ivanov« fehlgeschlagen"_s, u"28P01"_s,
         u"сервер не принял пароль"_s},
        {u"ERROR:  something about a table\n(42P01) QPSQL: Unable to prepare statement"_s,
         u"42P01"_s, u"на сервере нет такой таблицы"_s},
        {u"ERROR:  ...\n(08006) QPSQL: Unable to create query"_s, u"08006"_s,
         u"связь с сервером прервалась"_s},
        {u"ERROR:  ...\n(53100) QPSQL: Unable to create query"_s, u"53100"_s,
         u"на диске сервера нет места"_s},
        {u"ERROR:  ...\n(0A000) QPSQL: Unable to create query"_s, u"0A000"_s,
         u"не удается выполнить запрос к базе данных"_s},
        {u"ERROR:  ..."_s, u"0A000"_s, u"ошибка на сервере (код 0A000)"_s},
        // SQLite's codes are numbers, never read as a server's.
        {u"some other engine's words"_s, u"14"_s, u"some other engine's words"_s},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(common::DatabaseReason(c.message, c.code), c.reason) << c.message.toStdString();
    }
}

} // namespace
