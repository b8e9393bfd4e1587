// SQLite's English messages, as Qt's driver reports them, become Russian reasons.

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

} // namespace
