// What only a server table has: roles and their rights, connection values that must stay values,
// a server that does not answer, many computers writing at once, and a server that stops mid-run.

#include "common/core/AppError.h"
#include "knowledgetest/core/ResultTableModel.h"
#include "knowledgetest/core/StatTables.h"
#include "knowledgetest/core/TableConnection.h"
#include "knowledgetest/tests/TestServer.h"

#include <QCoreApplication>
#include <QFile>
#include <QProcess>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QThread>
#include <QUrl>
#include <clocale>
#include <cstring>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <map>
#include <memory>
#include <netinet/in.h>
#include <set>
#include <sstream>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

using namespace Qt::StringLiterals;
using namespace knowledgetest;
using knowledgetest::pgtest::ScratchDatabase;
using ::testing::HasSubstr;

namespace {

std::string ErrorOf(const std::function<void()>& f) {
    try {
        f();
    } catch (const common::AppError& e) {
        return e.what();
    }
    return {};
}

AnswerRow Answer(int n) {
    return {QDate(2026, 12, 21),
            QTime(14, 5, 9),
            {u"Петрова"_s, u"Ольга"_s, {}, u"ОК-21"_s, u"12"_s},
            n,
            n,
            1,
            true};
}

QString Encoded(const QString& text) {
    return QString::fromLatin1(QUrl::toPercentEncoding(text));
}

// A student role, named with a quote and a blank so that only a quoted identifier names it. It may
// append to both tables and read the results (the statistics view), never read an answer (which
// would show the right options) nor change or delete a row.
TEST(ServerTables, StudentRoleMayAppendAndReadResultsButNeverChangeOrDelete) {
    ScratchDatabase db;
    const QString student = db.name() + u" o\"k"_s;
    const QString other = db.name() + u"_other"_s;
    ASSERT_EQ(db.exec({u"CREATE ROLE \""_s + db.name() + u" o\"\"k\" LOGIN"_s,
                       u"CREATE ROLE "_s + other + u" LOGIN"_s}),
              QString());
    CreateTableFile(TableKind::AnswerLog, db.uri(), student);
    CreateTableFile(TableKind::ResultTable, db.uri(), student);

    const QString asStudent = db.uri(student);
    CheckTableFile(TableKind::AnswerLog, asStudent);
    CheckTableFile(TableKind::ResultTable, asStudent);
    AppendAnswer(asStudent, Answer(1));
    AppendResult(asStudent, {QDate(2026, 12, 21), QTime(14, 6, 0), {}, 1, 0, 5});
    std::ostringstream csv;
    ExportCsv(asStudent, csv, TableKind::ResultTable);
    EXPECT_THAT(csv.str(), HasSubstr("2026-12-21,14:06:00,,,,,,1,0,5"));
    ResultTableModel grid;
    grid.open(asStudent);
    EXPECT_EQ(grid.rowCount(), 1);
    grid.close();

    for (const QString& sql :
         {u"SELECT \"N_qu\", \"N_ans\" FROM \"AnswerLog\""_s,
          u"UPDATE \"AnswerLog\" SET \"res\" = 'Пр.'"_s, u"DELETE FROM \"AnswerLog\""_s,
          u"TRUNCATE \"AnswerLog\""_s, u"DROP TABLE \"AnswerLog\""_s,
          u"ALTER TABLE \"AnswerLog\" ADD COLUMN x TEXT"_s, u"UPDATE \"ResultTable\" SET res = 5"_s,
          u"DELETE FROM \"ResultTable\""_s, u"TRUNCATE \"ResultTable\""_s,
          u"DROP TABLE \"ResultTable\""_s, u"CREATE TABLE \"Other\" (x TEXT)"_s}) {
        EXPECT_THAT(pgtest::ExecAs(db.folder(), db.name(), student, {sql}).toStdString(),
                    ::testing::AnyOf(HasSubstr("нет доступа"), HasSubstr("владельцем")))
            << sql.toStdString();
    }
    EXPECT_EQ(db.rows(u"SELECT count(*) FROM \"AnswerLog\""_s), QStringList{u"1"_s});
    EXPECT_EQ(db.rows(u"SELECT count(*) FROM \"ResultTable\""_s), QStringList{u"1"_s});

    // A role that was granted nothing fails the start check with a plain reason.
    EXPECT_THAT(ErrorOf([&] { CheckTableFile(TableKind::AnswerLog, db.uri(other)); }),
                HasSubstr("нет права добавлять строки (INSERT)"));
    ASSERT_EQ(db.exec({u"GRANT INSERT ON \"ResultTable\" TO "_s + other}), QString());
    EXPECT_THAT(ErrorOf([&] { CheckTableFile(TableKind::ResultTable, db.uri(other)); }),
                HasSubstr("нет права читать строки (SELECT)"));
    EXPECT_THAT(ErrorOf([&] { CreateTableFile(TableKind::AnswerLog, db.uri(), u"nobody here"_s); }),
                HasSubstr("таблица уже есть"));
}

TEST(ServerTables, CreateRefusesAnUnknownRoleAndLeavesNoTable) {
    ScratchDatabase db;
    EXPECT_THAT(
        ErrorOf([&] { CreateTableFile(TableKind::AnswerLog, db.uri(), u"no such role"_s); }),
        HasSubstr("нет роли «no such role»"));
    EXPECT_EQ(db.rows(u"SELECT to_regclass('\"AnswerLog\"') IS NULL"_s), QStringList{u"true"_s});
}

// Values of the URI reach the server as values: a database or user name that looks like further
// connection keywords is looked up under its whole name.
TEST(ServerTables, ConnectionValuesAreNeverReadAsKeywords) {
    const QString folder = pgtest::SharedServerFolder();
    const QString database = u"x' host=/nonexistent dbname=postgres"_s;
    const QString uri = u"postgresql:///"_s + Encoded(database) + u"?host="_s + Encoded(folder) +
                        u"&user=postgres"_s;
    const std::string error = ErrorOf([&] { CheckTableFile(TableKind::AnswerLog, uri); });
    EXPECT_THAT(error, HasSubstr("на сервере нет базы данных «" + database.toStdString() + "»"));
    EXPECT_THAT(error, HasSubstr(uri.toStdString()));

    const QString user = u"postgres' user=postgres"_s;
    EXPECT_THAT(ErrorOf([&] {
                    CheckTableFile(TableKind::AnswerLog,
                                   pgtest::ServerUri(folder, u"postgres"_s, user));
                }),
                HasSubstr("на сервере нет пользователя «" + user.toStdString() + "»"));
}

// A port on this computer that nothing listens on: one the system gave and that was closed.
int ClosedPort() {
    const int s = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t size = sizeof address;
    if (s < 0 || ::bind(s, reinterpret_cast<sockaddr*>(&address), size) != 0 ||
        ::getsockname(s, reinterpret_cast<sockaddr*>(&address), &size) != 0) {
        throw std::runtime_error("no free port");
    }
    ::close(s);
    return ntohs(address.sin_port);
}

// What the server and its client library say when a table cannot be reached reaches the student
// as a Russian sentence naming the table, the server and the reason, whatever language the
// client library and the server speak (the server of the tests speaks Russian; the recorder runs
// in the C locale, where the client library speaks English).
TEST(ServerTables, EveryFailureIsSaidInRussianWithTheTableAndServer) {
    const QString folder = pgtest::SharedServerFolder();
    ScratchDatabase db;
    const QString student = db.name() + u"_student"_s;
    ASSERT_EQ(db.exec({u"CREATE ROLE "_s + student + u" LOGIN"_s}), QString());
    ScratchDatabase withTable;
    CreateTableFile(TableKind::AnswerLog, withTable.uri());
    QTemporaryDir noServer;
    const QString tcp = u"postgresql://postgres@127.0.0.1:"_s + QString::number(ClosedPort()) +
                        u"/stat?connect_timeout=5"_s;
    const QString unknownHost = u"postgresql://postgres@nosuch.invalid/stat?connect_timeout=5"_s;
    const QString wrongDatabase = pgtest::ServerUri(folder, u"no_such_db"_s);
    const QString wrongUser = pgtest::ServerUri(folder, db.name(), u"no_such_role"_s);
    const QString stopped = pgtest::ServerUri(noServer.path(), u"stat"_s);
    const struct {
        QString uri, reason;
    } cases[] = {
        {wrongDatabase, u"на сервере нет базы данных «no_such_db»"_s},
        {wrongUser, u"на сервере нет пользователя «no_such_role»"_s},
        {stopped, u"сервер не запущен: нет его сокета "_s + noServer.path() + u"/.s.PGSQL.5432"_s},
        {tcp, u"сервер не принимает подключения (не запущен или адрес неверен)"_s},
        {unknownHost, u"не найден компьютер с именем «nosuch.invalid»"_s},
        {db.uri(), u"нет таблицы AnswerLog"_s},                              // 42P01 on the insert
        {withTable.uri(student), u"нет прав доступа к таблице AnswerLog"_s}, // 42501
    };
    const std::string before = std::setlocale(LC_ALL, nullptr);
    for (const char* locale : {"ru_RU.UTF-8", "C.UTF-8"}) {
        ASSERT_NE(std::setlocale(LC_ALL, locale), nullptr) << locale;
        for (const auto& c : cases) {
            EXPECT_EQ(ErrorOf([&] { AppendAnswer(c.uri, Answer(1)); }),
                      (u"Не удается записать строку в таблицу AnswerLog на сервере "_s + c.uri +
                       u": "_s + c.reason)
                          .toStdString())
                << locale;
        }
        // A connection the server's administrator ends while it is open.
        {
            QSqlDatabase connection =
                QSqlDatabase::addDatabase(u"QPSQL"_s, u"ended"_s + QString::fromLatin1(locale));
            connection.setHostName(folder);
            connection.setDatabaseName(db.name());
            connection.setUserName(u"postgres"_s);
            ASSERT_TRUE(connection.open());
            QSqlQuery query(connection);
            ASSERT_TRUE(query.exec(u"SELECT pg_backend_pid()"_s) && query.next());
            const QString pid = query.value(0).toString();
            ASSERT_EQ(db.exec({u"SELECT pg_terminate_backend("_s + pid + u')'}), QString());
            EXPECT_FALSE(query.exec(u"SELECT 1"_s));
            EXPECT_EQ(ErrorReason(query.lastError()).toStdString(),
                      "сервер закрыл подключение по команде администратора")
                << locale;
        }
        QSqlDatabase::removeDatabase(u"ended"_s + QString::fromLatin1(locale));
    }
    std::setlocale(LC_ALL, before.c_str());
}

TEST(ServerTables, ExportAndCopyOfADatabaseWithBothTablesNeedTheKind) {
    ScratchDatabase db;
    CreateTableFile(TableKind::AnswerLog, db.uri());
    EXPECT_EQ(DetectTableKind(db.uri()), TableKind::AnswerLog);
    CreateTableFile(TableKind::ResultTable, db.uri());
    std::ostringstream out;
    EXPECT_THAT(ErrorOf([&] { ExportCsv(db.uri(), out); }), HasSubstr("укажите"));
    EXPECT_THAT(ErrorOf([&] { CopyTable(db.uri(), db.uri()); }), HasSubstr("укажите"));
    AppendResult(db.uri(), {QDate(2026, 1, 2), QTime(9, 0, 0), {}, 7, 3, 4});
    ExportCsv(db.uri(), out, TableKind::ResultTable);
    EXPECT_EQ(out.str(), "Date_,Time_,Family,Name,FN,Group,NZ,t_ansv,f_ansv,res,Attempt\r\n"
                         "2026-01-02,09:00:00,,,,,,7,3,4,\r\n");
}

// A socket that takes the connection and never answers, as a hung server would: the connection
// is given up after the connect timeout, with an error naming the server.
TEST(ServerTables, ServerThatNeverAnswersIsGivenUp) {
    QTemporaryDir dir;
    const int listener = ::socket(AF_UNIX, SOCK_STREAM, 0);
    ASSERT_GE(listener, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    const QByteArray path = QFile::encodeName(dir.filePath(u".s.PGSQL.5432"_s));
    ASSERT_LT(static_cast<std::size_t>(path.size()), sizeof address.sun_path);
    std::memcpy(address.sun_path, path.constData(), static_cast<std::size_t>(path.size()));
    ASSERT_EQ(::bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    ASSERT_EQ(::listen(listener, 4), 0);
    const QString uri =
        u"postgresql:///stat?host="_s + Encoded(dir.path()) + u"&connect_timeout=1"_s;
    const std::string error = ErrorOf([&] { AppendAnswer(uri, Answer(1)); });
    ::close(listener);
    EXPECT_EQ(error, "Не удается записать строку в таблицу AnswerLog на сервере " +
                         uri.toStdString() + ": сервер не ответил вовремя");
}

struct Helper {
    std::unique_ptr<QProcess> process = std::make_unique<QProcess>();
    std::set<int> ok, failed;

    void start(const QString& table, int rows, const QString& tag, QStringList more = {}) {
        process->setProcessChannelMode(QProcess::SeparateChannels);
        process->start(QStringLiteral(APPEND_HELPER),
                       QStringList{table, QString::number(rows), tag} + more);
    }
    void finish() {
        ASSERT_TRUE(process->waitForFinished(180000));
        ASSERT_EQ(process->exitStatus(), QProcess::NormalExit);
        for (const QByteArray& line : process->readAllStandardOutput().split('\n')) {
            if (line.startsWith("ok ")) {
                ok.insert(line.mid(3).toInt());
            } else if (line.startsWith("failed ")) {
                failed.insert(line.mid(7).toInt());
            }
        }
    }
};

// Every row of one writer on the server, by its "Nquest", with how often each is there.
std::map<QString, std::map<int, int>> StoredRows(const ScratchDatabase& db) {
    std::map<QString, std::map<int, int>> stored;
    for (const QString& row : db.rows(u"SELECT \"Family\", \"Nquest\" FROM \"AnswerLog\""_s)) {
        ++stored[row.section(u'|', 0, 0)][row.section(u'|', 1).toInt()];
    }
    return stored;
}

TEST(ServerTables, HundredComputersAppendingAtOnceLoseAndRepeatNoRow) {
    int argc = 1;
    char name[] = "test";
    char* argv[] = {name, nullptr};
    QCoreApplication app(argc, argv);
    ScratchDatabase db;
    CreateTableFile(TableKind::AnswerLog, db.uri());
    constexpr int kWriters = 100;
    constexpr int kRows = 5;
    std::vector<Helper> writers(kWriters);
    for (int w = 0; w < kWriters; ++w) {
        writers[w].start(db.uri(), kRows, u"w"_s + QString::number(w));
    }
    std::size_t acknowledged = 0;
    for (Helper& writer : writers) {
        writer.finish();
        acknowledged += writer.ok.size();
    }
    const auto stored = StoredRows(db);
    std::size_t rows = 0;
    for (int w = 0; w < kWriters; ++w) {
        const auto& mine = stored.count(u"w"_s + QString::number(w))
                               ? stored.at(u"w"_s + QString::number(w))
                               : std::map<int, int>{};
        for (const int n : writers[w].ok) {
            EXPECT_EQ(mine.count(n) ? mine.at(n) : 0, 1) << "writer " << w << " row " << n;
        }
        for (const auto& [n, times] : mine) {
            rows += static_cast<std::size_t>(times);
        }
    }
    EXPECT_EQ(rows, acknowledged); // nothing stored that was not acknowledged
    EXPECT_EQ(acknowledged, static_cast<std::size_t>(kWriters * kRows));
}

// The server goes down while a test writes, and comes back: the writes in between fail visibly,
// every acknowledged one is there once, nothing else is, and the writes after it succeed.
TEST(ServerTables, ServerStoppedAndStartedMidRun) {
    int argc = 1;
    char name[] = "test";
    char* argv[] = {name, nullptr};
    QCoreApplication app(argc, argv);
    pgtest::OwnServer server;
    ScratchDatabase db(server.folder());
    CreateTableFile(TableKind::AnswerLog, db.uri());

    Helper writer;
    writer.start(db.uri(), 300, u"w"_s, {u"--keep-going"_s, u"--pause"_s, u"15"_s});
    QThread::msleep(800);
    server.down();
    QThread::msleep(1000);
    server.up();
    writer.finish();

    ASSERT_FALSE(writer.failed.empty());
    ASSERT_FALSE(writer.ok.empty());
    EXPECT_LT(*writer.ok.begin(), *writer.failed.begin());   // writes before the stop succeeded
    EXPECT_GT(*writer.ok.rbegin(), *writer.failed.rbegin()); // and again after the start
    EXPECT_EQ(writer.ok.size() + writer.failed.size(), 300u);
    const auto stored = StoredRows(db);
    std::map<int, int> expected;
    for (const int n : writer.ok) {
        expected[n] = 1;
    }
    const std::map<int, int> mine = stored.count(u"w"_s) ? stored.at(u"w"_s) : std::map<int, int>{};
    EXPECT_EQ(mine, expected);
}

} // namespace
