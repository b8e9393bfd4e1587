// The recorder's line protocol: one test as a table of messages and the recorder's answers,
// malformed and out-of-order messages included, on real files; then the real recorder process
// behind the window's PipeRecorder, and a window that goes away mid-test.

#include "knowledgetest/core/RecorderProtocol.h"

#include "common/core/AppError.h"
#include "common/core/ConfigFile.h"
#include "knowledgetest/core/LocalRecorder.h"
#include "knowledgetest/core/PipeRecorder.h"
#include "knowledgetest/core/StatTables.h"
#include "knowledgetest/core/TestRun.h"

#include <QFile>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTemporaryDir>
#include <gtest/gtest.h>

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

// One whole test through the protocol. Each row: the request as the window would send it and the
// reply expected ("error" alone: refused, whatever the text).
TEST_F(Course, OneTestAsATableOfMessagesAndAnswers) {
    TestFiles files = Files();
    LocalRecorder recorder(files, 4);
    QStringList logged;
    constexpr std::uint32_t kSeed = 7;
    RecorderServer server(
        recorder, [&](const QString& text) { logged << text; },
        ApplyLimits(ReadTestSettings(common::ConfigFile(own + u"mc.ini"_s))), kSeed);
    // The questions the recorder will draw, and a request line with them.
    QuestionDraw draw(kSeed);
    const qint32 first = draw.Next(4);
    const qint32 second = draw.Next(4);
    qint32 other = 1;
    while (other == first || other == second) {
        ++other;
    }
    const auto line = [](const QString& text) { return text.toUtf8(); };
    const auto n = [](qint32 number) { return QString::number(number); };
    const auto shown = [&](qint32 number) {
        return QStringList{u"ok"_s,
                           n(number),
                           u"Вопрос "_s + n(number) + u"\tс табуляцией"_s,
                           u"p"_s + n(number) + u".html"_s,
                           own,
                           u"раз"_s,
                           u"два"_s,
                           u"три\\n"_s,
                           QString(),
                           QString()};
    };
    const QStringList refused{u"error"_s};
    const struct {
        QByteArray request;
        QStringList reply;
    } table[] = {
        {"registration", refused}, // no hello first
        {"hello\t1", refused},     // another version
        {"hello\t2", {u"ok"_s, u"2"_s}},
        {"rowcount", {u"ok"_s, u"0"_s}},
        {"rowrange\t0\t0", {u"ok"_s, u"0"_s}},
        {"rowrange\t0\t1", refused}, // the table is empty
        {"question", refused},       // before the start
        {"begin", {u"ok"_s}},
        {"begin", refused},
        {"registration", {u"ok"_s, u"Иванов"_s, u"Пётр"_s, u"Ильич"_s, u"ОК-1"_s, u"7"_s}},
        {"frobnicate", refused},
        {"question\t1", refused},                                // the window picks no question
        {line(u"answer\t1\t"_s + n(first) + u"\t1"_s), refused}, // none asked yet
        {"finish", refused},
        // The question goes out without its right option.
        {"question", shown(first)},
        {"question", refused}, // one question at a time
        {line(u"answer\t1\t"_s + n(first) + u"\t6"_s), refused},
        {line(u"answer\t1\t"_s + n(first) + u"\t-1"_s), refused},
        {line(u"answer\t1\t"_s + n(other) + u"\t1"_s), refused}, // not the question asked
        {line(u"answer\t2\t"_s + n(first) + u"\t1"_s), refused}, // not its place
        {line(u"answer\t1\t"_s + n(first)), refused},
        {line(u"answer\t1\t"_s + n(first) + u"\t"_s + n(first)), {u"ok"_s, u"1"_s, u"1"_s, u"0"_s}},
        {line(u"answer\t1\t"_s + n(first) + u"\t"_s + n(first)), refused}, // a second answer
        {line(u"review\t"_s + n(first)), refused}, // no right answer before the end
        {"finish", refused},                       // a question of the test is still to come
        {"question", shown(second)},
        {"finish", refused}, // a question is pending
        {line(u"answer\t2\t"_s + n(second) + u"\t0"_s), {u"ok"_s, u"0"_s, u"1"_s, u"1"_s}},
        {"question", refused}, // the test has its two questions
        {"finish", {u"ok"_s, u"1"_s, u"1"_s, u"3"_s, u"1"_s, QString()}},
        {"finish", refused},
        {"question", refused}, // after the end
        {line(u"answer\t3\t"_s + n(other) + u"\t1"_s), refused},
        {"begin", refused},
        {line(u"review\t"_s + n(other)), refused}, // not asked
        {line(u"review\t"_s + n(first)),
         {u"ok"_s, u"Вопрос "_s + n(first) + u"\tс табуляцией"_s,
          QStringList{u"раз"_s, u"два"_s, u"три\\n"_s}.value(first - 1),
          u"p"_s + n(first) + u".html"_s, own}},
        // The statistics in pages: the range must lie inside the table as it is now.
        {"rowcount", {u"ok"_s, u"1"_s}},
        {"rowrange\t1\t0", {u"ok"_s, u"0"_s}},
        {"rowrange\t0\t2", refused},
        {"rowrange\t2\t0", refused},
        {"rowrange\t1\t1", refused},
        {"rowrange\t0\t1001", refused}, // more than one request may carry
        {"rowrange\t999999999\t999999999", refused},
        {"rowrange\t-1\t1", refused},
        {"rowrange\t0\t+1", refused},
        {"rowrange\t0", refused},
        {"rowrange\t0\t1\t1", refused},
        {"rowcount\t0", refused},
        {"rows", refused}, // the whole table in one reply is gone
        {"bad\\q", refused},
        {"\xd0", refused},
    };
    for (const auto& row : table) {
        const qsizetype logBefore = logged.size();
        const QByteArray reply = server.Handle(row.request);
        SCOPED_TRACE(row.request.toStdString() + " -> " + reply.toStdString());
        ASSERT_TRUE(reply.endsWith('\n'));
        const auto fields = DecodeLine(reply.chopped(1));
        ASSERT_TRUE(fields.has_value());
        if (row.reply == refused) {
            EXPECT_EQ(fields->front(), u"error"_s);
            ASSERT_EQ(fields->size(), 2);
            // The text is the one the test's window shows.
            EXPECT_TRUE(fields->at(1).startsWith(u"Регистратор теста отклонил "_s))
                << fields->at(1).toStdString();
            EXPECT_GT(logged.size(), logBefore); // every refusal is logged
        } else {
            EXPECT_EQ(*fields, row.reply);
        }
    }
    EXPECT_EQ(Count(u"answers.db"_s, u"AnswerLog"_s), 2);
    EXPECT_EQ(Count(u"results.db"_s, u"ResultTable"_s), 1);
    EXPECT_EQ(Access(u"Enable"_s), u"1"_s);
    EXPECT_EQ(Access(u"Family"_s), u"Иванов"_s);

    const QByteArray rows = server.Handle("rowrange\t0\t1");
    EXPECT_TRUE(rows.startsWith("ok\t1\nrow\t")) << rows.toStdString();
    EXPECT_EQ(rows.count('\n'), 2);
}

class RecorderProcess : public Course {
protected:
    PipeRecorder Start() { return PipeRecorder(QStringLiteral(TEST_RECORDER), {own}); }
};

TEST_F(RecorderProcess, WholeTestThroughThePipe) {
    {
        PipeRecorder recorder = Start();
        EXPECT_EQ(recorder.Registration().Family, u"Иванов"_s);
        recorder.BeginTest();
        EXPECT_EQ(Access(u"Enable"_s), u"0"_s); // cleared before the first question
        // The recorder draws the question, whatever the window proposed.
        const qint32 first = recorder.DrawQuestion(99);
        ASSERT_GE(first, 1);
        ASSERT_LE(first, 3);
        EXPECT_EQ(recorder.Question(first).options[2], u"три\\n"_s);
        EXPECT_TRUE(recorder.Answer({1, first, first}).right);
        const qint32 second = recorder.DrawQuestion(first);
        EXPECT_NE(second, first);
        EXPECT_EQ(recorder.Question(second).text.left(8), u"Вопрос "_s + QString::number(second));
        const AnswerVerdict verdict = recorder.Answer({2, second, second % 3 + 1});
        EXPECT_FALSE(verdict.right);
        EXPECT_EQ(verdict.wrongCount, 1);
        EXPECT_THROW(recorder.Answer({2, second, second}), common::AppError); // a second answer
        const TestResult result = recorder.Finish();
        EXPECT_TRUE(result.passed);
        EXPECT_EQ(result.grade, 3);
        EXPECT_EQ(recorder.Review(first).correctText,
                  QStringList({u"раз"_s, u"два"_s, u"три\\n"_s}).value(first - 1));
        ASSERT_EQ(recorder.ResultRowCount(), 1);
        EXPECT_EQ(recorder.ResultRowRange(0, 1).at(0).value(2), u"Иванов"_s);
        EXPECT_THROW(recorder.ResultRowRange(0, 2), common::AppError); // refused, pipe still fine
        EXPECT_EQ(recorder.ResultRowRange(1, 0).size(), 0u);
    }
    EXPECT_EQ(Count(u"answers.db"_s, u"AnswerLog"_s), 2);
    EXPECT_EQ(Access(u"Enable"_s), u"1"_s);
}

TEST_F(RecorderProcess, WindowGoneMidTestLeavesNoPass) {
    {
        PipeRecorder recorder = Start();
        recorder.BeginTest();
        const qint32 first = recorder.DrawQuestion(1);
        recorder.Question(first);
        recorder.Answer({1, first, first});
        recorder.Question(recorder.DrawQuestion(1));
        // A window that would end the test after the one answer it knows is refused.
        EXPECT_THROW(recorder.Finish(), common::AppError);
    } // the pipe closes with the test unfinished
    EXPECT_EQ(Access(u"Enable"_s), u"0"_s);
    EXPECT_EQ(Count(u"answers.db"_s, u"AnswerLog"_s), 1);
    EXPECT_EQ(Count(u"results.db"_s, u"ResultTable"_s), 0);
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
