// The recorder's line protocol: one test as a table of messages and the recorder's answers,
// malformed and out-of-order messages included, on real files; then the real recorder process
// behind the window's PipeRecorder, and a window that goes away mid-test.

#include "knowledgetest/core/RecorderProtocol.h"

#include "common/core/AppError.h"
#include "common/core/ConfigFile.h"
#include "knowledgetest/core/LocalRecorder.h"
#include "knowledgetest/core/PipeRecorder.h"
#include "knowledgetest/core/StatTables.h"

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
        Write(u"questions.ini"_s,
              u"[q1]\nq=Один\na1=раз\na2=два\nta=2\n[q2]\nq=Два\nta=1\n"
              u"[q3]\nq=Три\tс табуляцией\na3=три\\n\nta=3\nFileHTML=p3.html\n"_s);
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
    RecorderServer server(recorder, [&](const QString& text) { logged << text; });
    const QString p3 = own;
    const struct {
        QByteArray request;
        QStringList reply;
        bool refusalLogged;
    } table[] = {
        {"registration", {u"error"_s}, true}, // no hello first
        {"hello\t2", {u"error"_s}, true},     // another version
        {"hello\t1", {u"ok"_s, u"1"_s}, false},
        {"question\t1", {u"error"_s}, true}, // before the check
        {"begin", {u"ok"_s}, false},
        {"begin", {u"error"_s}, true},
        {"registration", {u"ok"_s, u"Иванов"_s, u"Пётр"_s, u"Ильич"_s, u"ОК-1"_s, u"7"_s}, false},
        {"frobnicate", {u"error"_s}, true},
        {"question", {u"error"_s}, true},
        {"question\t1\t2", {u"error"_s}, true},
        {"question\t-1", {u"error"_s}, true},
        {"question\t0x1", {u"error"_s}, true},
        {"answer\t1\t1\t2", {u"error"_s}, true}, // no question asked yet
        // The question goes out without its right option.
        {"question\t1",
         {u"ok"_s, u"Один"_s, QString(), QString(), u"раз"_s, u"два"_s, QString(), QString(),
          QString()},
         false},
        {"question\t3", {u"error"_s}, true}, // one question at a time
        {"answer\t1\t1\t6", {u"error"_s}, true},
        {"answer\t1\t1\t-1", {u"error"_s}, true},
        {"answer\t1\t2\t2", {u"error"_s}, true}, // not the question asked
        {"answer\t1\t1", {u"error"_s}, true},
        {"answer\t1\t1\t2", {u"ok"_s, u"1"_s, u"1"_s, u"0"_s}, false},
        {"answer\t1\t1\t2", {u"error"_s}, true}, // a second answer to it
        {"review\t1", {u"error"_s}, true},       // no right answer before the end
        {"question\t1", {u"error"_s}, true},     // asked already
        {"question\t3",
         {u"ok"_s, u"Три\tс табуляцией"_s, u"p3.html"_s, p3, QString(), QString(), u"три\\n"_s,
          QString(), QString()},
         false},
        {"finish", {u"error"_s}, true}, // a question is pending
        {"answer\t2\t3\t0", {u"ok"_s, u"0"_s, u"1"_s, u"1"_s}, false},
        {"finish", {u"ok"_s, u"1"_s, u"1"_s, u"3"_s, u"1"_s, QString()}, false},
        {"finish", {u"error"_s}, true},
        {"question\t2", {u"error"_s}, true}, // after the end
        {"answer\t3\t2\t1", {u"error"_s}, true},
        {"begin", {u"error"_s}, true},
        {"review\t2", {u"error"_s}, true}, // not asked
        {"review\t1", {u"ok"_s, u"Один"_s, u"два"_s, QString(), QString()}, false},
        {"bad\\q", {u"error"_s}, true},
        {"\xd0", {u"error"_s}, true},
    };
    for (const auto& row : table) {
        const qsizetype logBefore = logged.size();
        const QByteArray reply = server.Handle(row.request);
        SCOPED_TRACE(row.request.toStdString() + " -> " + reply.toStdString());
        ASSERT_TRUE(reply.endsWith('\n'));
        const auto fields = DecodeLine(reply.chopped(1));
        ASSERT_TRUE(fields.has_value());
        if (row.reply == QStringList{u"error"_s}) {
            EXPECT_EQ(fields->front(), u"error"_s);
            ASSERT_EQ(fields->size(), 2);
            // The text is the one the test's window shows.
            EXPECT_TRUE(fields->at(1).startsWith(u"Регистратор теста отклонил "_s))
                << fields->at(1).toStdString();
        } else {
            EXPECT_EQ(*fields, row.reply);
        }
        EXPECT_EQ(logged.size() > logBefore, row.refusalLogged);
    }
    EXPECT_EQ(Count(u"answers.db"_s, u"AnswerLog"_s), 2);
    EXPECT_EQ(Count(u"results.db"_s, u"ResultTable"_s), 1);
    EXPECT_EQ(Access(u"Enable"_s), u"1"_s);
    EXPECT_EQ(Access(u"Family"_s), u"Иванов"_s);

    const QByteArray rows = server.Handle("rows");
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
        EXPECT_EQ(recorder.Question(3).options[2], u"три\\n"_s);
        EXPECT_TRUE(recorder.Answer({1, 3, 3}).right);
        EXPECT_EQ(recorder.Question(1).text, u"Один"_s);
        const AnswerVerdict verdict = recorder.Answer({2, 1, 1});
        EXPECT_FALSE(verdict.right);
        EXPECT_EQ(verdict.wrongCount, 1);
        try {
            recorder.Answer({2, 1, 2});
            ADD_FAILURE() << "a second answer was taken";
        } catch (const common::AppError&) {
        }
        const TestResult result = recorder.Finish();
        EXPECT_TRUE(result.passed);
        EXPECT_EQ(result.grade, 3);
        EXPECT_EQ(recorder.Review(3).correctText, u"три\\n"_s);
        ASSERT_EQ(recorder.ResultRows().size(), 1u);
        EXPECT_EQ(recorder.ResultRows()[0][2], u"Иванов"_s);
    }
    EXPECT_EQ(Count(u"answers.db"_s, u"AnswerLog"_s), 2);
    EXPECT_EQ(Access(u"Enable"_s), u"1"_s);
}

TEST_F(RecorderProcess, WindowGoneMidTestLeavesNoPass) {
    {
        PipeRecorder recorder = Start();
        recorder.BeginTest();
        recorder.Question(1);
        recorder.Answer({1, 1, 2});
        recorder.Question(2);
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
