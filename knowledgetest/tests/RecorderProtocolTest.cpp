// The recorder's line protocol: one test as a table of numbered messages and the recorder's
// answers, a table of the requests it refuses (each ends the session) and a failure that may be
// retried, on real files; then the real recorder process behind the window's PipeRecorder: its
// attempts, their limits, an older table file, a window that goes away mid-test, and a recorder
// whose replies come late or out of step.

#include "knowledgetest/core/RecorderProtocol.h"

#include "common/core/AppError.h"
#include "common/core/ConfigFile.h"
#include "knowledgetest/core/LocalRecorder.h"
#include "knowledgetest/core/PipeRecorder.h"
#include "knowledgetest/core/QuestionDraw.h"
#include "knowledgetest/core/RecorderIdentity.h"
#include "knowledgetest/core/StatTables.h"

#include <QFile>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <optional>

using namespace Qt::StringLiterals;
using namespace knowledgetest;

namespace {

struct Course : ::testing::Test {
    QTemporaryDir dir;
    QString own = dir.path() + u'/';

    void SetUp() override {
        Write(u"mc.ini"_s, u"[Files]\nFileAnsQuest=questions.ini\nFileInfReg=reg.ini\n"
                           u"w=results.db\nFileTestTable=answers.db\nFileEnableAccess=access.ini\n"
                           u"[TestSettings]\nNQuestions=4\nNQuestionsTest=2\nNErrors=4\n"_s);
        // Question N: its right option is N; its text holds a tab, its third option a backslash.
        QString questions;
        for (int n = 1; n <= 3; ++n) {
            questions += u"[q%1]\nq=Вопрос %1\tс табуляцией\na1=раз\na2=два\na3=три\\n\nta=%1\n"
                         u"FileHTML=p%1.html\n"_s.arg(n);
        }
        Write(u"questions.ini"_s, questions);
        Write(u"reg.ini"_s, u"[RegData]\nFamily=Иванов\nName=Пётр\nFN=Ильич\nGroup=ОК-1\nNZ=7\n"_s);
        Write(u"access.ini"_s, u"[Lab]\nName=Лабораторная\n[Access]\nEnable=1\n"_s);
        CreateTableFile(TableKind::AnswerLog, own + u"answers.db"_s);
        CreateTableFile(TableKind::ResultTable, own + u"results.db"_s);
    }

    void Write(const QString& name, const QString& text) {
        QFile f(own + name);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(text.toUtf8());
    }

    int Count(const QString& file, const QString& table) {
        int count = -1;
        {
            QSqlDatabase db = QSqlDatabase::addDatabase(u"QSQLITE"_s, u"count"_s);
            db.setDatabaseName(own + file);
            EXPECT_TRUE(db.open());
            QSqlQuery q(db);
            if (q.exec(u"SELECT COUNT(*) FROM "_s + table) && q.next()) {
                count = q.value(0).toInt();
            }
        }
        QSqlDatabase::removeDatabase(u"count"_s);
        return count;
    }
    QString Access(const QString& key) {
        return common::ConfigFile(own + u"access.ini"_s).readText(u"Access"_s, key);
    }
    TestFiles Files() {
        return TestFiles(ReadTestSettings(common::ConfigFile(own + u"mc.ini"_s)), own);
    }
};

TEST(RecorderLine, FieldsSurviveEveryCharacterThatFramesThem) {
    const QStringList fields{u"a\tb"_s, u"line\nnext\r"_s, u"back\\slash \\t"_s, QString(), u"ё"_s};
    const QByteArray line = EncodeLine(fields);
    ASSERT_TRUE(line.endsWith('\n'));
    EXPECT_EQ(line.count('\n'), 1);
    EXPECT_EQ(line.count('\t'), fields.size() - 1);
    EXPECT_EQ(DecodeLine(line.chopped(1)), fields);
    for (const QByteArray& bad : {QByteArray("a\\x"), QByteArray("end\\"), QByteArray("a\rb"),
                                  QByteArray("\xff\xfe"), QByteArray("a\0b", 3)}) {
        EXPECT_EQ(DecodeLine(bad), std::nullopt) << bad.toHex().toStdString();
    }
}

// A session with a RecorderServer on the course's files, numbering its requests as the window
// does; each reply comes back as its fields.
struct Session {
    Course& course;
    TestFiles files;
    LocalRecorder recorder;
    QStringList logged;
    RecorderServer server;
    qint32 sequence = 0;

    static constexpr std::uint32_t kSeed = 7;

    explicit Session(Course& c)
        : course(c), files(c.Files()),
          recorder(files, ApplyLimits(ReadTestSettings(common::ConfigFile(c.own + u"mc.ini"_s))),
                   kSeed, &QDateTime::currentDateTime, {u"ivanov"_s, u"lab-3"_s}),
          server(recorder, [this](const QString& text) { logged << text; }) {}

    // The reply's lines, each as its fields.
    std::vector<QStringList> Raw(const QByteArray& line) {
        std::vector<QStringList> lines;
        const QByteArray reply = server.Handle(line);
        EXPECT_TRUE(reply.endsWith('\n')) << reply.toStdString();
        for (const QByteArray& each : reply.chopped(1).split('\n')) {
            const auto fields = DecodeLine(each);
            EXPECT_TRUE(fields.has_value()) << each.toStdString();
            lines.push_back(fields.value_or(QStringList{}));
        }
        return lines;
    }
    // The first line of the reply to the request under the next number, without the number
    // (which must be the request's).
    QStringList Send(const QString& request) {
        ++sequence;
        const auto lines = Raw(QString::number(sequence).toUtf8() + '\t' + request.toUtf8());
        const QStringList& first = lines.front();
        EXPECT_EQ(first.value(0), QString::number(sequence)) << request.toStdString();
        return first.mid(1);
    }
};

QString N(qint32 number) {
    return QString::number(number);
}

// One whole test through the protocol: each row the request as the window sends it (its number
// put in front) and the reply's values after the number.
TEST_F(Course, OneTestAsATableOfMessagesAndAnswers) {
    Session session(*this);
    QuestionDraw draw(Session::kSeed);
    const qint32 first = draw.Next(4);
    const qint32 second = draw.Next(4);
    const auto shown = [&](qint32 number) {
        return QStringList{u"ok"_s,
                           N(number),
                           u"Вопрос "_s + N(number) + u"\tс табуляцией"_s,
                           u"p"_s + N(number) + u".html"_s,
                           own,
                           u"раз"_s,
                           u"два"_s,
                           u"три\\n"_s,
                           QString(),
                           QString()};
    };
    const struct {
        QString request;
        QStringList reply;
    } table[] = {
        {u"hello\t3"_s, {u"ok"_s, u"3"_s}},
        {u"rowcount"_s, {u"ok"_s, u"0"_s}},
        {u"rowrange\t0\t0"_s, {u"ok"_s, u"0"_s}},
        {u"begin"_s, {u"ok"_s, u"1"_s}}, // the first attempt of these files
        {u"registration"_s, {u"ok"_s, u"Иванов"_s, u"Пётр"_s, u"Ильич"_s, u"ОК-1"_s, u"7"_s}},
        // The question goes out without its right option.
        {u"question"_s, shown(first)},
        {u"answer\t1\t"_s + N(first) + u"\t"_s + N(first), {u"ok"_s, u"1"_s, u"1"_s, u"0"_s}},
        {u"question"_s, shown(second)},
        {u"answer\t2\t"_s + N(second) + u"\t0"_s, {u"ok"_s, u"0"_s, u"1"_s, u"1"_s}},
        {u"finish"_s, {u"ok"_s, u"1"_s, u"1"_s, u"3"_s, u"1"_s, QString()}},
        {u"review\t"_s + N(first),
         {u"ok"_s, u"Вопрос "_s + N(first) + u"\tс табуляцией"_s,
          QStringList{u"раз"_s, u"два"_s, u"три\\n"_s}.value(first - 1),
          u"p"_s + N(first) + u".html"_s, own}},
        {u"rowcount"_s, {u"ok"_s, u"1"_s}},
        {u"rowrange\t1\t0"_s, {u"ok"_s, u"0"_s}},
        // A range outside the table as it is now fails, and may be asked again.
        {u"rowrange\t0\t2"_s, {u"retry"_s}},
        {u"rowrange\t1\t1"_s, {u"retry"_s}},
    };
    for (const auto& row : table) {
        const QStringList reply = session.Send(row.request);
        SCOPED_TRACE(row.request.toStdString() + " -> " + reply.join(u'|').toStdString());
        if (row.reply == QStringList{u"retry"_s}) {
            EXPECT_EQ(reply.value(0), u"retry"_s);
            EXPECT_EQ(reply.size(), 2);
        } else {
            EXPECT_EQ(reply, row.reply);
        }
    }
    EXPECT_FALSE(session.server.ended());
    EXPECT_EQ(Count(u"answers.db"_s, u"AnswerLog"_s), 2);
    EXPECT_EQ(Count(u"results.db"_s, u"ResultTable"_s), 1);
    EXPECT_EQ(Access(u"Enable"_s), u"1"_s);
    EXPECT_EQ(Access(u"Family"_s), u"Иванов"_s);

    // The rows of a range carry the request's number too.
    const auto rows = session.Raw("99\trowrange\t0\t1");
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0], (QStringList{u"99"_s, u"ok"_s, u"1"_s}));
    EXPECT_EQ(rows[1].mid(0, 2), (QStringList{u"99"_s, u"row"_s}));
}

// Every way a request breaks the recorder's rules, each on a session brought to where it is sent
// by the requests before it: the reply is "refused" with a Russian text, under the request's
// number (0 for a line that has none or an old one), it is logged, and the session is over:
// the next request, however right, is refused too.
TEST_F(Course, ARefusalEndsTheSession) {
    QuestionDraw draw(Session::kSeed);
    const qint32 first = draw.Next(4);
    const qint32 second = draw.Next(4);
    qint32 other = 1;
    while (other == first || other == second) {
        ++other;
    }
    const QString hello = u"hello\t3"_s;
    const QStringList begun{hello, u"begin"_s};
    const QStringList asked{hello, u"begin"_s, u"question"_s};
    const QStringList answered{hello, u"begin"_s, u"question"_s,
                               u"answer\t1\t"_s + N(first) + u"\t1"_s};
    const QStringList allAnswered =
        answered + QStringList{u"question"_s, u"answer\t2\t"_s + N(second) + u"\t1"_s};
    const QStringList finished = allAnswered + QStringList{u"finish"_s};
    const QString kProtocol = u"Регистратор теста отклонил запрос программы теста: "_s;
    const struct {
        const char* name;
        QStringList before;
        QByteArray line; // the whole line, its number included
        bool numbered;   // the reply carries the request's number, not 0
        // The whole text of the reply where the row is about the test's order: the protocol's
        // words (after kProtocol) or the recorder's own; otherwise only its beginning is checked.
        QString why = {};
    } table[] = {
        {"no hello first", {}, "1\tregistration", true},
        {"another version", {}, "1\thello\t2", true},
        {"an unnumbered request", {hello}, "registration", false},
        {"a number that is no number", {hello}, "x2\tregistration", false},
        {"a number not greater than the last", {hello}, "1\tregistration", false},
        {"a malformed line", {hello}, "bad\\q", false},
        {"a line that is not UTF-8", {hello}, "2\t\xd0", false},
        {"an unknown request", {hello}, "2\tfrobnicate", true},
        {"a question before the start",
         {hello},
         "2\tquestion",
         true,
         kProtocol + u"запрос не по порядку"_s},
        {"a second start", begun, "3\tbegin", true, kProtocol + u"запрос не по порядку"_s},
        {"the window picks a question", begun, "3\tquestion\t1", true,
         kProtocol + u"неизвестный запрос"_s},
        {"an answer with no question", begun, (u"3\tanswer\t1\t"_s + N(first) + u"\t1"_s).toUtf8(),
         true, u"Регистратор теста отклонил ответ не по порядку"_s},
        {"a finish before any answer", begun, "3\tfinish", true,
         kProtocol + u"тест еще не окончен"_s},
        {"two questions at once", asked, "4\tquestion", true,
         kProtocol + u"вопрос сейчас не положен"_s},
        {"an option above 5", asked, (u"4\tanswer\t1\t"_s + N(first) + u"\t6"_s).toUtf8(), true,
         kProtocol + u"неверный ответ"_s},
        {"a negative option", asked, (u"4\tanswer\t1\t"_s + N(first) + u"\t-1"_s).toUtf8(), true},
        {"not the question asked", asked, (u"4\tanswer\t1\t"_s + N(other) + u"\t1"_s).toUtf8(),
         true, u"Регистратор теста отклонил ответ не по порядку"_s},
        {"not its place", asked, (u"4\tanswer\t2\t"_s + N(first) + u"\t1"_s).toUtf8(), true,
         u"Регистратор теста отклонил ответ не по порядку"_s},
        {"an answer short of a value", asked, (u"4\tanswer\t1\t"_s + N(first)).toUtf8(), true},
        {"a second answer", answered, (u"5\tanswer\t1\t"_s + N(first) + u"\t1"_s).toUtf8(), true,
         u"Регистратор теста отклонил ответ не по порядку"_s},
        {"a review before the end", answered, (u"5\treview\t"_s + N(first)).toUtf8(), true,
         u"Регистратор теста отклонил просмотр вопроса не по порядку"_s},
        {"a finish with a question to come", answered, "5\tfinish", true,
         kProtocol + u"тест еще не окончен"_s},
        {"a question after the end", finished, "8\tquestion", true,
         kProtocol + u"запрос не по порядку"_s},
        {"an answer after the end", finished, (u"8\tanswer\t3\t"_s + N(other) + u"\t1"_s).toUtf8(),
         true, kProtocol + u"запрос не по порядку"_s},
        {"a registration after the end", finished, "8\tregistration", true,
         kProtocol + u"запрос не по порядку"_s},
        {"a begin after the end", finished, "8\tbegin", true,
         kProtocol + u"запрос не по порядку"_s},
        {"an answer before the start",
         {hello},
         (u"2\tanswer\t1\t"_s + N(first) + u"\t1"_s).toUtf8(),
         true,
         kProtocol + u"запрос не по порядку"_s},
        {"a finish before the start",
         {hello},
         "2\tfinish",
         true,
         kProtocol + u"запрос не по порядку"_s},
        {"a question after the last answer", allAnswered, "7\tquestion", true,
         kProtocol + u"вопрос сейчас не положен"_s},
        {"a second finish", finished, "8\tfinish", true, kProtocol + u"запрос не по порядку"_s},
        {"a review of a question not asked", finished, (u"8\treview\t"_s + N(other)).toUtf8(), true,
         u"Регистратор теста отклонил просмотр вопроса не по порядку"_s},
        {"more rows than a request carries", finished, "8\trowrange\t0\t1001", true},
        {"a negative first row", finished, "8\trowrange\t-1\t1", true},
        {"a count with a sign", finished, "8\trowrange\t0\t+1", true},
        {"a range short of a value", finished, "8\trowrange\t0", true},
        {"a count with a value too many", finished, "8\trowcount\t0", true},
        {"the whole table at once", finished, "8\trows", true},
    };
    for (const auto& row : table) {
        SCOPED_TRACE(row.name);
        Session session(*this);
        for (const QString& request : row.before) {
            ASSERT_EQ(session.Send(request).value(0), u"ok"_s) << request.toStdString();
        }
        const qsizetype logBefore = session.logged.size();
        const QStringList reply = session.Raw(row.line).front();
        ASSERT_EQ(reply.size(), 3) << reply.join(u'|').toStdString();
        EXPECT_EQ(reply[0],
                  row.numbered ? QString::fromUtf8(row.line.split('\t').front()) : u"0"_s);
        EXPECT_EQ(reply[1], u"refused"_s);
        EXPECT_TRUE(reply[2].startsWith(u"Регистратор теста отклонил "_s))
            << reply[2].toStdString();
        if (!row.why.isEmpty()) {
            EXPECT_EQ(reply[2], row.why);
        }
        EXPECT_GT(session.logged.size(), logBefore);
        EXPECT_TRUE(session.server.ended());
        EXPECT_EQ(session.Raw("50\tregistration").front().value(1), u"refused"_s);
    }
    // Nothing was finished but the sessions that got there; no refusal recorded an answer.
    EXPECT_EQ(Count(u"results.db"_s, u"ResultTable"_s), 12);
}

// A failure of the files is no refusal: it is "retry", and the same request then succeeds.
TEST_F(Course, AFailureOfTheFilesMayBeRetried) {
    Session session(*this);
    ASSERT_EQ(session.Send(u"hello\t3"_s).value(0), u"ok"_s);
    ASSERT_TRUE(QFile::rename(own + u"results.db"_s, own + u"away.db"_s));
    const QStringList failed = session.Send(u"begin"_s);
    ASSERT_EQ(failed.value(0), u"retry"_s);
    EXPECT_TRUE(failed.value(1).contains(own + u"results.db"_s)) << failed.value(1).toStdString();
    EXPECT_FALSE(session.server.ended());
    ASSERT_TRUE(QFile::rename(own + u"away.db"_s, own + u"results.db"_s));
    EXPECT_EQ(session.Send(u"begin"_s), (QStringList{u"ok"_s, u"1"_s}));
}

class RecorderProcess : public Course {
protected:
    PipeRecorder Start() { return PipeRecorder(QStringLiteral(TEST_RECORDER), {own}); }

    // The fields of the Attempts table's rows that a test can know, oldest first.
    QStringList Attempts() {
        QStringList rows;
        {
            QSqlDatabase db = QSqlDatabase::addDatabase(u"QSQLITE"_s, u"attempts"_s);
            db.setDatabaseName(own + u"answers.db"_s);
            EXPECT_TRUE(db.open());
            QSqlQuery q(db);
            EXPECT_TRUE(q.exec(u"SELECT Attempt, Family, NZ, Account, Computer, State, "
                               u"End_ <> '' FROM Attempts ORDER BY Attempt"_s));
            while (q.next()) {
                QStringList fields;
                for (int i = 0; i < 7; ++i) {
                    fields << q.value(i).toString();
                }
                rows << fields.join(u'|');
            }
        }
        QSqlDatabase::removeDatabase(u"attempts"_s);
        return rows;
    }
    // The attempt column of a table's rows.
    QStringList AttemptColumn(const QString& file, const QString& table) {
        QStringList values;
        {
            QSqlDatabase db = QSqlDatabase::addDatabase(u"QSQLITE"_s, u"column"_s);
            db.setDatabaseName(own + file);
            EXPECT_TRUE(db.open());
            QSqlQuery q(db);
            EXPECT_TRUE(q.exec(u"SELECT Attempt FROM "_s + table + u" ORDER BY rowid"_s));
            while (q.next()) {
                values << q.value(0).toString();
            }
        }
        QSqlDatabase::removeDatabase(u"column"_s);
        return values;
    }
    // Answers the first question of a begun test.
    static void AnswerFirst(PipeRecorder& recorder) {
        const qint32 number = recorder.DrawQuestion();
        recorder.Question(number);
        recorder.Answer({1, number, number});
    }
};

// What a call threw: "ended" for RecorderSessionEnded, "error" for another AppError, else "".
template <typename Call>
std::string Thrown(Call call, QString* text = nullptr) {
    try {
        call();
    } catch (const RecorderSessionEnded& ended) {
        if (text) {
            *text = QString::fromUtf8(ended.what());
        }
        return "ended";
    } catch (const common::AppError& error) {
        if (text) {
            *text = QString::fromUtf8(error.what());
        }
        return "error";
    }
    return "";
}

// The kind of the AppError a call threw; nothing when it threw none.
template <typename Call>
std::optional<common::AppError::Kind> KindThrown(Call call) {
    try {
        call();
    } catch (const common::AppError& error) {
        return error.kind();
    }
    return std::nullopt;
}

QString Me() {
    return CaptureRecorderIdentity().account;
}

TEST_F(RecorderProcess, WholeTestThroughThePipe) {
    {
        PipeRecorder recorder = Start();
        EXPECT_EQ(recorder.Registration().Family, u"Иванов"_s);
        recorder.BeginTest();
        EXPECT_EQ(recorder.attempt(), 1);
        EXPECT_EQ(Access(u"Enable"_s), u"0"_s); // cleared before the first question
        // The recorder draws the question: the window has no say in it.
        const qint32 first = recorder.DrawQuestion();
        ASSERT_GE(first, 1);
        ASSERT_LE(first, 3);
        EXPECT_EQ(recorder.Question(first).options[2], u"три\\n"_s);
        EXPECT_TRUE(recorder.Answer({1, first, first}).right);
        const qint32 second = recorder.DrawQuestion();
        EXPECT_NE(second, first);
        EXPECT_EQ(recorder.Question(second).text.left(8), u"Вопрос "_s + QString::number(second));
        const AnswerVerdict verdict = recorder.Answer({2, second, second % 3 + 1});
        EXPECT_FALSE(verdict.right);
        EXPECT_EQ(verdict.wrongCount, 1);
        const TestResult result = recorder.Finish();
        EXPECT_TRUE(result.passed);
        EXPECT_EQ(result.grade, 3);
        EXPECT_EQ(recorder.Review(first).correctText,
                  QStringList({u"раз"_s, u"два"_s, u"три\\n"_s}).value(first - 1));
        ASSERT_EQ(recorder.ResultRowCount(), 1);
        EXPECT_EQ(recorder.ResultRowRange(0, 1).at(0).value(2), u"Иванов"_s);
        // A range outside the table fails and the pipe goes on.
        EXPECT_EQ(Thrown([&] { recorder.ResultRowRange(0, 2); }), "error");
        // Replied "retry": the window may ask again.
        EXPECT_EQ(KindThrown([&] { recorder.ResultRowRange(0, 2); }),
                  common::AppError::Kind::Retryable);
        EXPECT_EQ(recorder.ResultRowRange(1, 0).size(), 0u);
        EXPECT_TRUE(recorder.endedBecause().isEmpty());
    }
    EXPECT_EQ(Count(u"answers.db"_s, u"AnswerLog"_s), 2);
    EXPECT_EQ(Access(u"Enable"_s), u"1"_s);
    EXPECT_EQ(Attempts(), QStringList{u"1|Иванов|7|"_s + Me() + u'|' +
                                      CaptureRecorderIdentity().computer + u"|finished|1"_s});
    EXPECT_EQ(AttemptColumn(u"answers.db"_s, u"AnswerLog"_s), (QStringList{u"1"_s, u"1"_s}));
    EXPECT_EQ(AttemptColumn(u"results.db"_s, u"ResultTable"_s), QStringList{u"1"_s});
}

TEST_F(RecorderProcess, ARefusalEndsTheSessionAndTheAttempt) {
    {
        PipeRecorder recorder = Start();
        recorder.BeginTest();
        AnswerFirst(recorder);
        recorder.Question(recorder.DrawQuestion());
        // A window that would end the test after the one answer it knows is refused...
        QString text;
        EXPECT_EQ(Thrown([&] { recorder.Finish(); }, &text), "ended");
        EXPECT_TRUE(text.startsWith(u"Регистратор теста отклонил"_s)) << text.toStdString();
        // ...and the pipe is not used again; the request was at fault.
        EXPECT_EQ(Thrown([&] { recorder.Registration(); }), "ended");
        EXPECT_EQ(KindThrown([&] { recorder.Registration(); }), common::AppError::Kind::User);
    }
    EXPECT_EQ(Access(u"Enable"_s), u"0"_s);
    EXPECT_EQ(Count(u"answers.db"_s, u"AnswerLog"_s), 1);
    EXPECT_EQ(Count(u"results.db"_s, u"ResultTable"_s), 0);
    EXPECT_EQ(Attempts().value(0).section(u'|', 5, 6), u"abandoned|1"_s);
}

// Sessions a script throws away after a verdict or two each count: they are attempts, marked
// abandoned, and the limits of the settings refuse the next start with a text that names them.
TEST_F(RecorderProcess, ThrowawaySessionsAreAbandonedAttemptsAndTheLimitsRefuseMore) {
    const struct {
        const char* setting;
        int allowed;
        const char* named;
    } table[] = {
        {"MaxAttempts=3", 3, "MaxAttempts"},
        {"AttemptPause=5", 1, "AttemptPause"},
    };
    for (const auto& row : table) {
        SCOPED_TRACE(row.setting);
        // Fresh files for each row.
        ASSERT_TRUE(QFile::remove(own + u"answers.db"_s));
        ASSERT_TRUE(QFile::remove(own + u"results.db"_s));
        SetUp();
        QFile mc(own + u"mc.ini"_s);
        ASSERT_TRUE(mc.open(QIODevice::Append));
        mc.write(QByteArray(row.setting) + '\n');
        mc.close();
        for (int i = 0; i < row.allowed; ++i) {
            PipeRecorder recorder = Start();
            recorder.BeginTest();
            AnswerFirst(recorder);
        } // the window goes away after one verdict
        Write(u"access.ini"_s, u"[Access]\nEnable=1\n"_s);
        PipeRecorder refused = Start();
        QString text;
        EXPECT_EQ(Thrown([&] { refused.BeginTest(); }, &text), "ended");
        EXPECT_TRUE(text.startsWith(u"Тест не начат"_s)) << text.toStdString();
        EXPECT_TRUE(text.contains(QString::fromLatin1(row.named))) << text.toStdString();
        EXPECT_EQ(Access(u"Enable"_s), u"1"_s); // a refused start changes nothing
        QStringList states;
        for (const QString& attempt : Attempts()) {
            states << attempt.section(u'|', 5, 5);
        }
        QStringList expected(row.allowed, u"abandoned"_s);
        expected << u"refused"_s;
        EXPECT_EQ(states, expected);
        EXPECT_EQ(AttemptColumn(u"answers.db"_s, u"AnswerLog"_s).size(), row.allowed);
    }
}

// A table file made before the attempts: no Attempts table and no "Attempt" column. It records
// as before, and the recorder adds the Attempts table beside the AnswerLog.
TEST_F(RecorderProcess, AnOlderTableFileStillRecords) {
    for (const QString& file : {u"answers.db"_s, u"results.db"_s}) {
        QSqlDatabase db = QSqlDatabase::addDatabase(u"QSQLITE"_s, u"old"_s);
        db.setDatabaseName(own + file);
        ASSERT_TRUE(db.open());
        QSqlQuery q(db);
        ASSERT_TRUE(q.exec(u"DROP TABLE IF EXISTS Attempts"_s));
        ASSERT_TRUE(q.exec(u"ALTER TABLE "_s +
                           (file == u"answers.db"_s ? u"AnswerLog"_s : u"ResultTable"_s) +
                           u" DROP COLUMN Attempt"_s));
        q.finish();
        db.close();
        db = QSqlDatabase();
        QSqlDatabase::removeDatabase(u"old"_s);
    }
    {
        PipeRecorder recorder = Start();
        recorder.BeginTest();
        AnswerFirst(recorder);
        const qint32 second = recorder.DrawQuestion();
        recorder.Question(second);
        recorder.Answer({2, second, second});
        EXPECT_EQ(recorder.Finish().grade, 5);
    }
    EXPECT_EQ(Count(u"answers.db"_s, u"AnswerLog"_s), 2);
    EXPECT_EQ(Count(u"results.db"_s, u"ResultTable"_s), 1);
    EXPECT_EQ(Attempts().value(0).section(u'|', 5, 5), u"finished"_s);
}

// The window's side against a recorder whose replies come out of step.
TEST_F(RecorderProcess, AStaleReplyIsNeverTakenForTheAnswer) {
    // Before the verdict a reply under the previous request's number: "right, 9 and 9".
    PipeRecorder recorder(QStringLiteral(SLOW_RECORDER),
                          {own, u"answer"_s, u"1"_s, u"0"_s, u"stale"_s});
    recorder.BeginTest();
    const qint32 number = recorder.DrawQuestion();
    recorder.Question(number);
    const AnswerVerdict verdict = recorder.Answer({1, number, number % 3 + 1});
    EXPECT_FALSE(verdict.right);
    EXPECT_EQ(verdict.rightCount, 0);
    EXPECT_EQ(verdict.wrongCount, 1);
    EXPECT_NE(recorder.DrawQuestion(), number); // the pipe is still in step
}

TEST_F(RecorderProcess, AReplyAfterTheTimeoutEndsTheSessionAndSaysTheAnswerMayBeRecorded) {
    QString text;
    {
        PipeRecorder recorder(QStringLiteral(SLOW_RECORDER), {own, u"answer"_s, u"1"_s, u"1500"_s},
                              {300, 100});
        recorder.BeginTest();
        const qint32 number = recorder.DrawQuestion();
        recorder.Question(number);
        EXPECT_EQ(Thrown([&] { recorder.Answer({1, number, number}); }, &text), "ended");
        // Never reused: the late verdict is not read as the reply to anything after it.
        EXPECT_EQ(Thrown([&] { recorder.DrawQuestion(); }), "ended");
        // Not the request's fault, yet nothing in this session can help.
        EXPECT_EQ(KindThrown([&] { recorder.DrawQuestion(); }), common::AppError::Kind::System);
    }
    EXPECT_EQ(text, u"Регистратор теста "_s + QStringLiteral(SLOW_RECORDER) +
                        u" не ответил за 1 с. Тест прерван: записан ли ответ, неизвестно."_s);
    // The recorder did record it (late), and the attempt it belongs to was abandoned with the
    // pipe: the screen said "unknown", never "not recorded".
    EXPECT_EQ(Count(u"answers.db"_s, u"AnswerLog"_s), 1);
    EXPECT_EQ(Attempts().value(0).section(u'|', 5, 5), u"abandoned"_s);
}

// Started before the window is built, the recorder is greeted where the window makes it: every
// fault of the start comes out there, and the first request is answered in step.
TEST_F(RecorderProcess, ARecorderStartedEarlyIsGreetedAtItsFirstUse) {
    // A recorder that answers the greeting in another version of the protocol.
    Write(u"other-version"_s, u"#!/bin/sh\nread line\nprintf '1\\tok\\t2\\n'\ncat >/dev/null\n"_s);
    ASSERT_TRUE(QFile::setPermissions(own + u"other-version"_s,
                                      QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
    const struct {
        QString program;
        QString fault;
    } table[] = {
        {own + u"no-recorder"_s, own + u"no-recorder: нет такой программы"_s},
        {own + u"other-version"_s, u" говорит на другой версии протокола"_s},
    };
    for (const auto& row : table) {
        SCOPED_TRACE(row.program.toStdString());
        PipeRecorder recorder(row.program, {}, {}, PipeRecorder::Greeting::Later);
        QString text;
        EXPECT_EQ(Thrown([&] { recorder.AwaitGreeting(); }, &text), "error");
        EXPECT_TRUE(text.contains(row.fault)) << text.toStdString();
    }
    {
        // The greeting's reply comes late: the first request still gets its own reply.
        PipeRecorder recorder(QStringLiteral(SLOW_RECORDER), {own, u"hello"_s, u"1"_s, u"300"_s},
                              {}, PipeRecorder::Greeting::Later);
        EXPECT_EQ(recorder.Registration().Family, u"Иванов"_s);
        recorder.BeginTest();
        EXPECT_EQ(recorder.attempt(), 1);
    }
    EXPECT_EQ(Access(u"Enable"_s), u"0"_s);
}

TEST_F(RecorderProcess, ARecorderThatCannotStartIsNamed) {
    try {
        PipeRecorder recorder(own + u"no-recorder"_s, {});
        ADD_FAILURE() << "started";
    } catch (const common::AppError& error) {
        EXPECT_NE(QString::fromUtf8(error.what()).indexOf(own + u"no-recorder"_s), -1);
    }
}

} // namespace
