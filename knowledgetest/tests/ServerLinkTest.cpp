// The recorder's link to a department's server as it is run: TCP with TLS (the server's
// certificate checked) and scram-sha-256, the recorder's own password file that a student's
// account cannot read, a pooler in front, and a relay that stops answering in the middle of an
// append.

#include "common/core/AppError.h"
#include "common/core/ConfigFile.h"
#include "knowledgetest/core/LocalRecorder.h"
#include "knowledgetest/core/PipeRecorder.h"
#include "knowledgetest/core/StatTables.h"
#include "knowledgetest/core/TestRun.h"
#include "knowledgetest/core/TestSettings.h"
#include "knowledgetest/tests/TestServer.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QRandomGenerator>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QThread>
#include <QUrl>
#include <csignal>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <map>
#include <set>
#include <sys/stat.h>
#include <unistd.h>

using namespace Qt::StringLiterals;
using namespace knowledgetest;
using pgtest::ScratchDatabase;
using ::testing::HasSubstr;

namespace {

std::string ErrorOf(const std::function<void()>& call) {
    try {
        call();
    } catch (const common::AppError& e) {
        return e.what();
    }
    return {};
}

void Write(const QString& path, const QString& text, QFile::Permissions rights = {}) {
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate)) << path.toStdString();
    f.write(text.toUtf8());
    f.close();
    if (rights) {
        ASSERT_TRUE(f.setPermissions(rights));
    }
}

// A login role of the database with a password of its own, and a libpq password file in folder
// that holds it (mode 0600, as libpq demands).
QString MakePasswordRole(const ScratchDatabase& db, const QString& passfile) {
    const QString role = db.name() + u"_rec"_s;
    const QString password = QString::number(QRandomGenerator::system()->generate64(), 16);
    EXPECT_EQ(db.exec({u"CREATE ROLE "_s + role + u" LOGIN PASSWORD '"_s + password + u"'"_s}),
              QString());
    Write(passfile, u"localhost:*:"_s + db.name() + u':' + role + u':' + password + u'\n',
          QFile::ReadOwner | QFile::WriteOwner);
    return role;
}

// A login role that logs in by a client certificate, and its certificate, key (mode 0600) and the
// server's certificate authority in keyFolder, named as the recorder looks for them.
QString MakeCertificateRole(const ScratchDatabase& db, const QString& keyFolder) {
    const QString role = db.name() + u"_cert"_s;
    EXPECT_EQ(db.exec({u"CREATE ROLE "_s + role + u" LOGIN IN ROLE course_cert"_s}), QString());
    EXPECT_TRUE(QDir().mkpath(keyFolder));
    const QString ca = pgtest::CaCertificate(db.folder());
    QProcess openssl;
    openssl.setWorkingDirectory(keyFolder);
    openssl.setProcessChannelMode(QProcess::MergedChannels);
    for (const QStringList& arguments :
         {QStringList{u"req"_s, u"-newkey"_s, u"ec"_s, u"-pkeyopt"_s,
                      u"ec_paramgen_curve:prime256v1"_s, u"-nodes"_s, u"-subj"_s, u"/CN="_s + role,
                      u"-keyout"_s, u"client.key"_s, u"-out"_s, u"client.csr"_s},
          QStringList{u"x509"_s, u"-req"_s, u"-in"_s, u"client.csr"_s, u"-CA"_s, ca, u"-CAkey"_s,
                      db.folder() + u"/ca.key"_s, u"-set_serial"_s,
                      QString::number(QRandomGenerator::system()->bounded(1, 1 << 30)), u"-days"_s,
                      u"1"_s, u"-out"_s, u"client.crt"_s}}) {
        openssl.start(u"openssl"_s, arguments);
        EXPECT_TRUE(openssl.waitForFinished(30000));
        EXPECT_EQ(openssl.exitCode(), 0) << openssl.readAll().toStdString();
    }
    QFile::remove(keyFolder + u"/client.csr"_s);
    EXPECT_TRUE(
        QFile::setPermissions(keyFolder + u"/client.key"_s, QFile::ReadOwner | QFile::WriteOwner));
    EXPECT_TRUE(QFile::copy(ca, keyFolder + u"/root.crt"_s));
    return role;
}

int RightOptionOf(int question) {
    return question % 5 + 1;
}

// A course folder whose two tables are the server's, at uri, with its own password file
// "pgpass" where the recorder looks by default.
struct ServerCourse {
    QTemporaryDir dir;
    QString own = dir.path() + u'/';
    ScratchDatabase db;
    QString role;

    explicit ServerCourse(int nTest) {
        role = MakePasswordRole(db, own + u"pgpass"_s);
        CreateTableFile(TableKind::AnswerLog, db.uri(), role);
        CreateTableFile(TableKind::ResultTable, db.uri(), role);
        QString questions;
        for (int n = 1; n <= 10; ++n) {
            questions += u"[q%1]\nq=Вопрос %1\na1=1\na2=2\na3=3\na4=4\na5=5\nta=%2\n"_s.arg(n).arg(
                RightOptionOf(n));
        }
        Write(own + u"questions.ini"_s, questions);
        Write(own + u"reg.ini"_s, u"[RegData]\nFamily=Соколова\nName=Анна\nNZ=47\n"_s);
        nTest_ = nTest;
        point(0);
    }

    // The tables reached at port (0: the server's own) as user (empty: the password role).
    void point(int port, const QString& user = {}) {
        const QString uri =
            pgtest::TlsUri(db.folder(), db.name(), user.isEmpty() ? role : user, port);
        Write(own + u"mc.ini"_s, u"[Files]\nFileAnsQuest=questions.ini\nFileInfReg=reg.ini\n"
                                 u"w=%1\nFileTestTable=%1\nFileEnableAccess=access.ini\n"
                                 u"[TestSettings]\nNQuestions=11\nNQuestionsTest=%2\n"_s.arg(
                                     uri, QString::number(nTest_)));
    }

    QStringList answers() const {
        return db.rows(u"SELECT \"Nquest\" FROM \"AnswerLog\" ORDER BY \"Row_\""_s);
    }
    QStringList results() const {
        return db.rows(u"SELECT t_ansv, f_ansv, res FROM \"ResultTable\" ORDER BY \"Row_\""_s);
    }

private:
    int nTest_ = 3;
};

struct Exit {
    int code;
    QString out;
};

Exit RunCommand(const QStringList& command) {
    QProcess process;
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start(command.front(), command.mid(1));
    if (!process.waitForFinished(60000)) {
        process.kill();
        process.waitForFinished();
        return {-1, u"timed out"_s};
    }
    return {process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1,
            QString::fromLocal8Bit(process.readAll())};
}

// A user account of the machine for one test, removed at the end of its scope.
class StudentAccount {
public:
    StudentAccount() : name_(u"ocpgstudent"_s + QString::number(::getpid())) {
        RunCommand({u"userdel"_s, name_});
        made_ = RunCommand({u"useradd"_s, u"-M"_s, u"-N"_s, u"-d"_s, u"/nonexistent"_s, u"-s"_s,
                            u"/usr/sbin/nologin"_s, name_})
                    .code == 0;
    }
    ~StudentAccount() {
        if (made_) {
            RunCommand({u"pkill"_s, u"-KILL"_s, u"-u"_s, name_});
            RunCommand({u"userdel"_s, name_});
        }
    }
    bool made() const { return made_; }
    // Runs a command as the student with an empty environment but for vars.
    Exit run(const QStringList& vars, const QStringList& command) const {
        return RunCommand(QStringList{u"runuser"_s, u"-u"_s, name_, u"--"_s, u"env"_s, u"-i"_s,
                                      u"PATH=/usr/bin:/bin"_s} +
                          vars + command);
    }

private:
    QString name_;
    bool made_ = false;
};

} // namespace

// The recorder's password file sits in the course folder readable by its account alone. A
// student's account cannot use it by any libpq program: not named as the password file, not as
// the environment's; the same commands as the file's owner connect, so only the rights stop
// the student.
TEST(RecorderCredentials, StudentAccountCannotConnectWithWhatItCanRead) {
    ASSERT_EQ(::geteuid(), 0u) << "this test makes a user account and must run as root";
    ServerCourse course(3);
    ASSERT_EQ(::chmod(QFile::encodeName(course.dir.path()).constData(), 0755), 0);
    const StudentAccount student;
    ASSERT_TRUE(student.made()) << "no student account could be made";
    const QString passfile = course.own + u"pgpass"_s;
    const QString folder = course.db.folder();
    const QString conninfo = u"host=localhost hostaddr=127.0.0.1 port="_s +
                             QString::number(pgtest::TcpPort(folder)) + u" dbname="_s +
                             course.db.name() + u" user="_s + course.role;
    const QString named = conninfo + u" sslmode=require passfile="_s + passfile;
    const QString psql = u"psql"_s;

    const Exit owner = RunCommand(
        {u"env"_s, u"-i"_s, u"PATH=/usr/bin:/bin"_s, psql, named, u"-tAc"_s, u"SELECT 7"_s});
    ASSERT_EQ(owner.code, 0) << owner.out.toStdString();
    ASSERT_EQ(owner.out.trimmed(), u"7"_s);

    // The same for a client certificate in the recorder's key folder.
    const QString keys = course.own + u"pg"_s;
    const QString certificateRole = MakeCertificateRole(course.db, keys);
    const QString byCertificate =
        u"host=localhost hostaddr=127.0.0.1 port="_s + QString::number(pgtest::TcpPort(folder)) +
        u" dbname="_s + course.db.name() + u" user="_s + certificateRole +
        u" sslmode=verify-full sslcert="_s + keys + u"/client.crt sslkey="_s + keys +
        u"/client.key sslrootcert="_s + keys + u"/root.crt"_s;
    const Exit certificateOwner = RunCommand({u"env"_s, u"-i"_s, u"PATH=/usr/bin:/bin"_s, psql,
                                              byCertificate, u"-tAc"_s, u"SELECT 7"_s});
    ASSERT_EQ(certificateOwner.code, 0) << certificateOwner.out.toStdString();

    EXPECT_NE(student.run({}, {u"cat"_s, passfile}).code, 0);
    EXPECT_NE(student.run({}, {u"cat"_s, keys + u"/client.key"_s}).code, 0);
    for (const auto& [vars, target] :
         {std::pair{QStringList{}, named},
          std::pair{QStringList{u"PGPASSFILE="_s + passfile}, conninfo + u" sslmode=require"_s},
          std::pair{QStringList{u"HOME=/nonexistent"_s}, conninfo + u" sslmode=require"_s},
          std::pair{QStringList{}, byCertificate},
          // The trusted socket is in a folder only the server's account may enter.
          std::pair{QStringList{}, u"host="_s + folder + u" dbname=postgres user=postgres"_s}}) {
        const Exit tried = student.run(vars, {psql, target, u"-w"_s, u"-tAc"_s, u"SELECT 7"_s});
        EXPECT_NE(tried.code, 0) << target.toStdString() << "\n" << tried.out.toStdString();
        EXPECT_FALSE(tried.out.split(u'\n').contains(u"7"_s)) << target.toStdString();
    }
}

// The recorder process records a whole test over TLS with the password file of its folder,
// named to libpq by itself: a PGPASSFILE in its environment with a wrong password plays no part.
TEST(RecorderCredentials, WholeTestWithTheRecordersPasswordFileRecords) {
    ServerCourse course(3);
    const QString wrong = course.own + u"wrong-pgpass"_s;
    Write(wrong, u"*:*:*:*:not-the-password\n"_s, QFile::ReadOwner | QFile::WriteOwner);
    qputenv("PGPASSFILE", QFile::encodeName(wrong));
    {
        PipeRecorder recorder(QStringLiteral(TEST_RECORDER), {course.own});
        qunsetenv("PGPASSFILE");
        EXPECT_EQ(recorder.Registration().Family, u"Соколова"_s);
        recorder.BeginTest();
        for (int ordinal = 1; ordinal <= 3; ++ordinal) {
            const qint32 number = recorder.DrawQuestion();
            recorder.Question(number);
            EXPECT_TRUE(recorder.Answer({ordinal, number, RightOptionOf(number)}).right);
        }
        EXPECT_EQ(recorder.Finish().grade, 5);
    }
    qunsetenv("PGPASSFILE");
    EXPECT_EQ(course.answers(), (QStringList{u"1"_s, u"2"_s, u"3"_s}));
    EXPECT_EQ(course.results(), QStringList{u"3|0|5"_s});
}

// The recorder finds a client certificate, its key and the server's authority in its key folder
// ("pg/" of the test folder) and names them to libpq: the address names neither, and the server's
// certificate is checked (verify-full).
TEST(RecorderCredentials, WholeTestWithTheRecordersClientCertificateRecords) {
    ServerCourse course(2);
    const QString role = MakeCertificateRole(course.db, course.own + u"pg"_s);
    for (const TableKind kind :
         {TableKind::AnswerLog, TableKind::ResultTable, TableKind::Attempts}) {
        ASSERT_EQ(course.db.exec({u"GRANT "_s + StudentRights(kind) + u" ON \""_s +
                                  TableName(kind) + u"\" TO "_s + role}),
                  QString());
    }
    QFile::remove(course.own + u"pgpass"_s);
    const QString uri = u"postgresql://"_s + role + u"@localhost:"_s +
                        QString::number(pgtest::TcpPort(course.db.folder())) + u'/' +
                        course.db.name() + u"?hostaddr=127.0.0.1&sslmode=verify-full"_s;
    Write(course.own + u"mc.ini"_s,
          u"[Files]\nFileAnsQuest=questions.ini\nFileInfReg=reg.ini\n"
          u"w=%1\nFileTestTable=%1\nFileEnableAccess=access.ini\n"
          u"[TestSettings]\nNQuestions=11\nNQuestionsTest=2\n"_s.arg(uri));
    {
        PipeRecorder recorder(QStringLiteral(TEST_RECORDER), {course.own});
        recorder.BeginTest();
        for (int ordinal = 1; ordinal <= 2; ++ordinal) {
            const qint32 number = recorder.DrawQuestion();
            recorder.Question(number);
            recorder.Answer({ordinal, number, RightOptionOf(number)});
        }
        EXPECT_EQ(recorder.Finish().grade, 5);
    }
    EXPECT_EQ(course.answers(), (QStringList{u"1"_s, u"2"_s}));
    EXPECT_EQ(course.results(), QStringList{u"2|0|5"_s});
}

// A relay between the recorder and the server is stopped before an answer: the kernel still takes
// the bytes, nothing answers. The recorder cuts the link at its own deadline, well before the
// window would give up on it; the run shows the answer as not counted and the table holds no row
// of it. Started again, the relay carries the answer given again, once.
TEST(ServerLink, StoppedRelayIsCutAtTheDeadlineAndTheRunAndTheTableAgree) {
    ServerCourse course(2);
    QProcess relay;
    relay.start(QStringLiteral(TCP_RELAY), {QString::number(pgtest::TcpPort(course.db.folder()))});
    ASSERT_TRUE(relay.waitForReadyRead(10000));
    const int port = relay.readLine().trimmed().toInt();
    ASSERT_GT(port, 0);
    course.point(port);

    UseServerCredentials(CredentialsIn(course.own + u"pgpass"_s, course.own + u"pg/"_s));
    TestFiles files(ReadTestSettings(common::ConfigFile(course.own + u"mc.ini"_s)), course.own);
    const RunSettings settings =
        ApplyLimits(ReadTestSettings(common::ConfigFile(course.own + u"mc.ini"_s)));
    LocalRecorder recorder(files, settings, 3);
    TestRun run(settings, recorder);
    ASSERT_TRUE(run.AskFirstQuestion());
    run.ChainEnded();
    run.Choose(RightOptionOf(run.currentQuestion()));
    ASSERT_TRUE(run.Answer());
    ASSERT_TRUE(run.ChainEnded());
    run.ChainEnded();
    ASSERT_EQ(run.phase(), TestPhase::OptionsShown);
    run.Choose(RightOptionOf(run.currentQuestion()));

    ASSERT_EQ(::kill(static_cast<pid_t>(relay.processId()), SIGSTOP), 0);
    QElapsedTimer clock;
    clock.start();
    const std::string error = ErrorOf([&] { run.Answer(); });
    const qint64 took = clock.elapsed();
    ::kill(static_cast<pid_t>(relay.processId()), SIGCONT);
    EXPECT_THAT(error, HasSubstr("не ответил за 10 с"));
    EXPECT_GE(took, kServerStepDeadlineMs - 500);
    EXPECT_LT(took, kServerStepDeadlineMs + 3000);
    EXPECT_EQ(run.phase(), TestPhase::OptionsShown); // "Ответ" usable, the answer not counted
    EXPECT_EQ(run.rightCount(), 1);
    EXPECT_EQ(course.answers(), QStringList{u"1"_s});

    const auto step = run.Answer(); // through the relay again, on a new connection
    ASSERT_TRUE(step && step->last);
    EXPECT_EQ(run.rightCount(), 2);
    run.Finish();
    QThread::msleep(300); // whatever the stopped relay still held has reached the server
    EXPECT_EQ(course.answers(), (QStringList{u"1"_s, u"2"_s}));
    EXPECT_EQ(course.results(), QStringList{u"2|0|5"_s});
    UseServerCredentials({});
    relay.kill();
    relay.waitForFinished();
}

namespace {

// Writers that each check the tables and keep one connection, as a test's recorder does, through
// a pooler; every acknowledged row must be there once and nothing else.
void WritersThroughPoolerLoseAndRepeatNothing(pgtest::Pooling mode, int writers, int rows) {
    ScratchDatabase db;
    CreateTableFile(TableKind::AnswerLog, db.uri());
    CreateTableFile(TableKind::ResultTable, db.uri());
    const QString uri = pgtest::PoolerUri(db.folder(), db.name(), mode);
    std::vector<std::unique_ptr<QProcess>> processes;
    for (int w = 0; w < writers; ++w) {
        auto process = std::make_unique<QProcess>();
        process->start(QStringLiteral(APPEND_HELPER),
                       {uri, QString::number(rows), u"w"_s + QString::number(w), u"--kept"_s});
        processes.push_back(std::move(process));
    }
    std::map<QString, std::set<int>> acknowledged;
    QStringList failures;
    for (int w = 0; w < writers; ++w) {
        QProcess& process = *processes[static_cast<std::size_t>(w)];
        ASSERT_TRUE(process.waitForFinished(240000));
        for (const QByteArray& line : process.readAllStandardOutput().split('\n')) {
            if (line.startsWith("ok ")) {
                acknowledged[u"w"_s + QString::number(w)].insert(line.mid(3).toInt());
            }
        }
        const QString err = QString::fromUtf8(process.readAllStandardError()).trimmed();
        if (!err.isEmpty()) {
            failures << err;
        }
    }
    EXPECT_TRUE(failures.isEmpty()) << failures.mid(0, 3).join(u'\n').toStdString();
    std::map<QString, std::map<int, int>> stored;
    for (const QString& row : db.rows(u"SELECT \"Family\", \"Nquest\" FROM \"AnswerLog\""_s)) {
        ++stored[row.section(u'|', 0, 0)][row.section(u'|', 1).toInt()];
    }
    int total = 0;
    for (int w = 0; w < writers; ++w) {
        const QString tag = u"w"_s + QString::number(w);
        EXPECT_EQ(acknowledged[tag].size(), static_cast<std::size_t>(rows)) << tag.toStdString();
        for (const auto& [n, times] : stored[tag]) {
            EXPECT_EQ(times, 1) << tag.toStdString() << " row " << n;
            EXPECT_TRUE(acknowledged[tag].count(n)) << tag.toStdString() << " row " << n;
            total += times;
        }
    }
    EXPECT_EQ(total, writers * rows);
}

} // namespace

TEST(Poolers, ThreeHundredWritersInTransactionPoolingLoseAndRepeatNothing) {
    int argc = 1;
    char name[] = "test";
    char* argv[] = {name, nullptr};
    QCoreApplication app(argc, argv);
    WritersThroughPoolerLoseAndRepeatNothing(pgtest::Pooling::Transaction, 300, 4);
}

TEST(Poolers, WritersInSessionPoolingLoseAndRepeatNothing) {
    int argc = 1;
    char name[] = "test";
    char* argv[] = {name, nullptr};
    QCoreApplication app(argc, argv);
    WritersThroughPoolerLoseAndRepeatNothing(pgtest::Pooling::Session, 40, 4);
}

// The statement timeout set inside each transaction holds through either pooler: an append that
// waits for a lock another session holds is given up by the server, before the recorder's own
// deadline, and the check of the table and the statistics reads work there too.
TEST(Poolers, StatementTimeoutHoldsInsideTheTransaction) {
    ScratchDatabase db;
    CreateTableFile(TableKind::AnswerLog, db.uri());
    CreateTableFile(TableKind::ResultTable, db.uri());
    for (const pgtest::Pooling mode : {pgtest::Pooling::Session, pgtest::Pooling::Transaction}) {
        const QString uri = pgtest::PoolerUri(db.folder(), db.name(), mode);
        CheckTableFile(TableKind::AnswerLog, uri);
        CheckTableFile(TableKind::ResultTable, uri);
        AppendResult(uri, {QDate(2026, 1, 2), QTime(9, 0, 0), {}, 7, 3, 4});
        EXPECT_FALSE(ReadRows(TableKind::ResultTable, uri).empty());

        const QString name = u"locker"_s + QString::number(static_cast<int>(mode));
        {
            QSqlDatabase locker = QSqlDatabase::addDatabase(u"QPSQL"_s, name);
            locker.setHostName(db.folder());
            locker.setDatabaseName(db.name());
            locker.setUserName(u"postgres"_s);
            ASSERT_TRUE(locker.open());
            QSqlQuery lock(locker);
            ASSERT_TRUE(lock.exec(u"BEGIN"_s));
            ASSERT_TRUE(lock.exec(u"LOCK TABLE \"AnswerLog\" IN ACCESS EXCLUSIVE MODE"_s));
            QElapsedTimer clock;
            clock.start();
            const std::string error = ErrorOf([&] {
                AppendAnswer(uri, {QDate(2026, 1, 2), QTime(9, 0, 0), {}, 1, 1, 1, true});
            });
            const qint64 took = clock.elapsed();
            EXPECT_THAT(error, HasSubstr("Не удается записать строку в таблицу AnswerLog"));
            EXPECT_THAT(error, ::testing::Not(HasSubstr("не ответил за")));
            EXPECT_GE(took, kStatementTimeoutMs - 500);
            EXPECT_LT(took, kServerStepDeadlineMs);
            lock.exec(u"ROLLBACK"_s);
            locker.close();
        }
        QSqlDatabase::removeDatabase(name);
    }
    EXPECT_EQ(db.rows(u"SELECT count(*) FROM \"AnswerLog\""_s), QStringList{u"0"_s});
}
