// The recorder on real files: judging, rows, counters, the access file, refusals of calls out of
// order, and what the tables store for the student's registration.

#include "knowledgetest/core/LocalRecorder.h"

#include "common/core/AppError.h"
#include "common/core/ConfigFile.h"
#include "knowledgetest/core/ResultTableModel.h"
#include "knowledgetest/core/StatTables.h"

#include <QDir>
#include <QFile>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTemporaryDir>
#include <functional>
#include <gtest/gtest.h>
#include <ostream>

using namespace Qt::StringLiterals;
using namespace knowledgetest;

namespace {

struct Recorder : ::testing::Test {
    QTemporaryDir dir;
    QString own = dir.path() + u'/';
    std::optional<TestFiles> files;

    void SetUp() override {
        Write(u"questions.ini"_s, u"[q1]\nq=Один\na2=два\nta=2\n[q2]\nq=Без ответа\nta=abc\n"
                                  u"[q3]\nq=Три\nta=3\n"_s);
        Write(u"reg.ini"_s, u"[RegData]\nFamily=Иванов\nName=Пётр\nFN=Ильич\nGroup=ОК-1\nNZ=7\n"_s);
        Write(u"access.ini"_s, u"[Lab]\nName=Лабораторная\n[Access]\nEnable=7\n"_s);
        CreateTableFile(TableKind::AnswerLog, own + u"answers.db"_s);
        CreateTableFile(TableKind::ResultTable, own + u"results.db"_s);
        TestSettings s;
        s.file(TestFile::Questions) = {{}, u"questions.ini"_s};
        s.file(TestFile::Registration) = {{}, u"reg.ini"_s};
        s.file(TestFile::Answers) = {{}, u"answers.db"_s};
        s.file(TestFile::Results) = {{}, u"results.db"_s};
        s.file(TestFile::Access) = {{}, u"access.ini"_s};
        files.emplace(s, own);
    }

    void Write(const QString& name, const QString& text) {
        QFile f(own + name);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(text.toUtf8());
    }

    // A test of three questions out of the file's three.
    LocalRecorder Make(qint32 nErrors = 4, qint32 asked = 3) {
        RunSettings settings;
        settings.nQuestions = 4;
        settings.nQuestionsTest = asked;
        settings.nErrors = nErrors;
        return LocalRecorder(*files, settings, 1,
                             [] { return QDateTime(QDate(2026, 12, 21), QTime(9, 30, 5)); },
                             {u"ivanov"_s, u"lab-3"_s});
    }

    // The rows of a table, each field as text, NULL as "<null>".
    QStringList Rows(const QString& file, const QString& table) {
        QStringList rows;
        {
            QSqlDatabase db = QSqlDatabase::addDatabase(u"QSQLITE"_s, u"read"_s);
            db.setDatabaseName(own + file);
            EXPECT_TRUE(db.open());
            QSqlQuery q(db);
            q.exec(u"SELECT * FROM "_s + table + u" ORDER BY rowid"_s);
            while (q.next()) {
                QStringList fields;
                for (int i = 0; i < q.record().count(); ++i) {
                    fields << (q.value(i).isNull() ? u"<null>"_s : q.value(i).toString());
                }
                rows << fields.join(u'|');
            }
        }
        QSqlDatabase::removeDatabase(u"read"_s);
        return rows;
    }
    QString Enable() {
        return common::ConfigFile(own + u"access.ini"_s).readText(u"Access"_s, u"Enable"_s);
    }
};

TEST_F(Recorder, JudgesRecordsAndCountsEveryAnswerThenTheResult) {
    LocalRecorder recorder = Make();
    EXPECT_EQ(recorder.Registration().Family, u"Иванов"_s);
    recorder.BeginTest();
    EXPECT_EQ(Enable(), u"0"_s); // no earlier pass stands while the test runs

    const QuestionItem q1 = recorder.Question(1);
    EXPECT_EQ(q1.text, u"Один"_s);
    EXPECT_EQ(q1.options[1], u"два"_s);
    const AnswerVerdict first = recorder.Answer({1, 1, 2});
    EXPECT_TRUE(first.right);
    EXPECT_EQ(first.rightCount, 1);
    EXPECT_EQ(first.wrongCount, 0);

    // No valid right option: wrong even with no option chosen.
    recorder.Question(2);
    const AnswerVerdict second = recorder.Answer({2, 2, 0});
    EXPECT_FALSE(second.right);
    EXPECT_EQ(second.wrongCount, 1);

    recorder.Question(3);
    EXPECT_FALSE(recorder.Answer({3, 3, 5}).right);

    EXPECT_EQ(Rows(u"answers.db"_s, u"AnswerLog"_s),
              (QStringList{u"2026-12-21|09:30:05|Иванов|Пётр|Ильич|ОК-1|7|1|1|2|Пр.|1"_s,
                           u"2026-12-21|09:30:05|Иванов|Пётр|Ильич|ОК-1|7|2|2|0|Непр.|1"_s,
                           u"2026-12-21|09:30:05|Иванов|Пётр|Ильич|ОК-1|7|3|3|5|Непр.|1"_s}));

    const TestResult result = recorder.Finish();
    EXPECT_EQ(result.rightCount, 1);
    EXPECT_EQ(result.wrongCount, 2);
    EXPECT_EQ(result.grade, 2);
    EXPECT_TRUE(result.passed);
    EXPECT_TRUE(result.accessError.isEmpty());
    EXPECT_EQ(Rows(u"results.db"_s, u"ResultTable"_s),
              QStringList{u"2026-12-21|09:30:05|Иванов|Пётр|Ильич|ОК-1|7|1|2|2|1"_s});
    // The attempt the rows name, ended with the result.
    EXPECT_EQ(Rows(u"answers.db"_s, u"Attempts"_s),
              QStringList{u"1|Иванов|Пётр|Ильич|ОК-1|7|ivanov|lab-3|2026-12-21 09:30:05|"
                          u"2026-12-21 09:30:05|finished"_s});
    EXPECT_EQ(Enable(), u"1"_s);
    EXPECT_EQ(common::ConfigFile(own + u"access.ini"_s).readText(u"Lab"_s, u"Name"_s),
              u"Лабораторная"_s);

    // The review, after the end: the right option's text, none for the question without one.
    EXPECT_EQ(recorder.Review(1).correctText, u"два"_s);
    EXPECT_EQ(recorder.Review(2).text, u"Без ответа"_s);
    EXPECT_TRUE(recorder.Review(2).correctText.isEmpty());
    // The statistics view's rows, through the recorder.
    ASSERT_EQ(recorder.ResultRowCount(), 1);
    const std::vector<QStringList> rows = recorder.ResultRowRange(0, 1);
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0].first(3), (QStringList{u"2026-12-21"_s, u"09:30:05"_s, u"Иванов"_s}));
}

TEST_F(Recorder, AFailedTestWritesEnableZero) {
    LocalRecorder recorder = Make(0, 1);
    recorder.BeginTest();
    recorder.Question(1);
    recorder.Answer({1, 1, 1});
    EXPECT_FALSE(recorder.Finish().passed);
    EXPECT_EQ(Enable(), u"0"_s);
}

// The text a call out of order is refused with; empty when it was not refused.
std::string Refusal(const std::function<void()>& call) {
    try {
        call();
    } catch (const RecorderRefusal& refusal) {
        return refusal.what();
    }
    return {};
}

TEST_F(Recorder, RefusesCallsOutOfOrderAndRecordsNothingForThem) {
    const std::string question = "Регистратор теста отклонил вопрос не по порядку";
    const std::string answer = "Регистратор теста отклонил ответ не по порядку";
    const std::string finish = "Регистратор теста отклонил окончание теста не по порядку";
    const std::string review = "Регистратор теста отклонил просмотр вопроса не по порядку";
    LocalRecorder recorder = Make(4, 2);
    // Before the begin: no question, answer or finish.
    EXPECT_EQ(Refusal([&] { recorder.Question(1); }), question);
    EXPECT_EQ(Refusal([&] { recorder.DrawQuestion(); }), question);
    EXPECT_EQ(Refusal([&] { recorder.Answer({1, 1, 2}); }), answer);
    EXPECT_EQ(Refusal([&] { recorder.Finish(); }), finish);
    recorder.BeginTest();
    EXPECT_EQ(Refusal([&] { recorder.BeginTest(); }),
              "Регистратор теста отклонил второе начало теста");
    EXPECT_EQ(Refusal([&] { recorder.Answer({1, 1, 2}); }), answer); // nothing pending
    EXPECT_EQ(Refusal([&] { recorder.Finish(); }), finish);          // nothing answered
    EXPECT_EQ(Refusal([&] { recorder.Question(0); }), question);
    recorder.Question(1);
    EXPECT_EQ(Refusal([&] { recorder.Question(3); }), question);     // 1 is still pending
    EXPECT_EQ(Refusal([&] { recorder.Answer({1, 3, 2}); }), answer); // not the pending question
    EXPECT_EQ(Refusal([&] { recorder.Answer({2, 1, 2}); }), answer); // not its ordinal
    EXPECT_EQ(Refusal([&] { recorder.Answer({1, 1, 6}); }), answer); // no such option
    EXPECT_EQ(Refusal([&] { recorder.Answer({1, 1, -1}); }), answer);
    EXPECT_EQ(Refusal([&] { recorder.Review(1); }), review); // before the end
    recorder.Answer({1, 1, 2});
    EXPECT_EQ(Refusal([&] { recorder.Answer({1, 1, 2}); }), answer); // answered already
    EXPECT_EQ(Refusal([&] { recorder.Question(1); }), question);     // asked already
    EXPECT_EQ(Refusal([&] { recorder.Finish(); }), finish);          // one question to come
    EXPECT_EQ(Rows(u"answers.db"_s, u"AnswerLog"_s).size(), 1);

    recorder.Question(recorder.DrawQuestion());
    recorder.Answer({2, recorder.session().pending().value_or(0), 1});
    recorder.Finish();
    // After the finish only the review of an asked question.
    EXPECT_EQ(Refusal([&] { recorder.Finish(); }), finish);
    EXPECT_EQ(Refusal([&] { recorder.Question(3); }), question);
    EXPECT_EQ(Refusal([&] { recorder.DrawQuestion(); }), question);
    EXPECT_EQ(Refusal([&] { recorder.Answer({3, 3, 1}); }), answer);
    EXPECT_EQ(Refusal([&] { recorder.BeginTest(); }),
              "Регистратор теста отклонил второе начало теста");
    EXPECT_EQ(Refusal([&] { recorder.Review(1); }), "");
    EXPECT_EQ(Refusal([&] { recorder.Review(4); }), review); // not asked
    EXPECT_EQ(Rows(u"answers.db"_s, u"AnswerLog"_s).size(), 2);
    EXPECT_EQ(Rows(u"results.db"_s, u"ResultTable"_s).size(), 1);
}

// The registration file may name the computer account the student takes the test from; the
// recorder (started by "ivanov") records only for that account.
struct AccountCase {
    const char* name;
    const char16_t* line; // added to [RegData]; nullptr: none
    bool records;
};
// A row prints as its name, so that its CTest name stays the same from run to run.
void PrintTo(const AccountCase& c, std::ostream* out) {
    *out << c.name;
}

class RegisteredAccount : public Recorder, public ::testing::WithParamInterface<AccountCase> {};

TEST_P(RegisteredAccount, AnotherAccountIsRefusedBeforeAnythingIsWritten) {
    const AccountCase& c = GetParam();
    QString registration = u"[RegData]\nFamily=Иванов\nName=Пётр\nFN=Ильич\nGroup=ОК-1\nNZ=7\n"_s;
    if (c.line != nullptr) {
        registration += QString::fromUtf16(c.line) + u'\n';
    }
    Write(u"reg.ini"_s, registration);
    LocalRecorder recorder = Make();
    if (c.records) {
        recorder.BeginTest();
        EXPECT_EQ(Enable(), u"0"_s);
        return;
    }
    try {
        recorder.BeginTest();
        ADD_FAILURE() << "another account began the test";
    } catch (const RecorderRefusal& refusal) {
        const std::string text = refusal.what();
        const std::string named = QString::fromUtf16(c.line).section(u'=', 1).toStdString();
        EXPECT_EQ(text, "Тест не будет записан: в файле регистрации указана учетная запись «" +
                            named + "», а тест запущен из учетной записи «ivanov».");
    }
    EXPECT_EQ(Enable(), u"7"_s) << "the access file was changed";
    EXPECT_TRUE(Rows(u"answers.db"_s, u"AnswerLog"_s).isEmpty());
    const QStringList attempts = Rows(u"answers.db"_s, u"Attempts"_s);
    ASSERT_EQ(attempts.size(), 1);
    EXPECT_TRUE(attempts[0].contains(u"|ivanov|lab-3|"_s)) << attempts[0].toStdString();
    EXPECT_TRUE(attempts[0].endsWith(u"|refused"_s)) << attempts[0].toStdString();
}

INSTANTIATE_TEST_SUITE_P(Table, RegisteredAccount,
                         ::testing::Values(AccountCase{"none", nullptr, true},
                                           AccountCase{"empty", u"Account=", true},
                                           AccountCase{"same", u"Account = ivanov ", true},
                                           AccountCase{"another", u"Account=petrov", false},
                                           AccountCase{"otherCase", u"account=Ivanov", false}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(Recorder, AnAnswerWhoseRowFailsIsNotCounted) {
    LocalRecorder recorder = Make();
    recorder.BeginTest();
    recorder.Question(1);
    QFile::remove(own + u"answers.db"_s);
    EXPECT_THROW(recorder.Answer({1, 1, 2}), common::AppError);
    CreateTableFile(TableKind::AnswerLog, own + u"answers.db"_s);
    const AnswerVerdict verdict = recorder.Answer({1, 1, 2}); // still pending, given again
    EXPECT_EQ(verdict.rightCount, 1);
    EXPECT_EQ(verdict.wrongCount, 0);
}

TEST_F(Recorder, AResultWhoseRowFailsWritesNoAccessFileAndCanBeRecordedAgain) {
    LocalRecorder recorder = Make(4, 1);
    recorder.BeginTest();
    ASSERT_TRUE(QFile::remove(own + u"access.ini"_s)); // so that the result's write shows
    recorder.Question(1);
    recorder.Answer({1, 1, 2});
    QFile::remove(own + u"results.db"_s);
    EXPECT_THROW(recorder.Finish(), common::AppError);
    EXPECT_FALSE(QFile::exists(own + u"access.ini"_s));
    EXPECT_THROW(recorder.Review(1), common::AppError); // not finished

    CreateTableFile(TableKind::ResultTable, own + u"results.db"_s);
    EXPECT_EQ(recorder.Finish().rightCount, 1);
    EXPECT_EQ(Rows(u"results.db"_s, u"ResultTable"_s).size(), 1);
    EXPECT_EQ(Enable(), u"1"_s);
}

TEST_F(Recorder, AnAccessFileThatCannotBeWrittenIsReportedAfterTheResult) {
    LocalRecorder recorder = Make(4, 1);
    recorder.BeginTest();
    recorder.Question(1);
    recorder.Answer({1, 1, 2});
    QFile::remove(own + u"access.ini"_s);
    QDir().mkpath(own + u"access.ini"_s); // a folder where the file should be
    const TestResult result = recorder.Finish();
    EXPECT_TRUE(result.accessError.contains(own + u"access.ini"_s))
        << result.accessError.toStdString();
    EXPECT_EQ(Rows(u"results.db"_s, u"ResultTable"_s).size(), 1);
    EXPECT_EQ(recorder.Review(1).correctText, u"два"_s); // the review still works
}

// The begin writes "not passed" into the access file; when that fails the begin may be asked
// again, and then it writes the file under the attempt it already has.
TEST_F(Recorder, ABeginWhoseAccessFileFailedMayBeAskedAgain) {
    QFile::remove(own + u"access.ini"_s);
    QDir().mkpath(own + u"access.ini"_s);
    LocalRecorder recorder = Make(4, 1);
    try {
        recorder.BeginTest();
        ADD_FAILURE() << "the begin wrote no access file and went on";
    } catch (const RecorderRefusal& refusal) {
        ADD_FAILURE() << "refused: " << refusal.what();
    } catch (const common::AppError& error) {
        EXPECT_TRUE(QString::fromUtf8(error.what()).contains(own + u"access.ini"_s))
            << error.what();
    }
    EXPECT_FALSE(recorder.session().begun());
    EXPECT_EQ(Refusal([&] { recorder.Question(1); }),
              "Регистратор теста отклонил вопрос не по порядку");

    ASSERT_TRUE(QDir(own + u"access.ini"_s).removeRecursively());
    Write(u"access.ini"_s, u"[Access]\nEnable=1\n"_s);
    recorder.BeginTest();
    EXPECT_EQ(Enable(), u"0"_s);
    EXPECT_EQ(Rows(u"answers.db"_s, u"Attempts"_s).size(), 1); // one attempt, not two
    recorder.Question(1);
    recorder.Answer({1, 1, 2});
    EXPECT_EQ(recorder.Finish().rightCount, 1);
    EXPECT_EQ(Rows(u"answers.db"_s, u"AnswerLog"_s).front().section(u'|', -1), u"1"_s);
}

// What the tables store for a registration key that is present, present but empty, or missing:
// empty text in the last two cases, never NULL.
struct StoredCase {
    const char* name;
    const char16_t* registration; // nullptr: no registration file
    const char16_t* stored;       // Family|Name|FN|Group|NZ as stored
};
// A row prints as its name, so that its CTest name stays the same from run to run.
void PrintTo(const StoredCase& c, std::ostream* out) {
    *out << c.name;
}
class RegistrationStored : public Recorder, public ::testing::WithParamInterface<StoredCase> {};
TEST_P(RegistrationStored, InBothTables) {
    QFile::remove(own + u"reg.ini"_s);
    if (GetParam().registration) {
        Write(u"reg.ini"_s, QString::fromUtf16(GetParam().registration));
    }
    LocalRecorder recorder = Make(4, 1);
    recorder.BeginTest();
    recorder.Question(1);
    recorder.Answer({1, 1, 2});
    recorder.Finish();
    const QString stored = QString::fromUtf16(GetParam().stored);
    const QString prefix = u"2026-12-21|09:30:05|"_s + stored;
    EXPECT_EQ(Rows(u"answers.db"_s, u"AnswerLog"_s), QStringList{prefix + u"|1|1|2|Пр.|1"_s});
    EXPECT_EQ(Rows(u"results.db"_s, u"ResultTable"_s), QStringList{prefix + u"|1|0|5|1"_s});
    // The attempt's keys too: an empty key must match itself when the attempts are counted.
    EXPECT_EQ(Rows(u"answers.db"_s, u"Attempts"_s),
              QStringList{u"1|"_s + stored +
                          u"|ivanov|lab-3|2026-12-21 09:30:05|2026-12-21 09:30:05|finished"_s});
}
INSTANTIATE_TEST_SUITE_P(
    Table, RegistrationStored,
    ::testing::Values(
        StoredCase{"present",
                   u"[RegData]\nFamily=Петрова\nName=Анна\nFN=Ильинична\nGroup=Г\nNZ=9\n",
                   u"Петрова|Анна|Ильинична|Г|9"},
        StoredCase{"presentButEmpty", u"[RegData]\nFamily=\nName=Анна\nFN=\nGroup=\nNZ=\n",
                   u"|Анна|||"},
        StoredCase{"missing", u"[RegData]\nName=Анна\n", u"|Анна|||"},
        StoredCase{"noSection", u"[Other]\nFamily=Петрова\n", u"||||"},
        StoredCase{"noFile", nullptr, u"||||"}),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace

// Forwards to a recorder and counts the result rows that crossed to the window.
class CountingRecorder final : public TestRecorder {
public:
    explicit CountingRecorder(TestRecorder& inner) : inner_(inner) {}
    RegistrationRecord Registration() override { return inner_.Registration(); }
    void BeginTest() override { inner_.BeginTest(); }
    qint32 DrawQuestion() override { return inner_.DrawQuestion(); }
    QuestionItem Question(qint32 number) override { return inner_.Question(number); }
    AnswerVerdict Answer(const GivenAnswer& answer) override { return inner_.Answer(answer); }
    TestResult Finish() override { return inner_.Finish(); }
    ReviewItem Review(qint32 number) override { return inner_.Review(number); }
    qint32 ResultRowCount() override { return inner_.ResultRowCount(); }
    std::vector<QStringList> ResultRowRange(qint32 first, qint32 count) override {
        ++requests;
        std::vector<QStringList> rows = inner_.ResultRowRange(first, count);
        transferred += static_cast<int>(rows.size());
        return rows;
    }
    int requests = 0;
    int transferred = 0;

private:
    TestRecorder& inner_;
};

TEST_F(Recorder, ALargeTableOpensWithOnePageTransferredNewestLast) {
    constexpr int kRows = 10000;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(u"QSQLITE"_s, u"fill"_s);
        db.setDatabaseName(own + u"results.db"_s);
        ASSERT_TRUE(db.open());
        QStringList names;
        QStringList marks;
        for (const FieldDef& f : TableFields(TableKind::ResultTable)) {
            names << u'"' + f.name + u'"';
            marks << u"?"_s;
        }
        db.transaction();
        QSqlQuery q(db);
        ASSERT_TRUE(q.prepare(u"INSERT INTO \"ResultTable\" ("_s + names.join(u',') +
                              u") VALUES ("_s + marks.join(u',') + u")"_s));
        for (int i = 0; i < kRows; ++i) {
            for (int c = 0; c < names.size(); ++c) {
                q.bindValue(c, c == 2 ? QVariant(u"Студент"_s + QString::number(i)) : QVariant(1));
            }
            ASSERT_TRUE(q.exec()) << q.lastError().text().toStdString();
        }
        ASSERT_TRUE(db.commit());
    }
    QSqlDatabase::removeDatabase(u"fill"_s);

    LocalRecorder local = Make();
    CountingRecorder recorder(local);
    ResultTableModel model;
    model.openRecorder(recorder);
    EXPECT_EQ(model.rowCount(), kRows);
    EXPECT_EQ(recorder.transferred, 0); // the count alone

    // The grid opens at its end: the newest row is the last one, and only its page came over.
    EXPECT_EQ(model.data(model.index(kRows - 1, 2)).toString(),
              u"Студент"_s + QString::number(kRows - 1));
    EXPECT_EQ(model.data(model.index(kRows - 25, 2)).toString(),
              u"Студент"_s + QString::number(kRows - 25));
    EXPECT_EQ(recorder.requests, 1);
    EXPECT_GT(recorder.transferred, 0);
    EXPECT_LE(recorder.transferred, kMaxResultRowsPerRequest);
    // Scrolling to the top fetches the oldest page.
    EXPECT_EQ(model.data(model.index(0, 2)).toString(), u"Студент0"_s);
    EXPECT_EQ(recorder.requests, 2);
    EXPECT_LT(recorder.transferred, kRows / 10);

    // The range is checked against the table.
    EXPECT_THROW(local.ResultRowRange(kRows, 1), common::AppError);
    EXPECT_THROW(local.ResultRowRange(0, kMaxResultRowsPerRequest + 1), common::AppError);
    EXPECT_THROW(local.ResultRowRange(-1, 1), common::AppError);
    EXPECT_EQ(local.ResultRowRange(kRows - 3, 3).back().value(2),
              u"Студент"_s + QString::number(kRows - 1));

    // A row appended after the count shifts no page: the pages come from the counted table.
    AppendResult(own + u"results.db"_s, {QDate(2026, 1, 3), QTime(9, 0, 0), {}, 1, 0, 5});
    EXPECT_EQ(local.ResultRowRange(kRows - 3, 3).back().value(2),
              u"Студент"_s + QString::number(kRows - 1));
    EXPECT_THROW(local.ResultRowRange(kRows, 1), common::AppError);
    EXPECT_EQ(local.ResultRowCount(), kRows + 1);
}
