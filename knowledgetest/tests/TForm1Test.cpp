// The test's window driven by its controls' names, the way a student takes a test: a short
// DelayItem, questions whose text names their number, the right option known from that number.

#include "knowledgetest/windows/TForm1.h"

#include "common/core/ConfigFile.h"
#include "common/testing/AccessibleDriver.h"
#include "common/testing/TestLocale.h"
#include "common/testing/WindowControls.h"
#include "common/widgets/ErrorBox.h"
#include "knowledgetest/core/LocalRecorder.h"
#include "knowledgetest/core/PipeRecorder.h"
#include "knowledgetest/core/StatTables.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFontMetrics>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <set>

using namespace Qt::StringLiterals;
using namespace knowledgetest;

namespace {

// Completes every navigation on the next turn of the event loop.
class FakePage final : public common::PageControl {
public:
    using PageControl::PageControl;
    // Full names in the order they were asked for, one for each startLoading call.
    // questionPageShowsOnceLoaded reads the last one.
    QStringList navigations;

protected:
    void startLoading(const QString& fullName) override {
        navigations << fullName;
        // The timer belongs to the page, so a window closed before the next turn of the event loop
        // gets no signal from a destroyed object.
        QTimer::singleShot(0, this, [this] { emit navigateComplete(); });
    }
};

// Makes the right option computable from the question number: 1 gives 2, 4 gives 5, 5 gives 1.
// makeCourse writes it as ta, and the answering helpers use it to be right or wrong on purpose,
// whatever order the questions are drawn in.
int RightOptionOf(int question) {
    return question % 5 + 1;
}

// The folder's own recorder, except that the first answer and the first finish fail with fault.
class FailingOnce final : public TestRecorder {
public:
    FailingOnce(TestFiles& files, const RunSettings& settings, common::AppError fault)
        : inner_(files, settings, 1), fault_(std::move(fault)) {}
    RegistrationRecord Registration() override { return inner_.Registration(); }
    void BeginTest() override { inner_.BeginTest(); }
    qint32 DrawQuestion() override { return inner_.DrawQuestion(); }
    QuestionItem Question(qint32 number) override { return inner_.Question(number); }
    // The fault is thrown before inner_ is reached, so the failed call records nothing and the
    // repeated call is the first one that the folder's recorder sees. Finish works the same way.
    AnswerVerdict Answer(const GivenAnswer& answer) override {
        FailOnce(answerFailed_);
        return inner_.Answer(answer);
    }
    TestResult Finish() override {
        FailOnce(finishFailed_);
        return inner_.Finish();
    }
    ReviewItem Review(qint32 number) override { return inner_.Review(number); }
    qint32 ResultRowCount() override { return inner_.ResultRowCount(); }
    std::vector<QStringList> ResultRowRange(qint32 first, qint32 count) override {
        return inner_.ResultRowRange(first, count);
    }
    qint64 attempt() const override { return inner_.attempt(); }

private:
    // The flag is set before the throw; set after it, the line would not be reached and each later
    // call would fail as well. The throw copies fault_, which therefore serves both Answer and
    // Finish.
    void FailOnce(bool& failed) {
        if (!failed) {
            failed = true;
            throw fault_;
        }
    }
    LocalRecorder inner_;
    common::AppError fault_;
    // Two separate flags, so one run meets both faults. In a test of one question the first press
    // fails in Answer, the second logs the answer and fails in Finish, and the third gets through.
    bool answerFailed_ = false;
    bool finishFailed_ = false;
};

// Gives each row as its fields joined with bars, in the order of insertion. For AnswerLog the
// fields count from 0 as family, name, FN, group, NZ, place in the test, question number, chosen
// option and verdict, which is why tests take section 7 for the option.
QStringList Rows(const QString& file, const QString& table) {
    QStringList rows;
    {
        // The connection and its query live in an inner block because QSqlDatabase::removeDatabase
        // wants no object still using the connection. Without the block Qt would warn and the name
        // "check" would stay in use for the next call.
        QSqlDatabase db = QSqlDatabase::addDatabase(u"QSQLITE"_s, u"check"_s);
        db.setDatabaseName(file);
        db.open();
        QSqlQuery q(db);
        q.exec(u"SELECT * FROM "_s + table + u" ORDER BY rowid"_s);
        while (q.next()) {
            QStringList fields;
            // The first two columns, date and time, differ from run to run, so the loop starts at
            // 2. Attempt is left out by its name, so its position in the table does not matter.
            for (int i = 2; i < q.record().count(); ++i) {     // without date and time
                if (q.record().fieldName(i) != u"Attempt"_s) { // nor the attempt
                    fields << q.value(i).toString();
                }
            }
            rows << fields.join(u'|');
        }
    }
    QSqlDatabase::removeDatabase(u"check"_s);
    return rows;
}

} // namespace

// Every test builds a course in a fresh folder, lets start or startWithSlowRecorder make the
// window on it, and then works the controls by name. What the window did is read back from the
// controls, from messages, and from the two SQLite files and the access file in that folder.
class TForm1Test : public QObject {
    Q_OBJECT

    std::unique_ptr<QTemporaryDir> dir;
    // Ends with a slash, so names are appended directly; messages and page names are compared with
    // paths built the same way.
    QString own;
    // Held here and not in the test, so a test can destroy the window early with form.reset() and
    // then look at the files. The helpers that reach controls dereference it and need a living
    // window.
    std::unique_ptr<TForm1> form;
    // Texts caught by the sink that init sets. A test can demand that it is empty, which shows
    // that no error box would have come up.
    QStringList messages;

    template <class T>
    T* child(const char* name) {
        return common::testing::FindControl<T>(*form, QString::fromLatin1(name));
    }
    // Takes option numbers from 1 to 5, the same numbers as in the ta keys and in chosenOption().
    // 0, which stands for no option elsewhere, must not be passed.
    QRadioButton* option(int k) {
        return common::testing::FindControl<QRadioButton>(*form, u"RadioButton"_s, k);
    }

    // The file is closed when f goes out of scope, so the text is on disk before the window reads
    // it. A failed QVERIFY leaves only this function, and the calling test goes on, marked as
    // failed.
    void write(const QString& name, const QString& text) {
        QFile f(own + name);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(text.toUtf8());
    }

    // A course of nQuestions - 1 questions ("Вопрос N"; every third with a page).
    void makeCourse(int nQuestions, int nTest, int nErrors = 4, int speedShift = 0,
                    const QString& extraFiles = {}) {
        // extraFiles is put in before the [TestSettings] header, so its keys fall into [Files]. It
        // passes through the arg calls below with the rest of the text and must therefore hold no
        // percent markers of its own.
        QString mc = u"[Files]\nFileAnsQuest=questions.ini\nFileInfReg=reg.ini\nw=results.db\n"
                     u"FileTestTable=answers.db\nFileEnableAccess=access.ini\n"_s +
                     extraFiles +
                     u"[TestSettings]\nNQuestions=%1\nNQuestionsTest=%2\n"
                     u"NErrors=%3\n[MiscSettings]\nSpeedShift=%4\nDelayItem=1\n"_s;
        write(u"mc.ini"_s, mc.arg(nQuestions).arg(nTest).arg(nErrors).arg(speedShift));
        QString questions;
        // NQuestions is one more than the last question's number: 11 writes questions 1 to 10. The
        // lower bound of 2 keeps q1 in the file even for nQuestions = 1, so noQuestionsAsksNothing
        // shows that the setting decides and not the file's contents.
        for (int n = 1; n < std::max(nQuestions, 2); ++n) {
            questions += u"[q%1]\nq=Вопрос %1\n"_s.arg(n);
            for (int k = 1; k <= 5; ++k) {
                // Each option names its question and itself, so question 3's second option reads
                // "Ответ 3.2". A check of one text thus also proves which question it belongs to.
                questions += u"a%1=Ответ %2.%1\n"_s.arg(k).arg(n);
            }
            questions += u"ta=%1\n"_s.arg(RightOptionOf(n));
            // With ten questions these are 3, 6 and 9. The page files themselves are not written,
            // since FakePage only notes the name.
            if (n % 3 == 0) {
                questions += u"FileHTML=p%1.html\n"_s.arg(n);
            }
        }
        write(u"questions.ini"_s, questions);
        // The family name has 29 characters on purpose. The tables and the access file keep the
        // first 20, "Константинопольская-", while the result panel shows it whole, so tests can
        // tell the two apart.
        write(u"reg.ini"_s, u"[RegData]\nFamily=Константинопольская-Жуковская\nName=Анна\n"
                            u"FN=Игоревна\nGroup=РТ-31\nNZ=47\n"_s);
        // Enable starts as 7, a value that no test expects the window to write, so finding 7 later
        // proves that the file was not touched. The [Lab] section is there to show that writing
        // [Access] leaves other sections alone.
        write(u"access.ini"_s, u"[Lab]\nName=Лабораторная\n[Access]\nEnable=7\n"_s);
        CreateTableFile(TableKind::AnswerLog, own + u"answers.db"_s);
        CreateTableFile(TableKind::ResultTable, own + u"results.db"_s);
    }

    void start() {
        // Needs makeCourse to have run, since the window works on the files in own. The factory
        // gives it FakePage objects in place of real page controls.
        form = std::make_unique<TForm1>(own, [](QWidget* parent) { return new FakePage(parent); });
        form->show();
    }
    // The window on a recorder process whose first reply to an answer comes delayMs late.
    void startWithSlowRecorder(int delayMs, PipeTimes times) {
        // The folder, the request to delay, which one of them, and the delay are passed to the
        // helper program that SLOW_RECORDER names. The lambda below captures them by value, since
        // these locals are gone if the window calls it after this function has returned.
        const QStringList arguments{own, u"answer"_s, u"1"_s, QString::number(delayMs)};
        form = std::make_unique<TForm1>(
            own, [](QWidget* parent) { return new FakePage(parent); }, nullptr,
            [arguments, times](TestFiles&, const RunSettings&) {
                return std::make_unique<PipeRecorder>(QStringLiteral(SLOW_RECORDER), arguments,
                                                      times);
            });
        form->show();
    }
    // The states of the Attempts table's rows.
    QStringList attemptStates() {
        // Oldest attempt first. The connection has a name other than the one in Rows, and its
        // objects end in the inner block before removeDatabase is called.
        QStringList states;
        {
            QSqlDatabase db = QSqlDatabase::addDatabase(u"QSQLITE"_s, u"attempts"_s);
            db.setDatabaseName(own + u"answers.db"_s);
            db.open();
            QSqlQuery q(db);
            q.exec(u"SELECT State FROM Attempts ORDER BY Attempt"_s);
            while (q.next()) {
                states << q.value(0).toString();
            }
        }
        QSqlDatabase::removeDatabase(u"attempts"_s);
        return states;
    }

    // Cuts off "Вопрос " (seven characters), so "Вопрос 12" gives 12. With another text in Label2,
    // such as a message, it gives 0, so it is of use only while a question is shown.
    int shownQuestion() { return child<QLabel>("Label2")->text().mid(7).toInt(); }

    // Waits until "Ответ" is usable, chooses the option (0: none) and presses "Ответ".
    void answer(int chosen) {
        answerWith([chosen](int) { return chosen; });
    }
    void answerRight() {
        answerWith([](int n) { return RightOptionOf(n); });
    }
    // Takes the option after the right one and wraps round: right 3 gives 4, right 5 gives 1. With
    // five options the result differs from the right one for every question.
    void answerWrong() {
        answerWith([](int n) { return RightOptionOf(n) % 5 + 1; });
    }
    // The number is read after the wait, because before it Label2 may still hold the previous
    // question. choose then maps that number to an option. For 0 no radio is touched and the press
    // gives an answer without a choice.
    void answerWith(const std::function<int(int)>& choose) {
        QTRY_VERIFY_WITH_TIMEOUT(child<QPushButton>("BitBtn1")->isEnabled(), 5000);
        const int chosen = choose(shownQuestion());
        if (chosen > 0) {
            QVERIFY(option(chosen)->isVisible());
            option(chosen)->click();
        }
        child<QPushButton>("BitBtn1")->click();
    }

    // The option marked on screen, 0 for none.
    int checkedOption() {
        for (int k = 1; k <= 5; ++k) {
            if (option(k)->isChecked()) {
                return k;
            }
        }
        return 0;
    }

    // The background of an edit field, by which the tests tell the verdict: 0, 255, 0 for right,
    // 255, 0, 0 for wrong, and 128, 128, 0 while no verdict is shown.
    QColor base(const char* name) {
        return child<QLineEdit>(name)->palette().color(QPalette::Base);
    }
    // Opens the file anew at each call, so it sees what the window has written up to that moment.
    QString accessEnable() {
        return common::ConfigFile(own + u"access.ini"_s).readText(u"Access"_s, u"Enable"_s);
    }

private slots:
    void initTestCase() {
        // The result table's dates are checked as a Russian classroom shows them.
        const std::string localeProblem = common::testing::LocaleProblem();
        QVERIFY2(localeProblem.empty(), localeProblem.c_str());
    }
    // The sink is set before any window exists, so even messages raised while one is being made
    // are caught. It appends to messages, which must be empty by then.
    void init() {
        dir = std::make_unique<QTemporaryDir>();
        own = dir->path() + u'/';
        messages.clear();
        common::setMessageSink([this](const common::Message& m) { messages << m.text; });
    }
    // Qt Test calls this after a failed test too. The window is destroyed before the sink is taken
    // away, so a late message cannot open a box and block the run.
    void cleanup() {
        form.reset();
        common::setMessageSink({});
    }

    // A recorder slower than a second over an answer: the window says that it waits (busy cursor
    // and a line of text) and keeps drawing itself and running its timers; then the test goes on.
    void aSlowReplyShowsTheWaitAndTheTestGoesOn() {
        makeCourse(11, 2);
        // The delay of 1.5 s lies far below the first time given, 10 s, so the reply is late
        // enough for the wait to show but does not count as missing.
        startWithSlowRecorder(1500, {10000, 300});
        auto* waitLine = child<QLabel>("WaitLine");
        QVERIFY(!waitLine->isVisible());
        QTRY_VERIFY_WITH_TIMEOUT(child<QPushButton>("BitBtn1")->isEnabled(), 5000);
        int ticks = 0;
        QTimer ticker;
        // The press further down blocks this function until the reply comes, so ticks can grow
        // only if the window runs the event loop meanwhile. 1500 ms at 50 ms would be 30 ticks; 15
        // are demanded, which leaves room for a loaded machine.
        connect(&ticker, &QTimer::timeout, this, [&] { ++ticks; });
        ticker.start(50);
        bool shownWaiting = false;
        bool busyCursor = false;
        // Fires 0.8 s after it is set, in the middle of the 1.5 s wait, and notes what is on
        // screen then. After the press returns, the line and the cursor are gone again and could
        // not be checked.
        QTimer::singleShot(800, this, [&] {
            shownWaiting = waitLine->isVisible();
            busyCursor = QApplication::overrideCursor() != nullptr &&
                         QApplication::overrideCursor()->shape() == Qt::WaitCursor;
        });
        const int question = shownQuestion();
        option(RightOptionOf(question))->click();
        child<QPushButton>("BitBtn1")->click(); // returns with the reply, 1.5 s later
        QVERIFY(shownWaiting);
        QVERIFY(busyCursor);
        QVERIFY2(ticks >= 15,
                 qPrintable(u"timer ticks while waiting: "_s + QString::number(ticks)));
        QVERIFY(!waitLine->isVisible());
        QVERIFY(QApplication::overrideCursor() == nullptr);
        QCOMPARE(child<QLineEdit>("Edit3")->text(), u"   1"_s);
        QVERIFY(messages.isEmpty());
        // The next question comes and is answered at once.
        QTRY_COMPARE_WITH_TIMEOUT(child<QLabel>("Label4")->text(), u"2"_s, 5000);
        // The recorder delays only its first reply to an answer, so this one needs no long wait.
        // It is the second of two and ends the test, with both counted as right.
        answerRight();
        QTRY_VERIFY_WITH_TIMEOUT(child<QFrame>("Panel6")->isVisible(), 5000);
        QCOMPARE(child<QLabel>("Label17")->text(), u"2"_s);
    }

    // A reply later than the timeout: the window stops the test and says that whether the answer
    // was recorded is unknown; the recorder did record it, and the attempt is abandoned.
    void aReplyAfterTheTimeoutEndsTheTestWithAClearMessage() {
        makeCourse(11, 2);
        // The reply takes 2.5 s and the first time allows 1 s, which is the "1 с" of the expected
        // message.
        startWithSlowRecorder(2500, {1000, 200});
        // Any option will do: the window learns no verdict, so right or wrong makes no difference
        // to what is checked.
        answer(1);
        const QString said = u"Регистратор теста "_s + QStringLiteral(SLOW_RECORDER) +
                             u" не ответил за 1 с. Тест прерван: записан ли ответ, неизвестно."_s;
        QCOMPARE(messages, QStringList{said});
        QCOMPARE(child<QLabel>("Label2")->text(), said); // it stays on screen
        QVERIFY(!child<QPushButton>("BitBtn1")->isEnabled());
        QVERIFY(!option(1)->isEnabled());
        QVERIFY(!child<QLabel>("WaitLine")->isVisible());
        // Time enough for the window's timers, with DelayItem=1, to bring up a next question if
        // one of them were still running.
        QTest::qWait(300);
        QVERIFY(!child<QPushButton>("BitBtn1")->isEnabled()); // no chain brings it back
        form.reset(); // the window closes; the recorder ends once its late reply is written
        // The tables are read only after the window is destroyed. Before that the late row might
        // not be written yet, and the attempt would not yet be abandoned.
        QCOMPARE(Rows(own + u"answers.db"_s, u"AnswerLog"_s).size(), 1);
        QCOMPARE(attemptStates(), QStringList{u"abandoned"_s});
        QCOMPARE(accessEnable(), u"0"_s);
    }

    // The program ends while a request waits (the window closed, the event loops told to quit):
    // no error box comes up on the way out, and the late answer's attempt is abandoned.
    void aProgramEndingUnderAWaitingRequestShowsNoErrorBox() {
        makeCourse(11, 2);
        startWithSlowRecorder(1500, {10000, 300});
        QTRY_VERIFY_WITH_TIMEOUT(child<QPushButton>("BitBtn1")->isEnabled(), 5000);
        // Fires inside the press below, a third of the way into its 1.5 s wait. close() only hides
        // the window here, because form still owns it, so its button can be examined afterwards.
        QTimer::singleShot(500, this, [this] {
            form->close();
            QCoreApplication::exit(0);
        });
        // Pressed with no option marked; the content of the answer does not matter, only that a
        // request is under way when the program is told to quit.
        child<QPushButton>("BitBtn1")->click();
        // The application's "quit now" stays until an exec() ends: one, so later tests run.
        QTimer::singleShot(0, qApp, [] { QCoreApplication::exit(0); });
        QCoreApplication::exec();
        QVERIFY2(messages.isEmpty(), qPrintable(messages.join(u" / "_s)));
        QVERIFY(!child<QPushButton>("BitBtn1")->isEnabled());
        form.reset();
        QCOMPARE(attemptStates(), QStringList{u"abandoned"_s});
    }

    // A start over the settings' limit: the window says so in Russian, naming the limit, and asks
    // nothing; the refusal is kept as an attempt.
    void aStartOverTheLimitIsRefusedWithTheLimitNamed() {
        makeCourse(11, 2, 4, 0, {});
        QFile mc(own + u"mc.ini"_s);
        QVERIFY(mc.open(QIODevice::ReadOnly));
        // makeCourse has no parameter for MaxAttempts, so the key is spliced in behind NErrors.
        // The pattern matches only because the call above passes 4 for nErrors.
        const QByteArray settings =
            mc.readAll().replace("NErrors=4\n", "NErrors=4\nMaxAttempts=1\n");
        mc.close();
        write(u"mc.ini"_s, QString::fromUtf8(settings));
        // Uses up the single attempt that is allowed. The person's data must equal those in
        // reg.ini, as the limit is to meet the same student. This attempt is left open, which
        // gives the "running" row checked at the end.
        BeginAttempt(
            own + u"answers.db"_s,
            {{u"Константинопольская-Жуковская"_s, u"Анна"_s, u"Игоревна"_s, u"РТ-31"_s, u"47"_s},
             u"x"_s,
             u"y"_s,
             QDateTime::currentDateTime()},
            {});
        startWithSlowRecorder(0, {});
        QTRY_COMPARE_WITH_TIMEOUT(messages.size(), 1, 5000);
        QVERIFY2(messages[0].startsWith(u"Тест не начат"_s), qPrintable(messages[0]));
        QVERIFY2(messages[0].contains(u"MaxAttempts"_s), qPrintable(messages[0]));
        QCOMPARE(child<QLabel>("Label2")->text(), messages[0]);
        QVERIFY(!child<QPushButton>("BitBtn1")->isEnabled());
        QTest::qWait(200);
        // The refusal text has taken the question's place in Label2, so the hidden options are
        // what shows that no question was put.
        QVERIFY(!option(1)->isVisible());
        form.reset();
        QCOMPARE(attemptStates(), (QStringList{u"running"_s, u"refused"_s}));
    }

    void wholeTestRecordsEveryAnswerAndTheResult() {
        // As many questions are asked as there are, so each must come exactly once whatever the
        // order. The set compared further down proves it.
        makeCourse(11, 10);
        start();
        QTRY_COMPARE(form->windowTitle(), u"Тест  (10 вопр.)"_s);
        QCOMPARE(child<QLineEdit>("Edit3")->text(), u"   0"_s);
        QCOMPARE(child<QLineEdit>("Edit2")->text(), u"   0"_s);
        QCOMPARE(base("Edit1"), QColor(128, 128, 0));

        std::vector<int> asked, chosen;
        for (int i = 1; i <= 10; ++i) {
            // The place in the test is waited for first, then the button. The number alone does
            // not yet mean that the options can be used.
            QTRY_COMPARE_WITH_TIMEOUT(child<QLabel>("Label4")->text(), QString::number(i), 5000);
            QTRY_VERIFY(child<QPushButton>("BitBtn1")->isEnabled());
            asked.push_back(shownQuestion());
            QCOMPARE(option(1)->text(), u"Ответ %1.1"_s.arg(asked.back()));
            const int right = RightOptionOf(asked.back());
            // Answers 1 to 7 are right, 8 is given without a choice, and 9 and 10 are wrong. No
            // choice counts as wrong, which makes 7 right and 3 wrong and gives grade 4.
            const int pick = i <= 7 ? right : (i == 8 ? 0 : right % 5 + 1);
            chosen.push_back(pick);
            answer(pick);
            QVERIFY(!child<QPushButton>("BitBtn1")->isEnabled()); // at once
            QVERIFY(checkedOption() == 0);
            // The tenth answer is left out because it ends the test, and the verdict field is then
            // already empty and back to its neutral colour.
            if (i < 10) {
                if (i <= 7) {
                    QCOMPARE(child<QLineEdit>("Edit1")->text(), u"          Верно"_s);
                    QCOMPARE(base("Edit1"), QColor(0, 255, 0));
                    QCOMPARE(child<QLineEdit>("Edit3")->text(), u"   "_s + QString::number(i));
                } else {
                    QCOMPARE(child<QLineEdit>("Edit1")->text(), u"        Неверно"_s);
                    QCOMPARE(base("Edit1"), QColor(255, 0, 0));
                    // The wrong answers start with the eighth, so the count is i - 7: 1, 2 and 3.
                    QCOMPARE(child<QLineEdit>("Edit2")->text(), u"   "_s + QString::number(i - 7));
                }
            }
        }
        // The last answer ends the test at once: the options stay, the result panel shows.
        QVERIFY(option(5)->isVisible());
        QVERIFY(child<QFrame>("Panel6")->isVisible());
        QVERIFY(child<QFrame>("Panel7")->isVisible());
        QVERIFY(!child<QFrame>("Panel8")->isVisible());
        QVERIFY(!child<QFrame>("Panel12")->isVisible());
        QCOMPARE(child<QLineEdit>("Edit1")->text(), QString());
        QCOMPARE(base("Edit1"), QColor(128, 128, 0));
        QCOMPARE(child<QLabel>("Label5")->text(), u"Константинопольская-Жуковская Анна Игоревна"_s);
        QCOMPARE(child<QLabel>("Label7")->text(), u"РТ-31"_s);
        QCOMPARE(child<QLabel>("Label9")->text(), u"47"_s);
        QCOMPARE(child<QLabel>("Label17")->text(), u"7"_s);
        QCOMPARE(child<QLabel>("Label19")->text(), u"3"_s);
        QCOMPARE(child<QLabel>("Label21")->text(), u"4"_s);
        QCOMPARE(std::set<int>(asked.begin(), asked.end()),
                 (std::set<int>{1, 2, 3, 4, 5, 6, 7, 8, 9, 10}));

        // The expected rows are built from what was seen on screen, since the order of the
        // questions is not known beforehand. Chosen option 0 stands in the eighth row for the
        // answer without a choice.
        QStringList expected;
        for (int i = 0; i < 10; ++i) {
            expected << u"Константинопольская-|Анна|Игоревна|РТ-31|47|%1|%2|%3|%4"_s.arg(i + 1)
                            .arg(asked[i])
                            .arg(chosen[i])
                            .arg(i < 7 ? u"Пр."_s : u"Непр."_s);
        }
        QCOMPARE(Rows(own + u"answers.db"_s, u"AnswerLog"_s), expected);
        QCOMPARE(Rows(own + u"results.db"_s, u"ResultTable"_s),
                 QStringList{u"Константинопольская-|Анна|Игоревна|РТ-31|47|7|3|4"_s});
        // Grade 4 opens access; failedTestShowsTheMaroonPanel has grade 3 and finds 0 here.
        QCOMPARE(accessEnable(), u"1"_s);
        const common::ConfigFile access(own + u"access.ini"_s);
        QCOMPARE(access.readText(u"Lab"_s, u"Name"_s), u"Лабораторная"_s);
        // Whose result it is, cut as in the tables, and when it was written.
        QCOMPARE(access.keyNames(u"Access"_s),
                 (QStringList{u"Enable"_s, u"Family"_s, u"Name"_s, u"FN"_s, u"Group"_s, u"NZ"_s,
                              u"Date"_s, u"Time"_s}));
        QCOMPARE(access.readText(u"Access"_s, u"Family"_s), u"Константинопольская-"_s);
        QCOMPARE(access.readText(u"Access"_s, u"Group"_s), u"РТ-31"_s);
        QCOMPARE(access.readText(u"Access"_s, u"NZ"_s), u"47"_s);
        QCOMPARE(access.readText(u"Access"_s, u"Date"_s),
                 QDate::currentDate().toString(u"yyyy-MM-dd"_s));
        QVERIFY(
            QTime::fromString(access.readText(u"Access"_s, u"Time"_s), u"HH:mm:ss"_s).isValid());
        QVERIFY(messages.isEmpty());
    }

    // A screen reader chooses with the radio's Toggle action and presses "Ответ" with Press: the
    // same 7 right and 3 wrong give the same rows and grade as by pointer.
    void aWholeTestThroughTheAccessibilityInterface() {
        makeCourse(11, 10);
        start();
        std::vector<int> asked, chosen;
        for (int i = 1; i <= 10; ++i) {
            QTRY_COMPARE_WITH_TIMEOUT(child<QLabel>("Label4")->text(), QString::number(i), 5000);
            QTRY_VERIFY_WITH_TIMEOUT(child<QPushButton>("BitBtn1")->isEnabled(), 5000);
            asked.push_back(shownQuestion());
            const int right = RightOptionOf(asked.back());
            // Unlike wholeTestRecordsEveryAnswerAndTheResult, all three wrong answers mark an
            // option, so every turn exercises the Toggle action.
            chosen.push_back(i <= 7 ? right : right % 5 + 1);
            QVERIFY(accessible::toggle(option(chosen.back())));
            // The mark on screen and the choice kept by the run are compared separately. A handler
            // bound to mouse clicks alone would set the first and miss the second.
            QCOMPARE(checkedOption(), chosen.back());
            QCOMPARE(form->run()->chosenOption(), chosen.back());
            QVERIFY(accessible::press(child<QPushButton>("BitBtn1")));
        }
        QTRY_VERIFY(child<QFrame>("Panel6")->isVisible());
        QStringList expected;
        for (int i = 0; i < 10; ++i) {
            expected << u"Константинопольская-|Анна|Игоревна|РТ-31|47|%1|%2|%3|%4"_s.arg(i + 1)
                            .arg(asked[i])
                            .arg(chosen[i])
                            .arg(i < 7 ? u"Пр."_s : u"Непр."_s);
        }
        QCOMPARE(Rows(own + u"answers.db"_s, u"AnswerLog"_s), expected);
        QCOMPARE(Rows(own + u"results.db"_s, u"ResultTable"_s),
                 QStringList{u"Константинопольская-|Анна|Игоревна|РТ-31|47|7|3|4"_s});
        QCOMPARE(child<QLabel>("Label21")->text(), u"4"_s);
        QCOMPARE(accessEnable(), u"1"_s);
    }

    // Whichever way a mark moves, the answer is the option marked, and the verdict goes.
    void theChosenOptionIsTheOneMarked_data() {
        QTest::addColumn<QString>("way");
        QTest::newRow("click, then Toggle of another") << u"toggle"_s;
        QTest::newRow("click, then the arrow keys") << u"arrows"_s;
        QTest::newRow("click, then set by the program") << u"program"_s;
    }
    void theChosenOptionIsTheOneMarked() {
        QFETCH(QString, way);
        makeCourse(30, 3);
        start();
        // The wrong answer puts a verdict on screen that is still there at the second question.
        // The test can then see that marking an option clears it.
        answerWrong();
        QTRY_COMPARE_WITH_TIMEOUT(child<QLabel>("Label4")->text(), u"2"_s, 5000);
        QTRY_VERIFY_WITH_TIMEOUT(child<QPushButton>("BitBtn1")->isEnabled(), 5000);
        QCOMPARE(child<QLineEdit>("Edit1")->text(), u"        Неверно"_s);
        QTest::mouseClick(option(1), Qt::LeftButton, {}, QPoint(10, option(1)->height() / 2));
        QCOMPARE(form->run()->chosenOption(), 1);
        if (way == u"toggle"_s) {
            QVERIFY(accessible::toggle(option(3)));
        } else if (way == u"arrows"_s) {
            // Key events and focus need an active window, which a test run does not otherwise
            // guarantee.
            QApplication::setActiveWindow(form.get());
            option(1)->setFocus();
            QTest::keyClick(option(1), Qt::Key_Down);
            // The first Down moves both mark and focus from option 1 to 2, so the second has to go
            // to the widget that now has the focus. Sent to option 1 again, it would not reach 3.
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Down);
        } else {
            // setChecked emits toggled but not clicked, so this case passes only if the window
            // follows the state of the mark.
            option(3)->setChecked(true);
        }
        QCOMPARE(checkedOption(), 3);
        QCOMPARE(form->run()->chosenOption(), 3);
        QCOMPARE(child<QLineEdit>("Edit1")->text(), QString());
        child<QPushButton>("BitBtn1")->click();
        // Section 7 of the last row is the chosen option: the log must hold the option that was
        // marked last and not the one clicked first.
        QCOMPARE(Rows(own + u"answers.db"_s, u"AnswerLog"_s).last().section(u'|', 7, 7), u"3"_s);
    }

    // A mark set while the options go away does not stay on the next question, where it would
    // count for nothing.
    void aMarkSetWhileTheOptionsDisappearDoesNotStay() {
        makeCourse(30, 3);
        start();
        answerRight();
        // After an answer the options vanish step by step, and for a moment they are still
        // visible. The test needs that moment, so it must not wait between the answer and this
        // click.
        QVERIFY(option(2)->isVisible()); // still going away
        option(2)->click();
        QTRY_COMPARE_WITH_TIMEOUT(child<QLabel>("Label4")->text(), u"2"_s, 5000);
        QTRY_VERIFY_WITH_TIMEOUT(child<QPushButton>("BitBtn1")->isEnabled(), 5000);
        QCOMPARE(checkedOption(), 0);
        QCOMPARE(form->run()->chosenOption(), 0);
        child<QPushButton>("BitBtn1")->click();
        // The press without a new choice must log 0. The 2 marked during the change would show up
        // here if it had stayed.
        QCOMPARE(Rows(own + u"answers.db"_s, u"AnswerLog"_s).last().section(u'|', 7, 7), u"0"_s);
    }

    // What is hidden or covered cannot act: not by the keyboard, not through the accessibility
    // interface. The right answers cannot be reached before the last answer.
    void hiddenAndCoveredControlsDoNothing() {
        makeCourse(30, 2);
        start();
        QTRY_VERIFY_WITH_TIMEOUT(child<QPushButton>("BitBtn1")->isEnabled(), 5000);
        for (const char* name :
             {"BitBtn2", "BitBtn3", "BitBtn4", "BitBtn5", "BitBtn7", "BitBtn8"}) {
            auto* button = child<QPushButton>(name);
            // Three ways are tried on each button: its enabled state, the accessibility Press, and
            // click(), which does nothing on a disabled button. The name is passed along so a
            // failure tells which button it was.
            QVERIFY2(!button->isEnabled(), name);
            QVERIFY2(!accessible::press(button), name);
            button->click();
        }
        QVERIFY(!child<QFrame>("Panel4")->isVisible());
        QVERIFY(!child<QFrame>("Panel10")->isVisible());
        QVERIFY(form->isVisible());
        QCOMPARE(form->run()->phase(), TestPhase::OptionsShown);

        answerRight();
        // The course asks two questions, so this answer ends the test and brings up the result
        // panel.
        answerRight();
        QTRY_VERIFY(child<QFrame>("Panel6")->isVisible());
        // The options stay on screen under the result panel, out of reach.
        QVERIFY(option(1)->isVisible());
        QVERIFY(!option(1)->isEnabled());
        // The toggle may be turned down or may report success; what counts is that no option is
        // marked afterwards.
        QVERIFY(!accessible::toggle(option(1)) || checkedOption() == 0);

        // Sends Tab thirty times, each time to the widget that has the focus then, and collects
        // the names reached. The walk goes round, so names can repeat. It starts at the window
        // itself if nothing has the focus, and ends early if the focus is lost.
        const auto tabWalk = [&] {
            QApplication::setActiveWindow(form.get());
            QStringList reached;
            QWidget* start = QApplication::focusWidget();
            if (start == nullptr) {
                form->setFocus();
                start = form.get();
            }
            QWidget* w = start;
            for (int i = 0; i < 30; ++i) {
                QTest::keyClick(w, Qt::Key_Tab);
                w = QApplication::focusWidget();
                if (w == nullptr) {
                    break;
                }
                reached << w->objectName();
            }
            return reached;
        };
        // Result panel: Tab goes through its three buttons as they stand.
        const QStringList onPanel = tabWalk();
        // The three names must follow one another directly somewhere in the walk. The place does
        // not matter, as it depends on where the focus was at the start.
        QVERIFY2(onPanel.join(u' ').contains(u"BitBtn2 BitBtn4 BitBtn3"_s),
                 qPrintable(onPanel.join(u' ')));
        for (const QString& name : onPanel) {
            QVERIFY2(!name.startsWith(u"RadioButton"_s), qPrintable(name));
        }
        // Review and statistics cover the result panel: its buttons are out of reach there.
        for (const char* open : {"BitBtn2", "BitBtn4"}) {
            // BitBtn2 opens the review and BitBtn4 the statistics. Each turn must close its panel
            // again, or the second button would still be covered and its Press refused.
            QVERIFY(accessible::press(child<QPushButton>(open)));
            const QStringList covered = tabWalk();
            QVERIFY(!covered.isEmpty());
            for (const QString& name : covered) {
                QVERIFY2(name != u"BitBtn2"_s && name != u"BitBtn3"_s && name != u"BitBtn4"_s,
                         qPrintable(QString::fromLatin1(open) + u": "_s + covered.join(u' ')));
            }
            QVERIFY(!accessible::press(child<QPushButton>("BitBtn3")));
            QVERIFY(form->isVisible());
            // open is a plain C string, so it is wrapped in a QByteArray to compare the text; ==
            // on two pointers would compare addresses. The review is closed with BitBtn7, the
            // statistics with BitBtn8.
            QVERIFY(accessible::press(
                child<QPushButton>(open == QByteArray("BitBtn2") ? "BitBtn7" : "BitBtn8")));
            QVERIFY(child<QPushButton>("BitBtn3")->isEnabled());
        }
    }

    // Five long options are all on screen and can be clicked, beside a page or not.
    void fiveLongOptionsAreAllVisibleAndClickable_data() {
        QTest::addColumn<bool>("page");
        QTest::newRow("with a page") << true;
        QTest::newRow("without a page") << false;
    }
    void fiveLongOptionsAreAllVisibleAndClickable() {
        QFETCH(bool, page);
        makeCourse(2, 1);
        const QString longer =
            u"Затухание растёт с длиной волны из-за рэлеевского рассеяния на неоднородностях "
            u"стекла, поглощения примесями гидроксильных групп и ионов металлов, а также из-за "
            u"микроизгибов и макроизгибов волокна при прокладке кабеля в грунте и канализации"_s;
        // Replaces the questions that makeCourse wrote. NQuestions = 2 means that q1 is the only
        // question, so it is certain to be the one drawn.
        QString question = u"[q1]\nq=Вопрос 1\n"_s + (page ? u"FileHTML=p1.html\n"_s : QString());
        for (int k = 1; k <= 5; ++k) {
            question += u"a%1=%1) %2\n"_s.arg(k).arg(longer);
        }
        write(u"questions.ini"_s, question + u"ta=5\n"_s);
        start();
        QTRY_VERIFY_WITH_TIMEOUT(child<QPushButton>("BitBtn1")->isEnabled(), 5000);
        if (page) {
            // The page takes up room beside the options, so the geometry may be checked only once
            // it is visible.
            QTRY_VERIFY(child<QFrame>("Panel12")->isVisible());
        }
        auto* area = child<QFrame>("Panel1");
        for (int k = 1; k <= 5; ++k) {
            // Options and panel are compared in the panel's coordinates, as an option's own
            // geometry refers to its direct parent.
            const QRect place(option(k)->mapTo(area, QPoint(0, 0)), option(k)->size());
            QVERIFY2(area->rect().contains(place), qPrintable(QString::number(k)));
            // A height below the size hint would cut off lines of the wrapped text even though the
            // option's rectangle lies inside the panel.
            QVERIFY(option(k)->height() >= option(k)->sizeHint().height());
            if (page) {
                QVERIFY(!place.intersects(child<QFrame>("Panel12")->geometry()));
            }
            if (k < 5) {
                QVERIFY(option(k)->geometry().bottom() < option(k + 1)->geometry().top());
            }
            // childAt names the topmost widget at the option's centre, so the check fails if a
            // label, frame or page lies over the option and would take the click.
            QCOMPARE(area->childAt(
                         area->mapFromGlobal(option(k)->mapToGlobal(option(k)->rect().center()))),
                     option(k));
        }
        QTest::mouseClick(option(5), Qt::LeftButton, {}, QPoint(10, option(5)->height() / 2));
        QCOMPARE(form->run()->chosenOption(), 5);
    }

    void abandonedTestLeavesNoEarlierPass() {
        makeCourse(30, 10);
        // A pass left behind by somebody else: if the window did not clear it at the start, a
        // student could leave the test and still be let through.
        write(u"access.ini"_s, u"[Access]\nEnable=1\nFamily=Петров\n"_s);
        start();
        // Cleared before the first question is drawn, and named for the student now at the test.
        QTRY_COMPARE(child<QLabel>("Label4")->text(), u"1"_s);
        QCOMPARE(accessEnable(), u"0"_s);
        QCOMPARE(common::ConfigFile(own + u"access.ini"_s).readText(u"Access"_s, u"Family"_s),
                 u"Константинопольская-"_s);
        answerRight();
        form.reset(); // the window is closed mid-test
        QCOMPARE(accessEnable(), u"0"_s);
        QCOMPARE(Rows(own + u"answers.db"_s, u"AnswerLog"_s).size(), 1);
        // A test broken off leaves its answers in the log but no row of results, as Finish is not
        // reached.
        QVERIFY(Rows(own + u"results.db"_s, u"ResultTable"_s).isEmpty());
    }

    void failedTestShowsTheMaroonPanel() {
        makeCourse(30, 10);
        start();
        for (int i = 1; i <= 10; ++i) {
            QTRY_COMPARE_WITH_TIMEOUT(child<QLabel>("Label4")->text(), QString::number(i), 5000);
            // Five right and five wrong answers give grade 3, which counts as failed: Panel8 takes
            // the place of Panel7 and access stays at 0.
            if (i <= 5) {
                answerRight();
            } else {
                answerWrong();
            }
        }
        QVERIFY(child<QFrame>("Panel8")->isVisible());
        QVERIFY(!child<QFrame>("Panel7")->isVisible());
        QCOMPARE(child<QLabel>("Label21")->text(), u"3"_s);
        QCOMPARE(accessEnable(), u"0"_s);
    }

    void verdictStaysUntilAnOptionIsClicked() {
        makeCourse(30, 3);
        start();
        answerWrong();
        QTRY_COMPARE_WITH_TIMEOUT(child<QLabel>("Label4")->text(), u"2"_s, 5000);
        QTRY_VERIFY(child<QPushButton>("BitBtn1")->isEnabled());
        QCOMPARE(child<QLineEdit>("Edit1")->text(), u"        Неверно"_s);
        // Only now does the verdict on the first question go. The checks above find it still shown
        // although the second question is already open for an answer.
        option(2)->click();
        QCOMPARE(child<QLineEdit>("Edit1")->text(), QString());
        QCOMPARE(base("Edit1"), QColor(128, 128, 0));
    }

    void secondPressWhileOptionsDisappearIsIgnored() {
        makeCourse(30, 3);
        start();
        answerRight();
        // Pressed directly and not through answerRight, which would wait until the button is
        // enabled and so answer the next question.
        child<QPushButton>("BitBtn1")->click(); // disabled: nothing happens
        QTRY_COMPARE_WITH_TIMEOUT(child<QLabel>("Label4")->text(), u"2"_s, 5000);
        QCOMPARE(Rows(own + u"answers.db"_s, u"AnswerLog"_s).size(), 1);
        QCOMPARE(child<QLineEdit>("Edit3")->text(), u"   1"_s);
    }

    void questionPageShowsOnceLoaded() {
        makeCourse(4, 3); // questions 1..3, question 3 has a page
        start();
        bool seenPage = false, seenNone = false;
        // All three questions are asked but in an unknown order, so each turn looks at the number
        // shown. The two flags at the end make sure that both branches really ran.
        for (int i = 1; i <= 3; ++i) {
            QTRY_COMPARE_WITH_TIMEOUT(child<QLabel>("Label4")->text(), QString::number(i), 5000);
            QTRY_VERIFY(child<QPushButton>("BitBtn1")->isEnabled());
            if (shownQuestion() == 3) {
                QTRY_VERIFY(child<QFrame>("Panel12")->isVisible());
                QCOMPARE(child<FakePage>("WebBrowser2")->navigations.last(), own + u"p3.html"_s);
                seenPage = true;
            } else {
                // Checks as well that the page of question 3 is taken away again if another
                // question follows it.
                QVERIFY(!child<QFrame>("Panel12")->isVisible());
                seenNone = true;
            }
            answerRight();
        }
        QVERIFY(seenPage && seenNone);
    }

    void reviewWalksTheAskedQuestions() {
        makeCourse(11, 10);
        start();
        std::vector<int> asked;
        for (int i = 1; i <= 10; ++i) {
            QTRY_COMPARE_WITH_TIMEOUT(child<QLabel>("Label4")->text(), QString::number(i), 5000);
            QTRY_VERIFY(child<QPushButton>("BitBtn1")->isEnabled());
            asked.push_back(shownQuestion());
            answerWrong();
        }
        auto* back = child<QPushButton>("BitBtn5");
        auto* next = child<QPushButton>("BitBtn6");
        child<QPushButton>("BitBtn2")->click();
        QVERIFY(child<QFrame>("Panel4")->isVisible());
        QVERIFY(!back->isEnabled());
        QVERIFY(next->isEnabled());
        for (int i = 1; i <= 10; ++i) {
            // i is the place in the test, counted from 1, and asked holds the question's number at
            // that place. The review must follow the order of asking and not that of the file.
            const int n = asked[i - 1];
            QCOMPARE(child<QLabel>("Label26")->text(), QString::number(i));
            QCOMPARE(child<QLabel>("Label22")->text(), u"Вопрос %1"_s.arg(n));
            QCOMPARE(child<QLabel>("Label24")->text(),
                     u"Ответ %1.%2"_s.arg(n).arg(RightOptionOf(n)));
            // The review shows the same pages as the test did but in Panel11; Panel12 belongs to
            // the question being answered.
            if (n % 3 == 0) {
                QTRY_VERIFY(child<QFrame>("Panel11")->isVisible());
            } else {
                QVERIFY(!child<QFrame>("Panel11")->isVisible());
            }
            QCOMPARE(next->isEnabled(), i < 10);
            QCOMPARE(back->isEnabled(), i > 1);
            if (i < 10) {
                next->click();
            }
        }
        // The loop above stops at question 10 without pressing next, so the first step back must
        // show 9. At 1 the back button goes dead again.
        for (int i = 9; i >= 1; --i) {
            back->click();
            QCOMPARE(child<QLabel>("Label26")->text(), QString::number(i));
        }
        QVERIFY(!back->isEnabled());
        QVERIFY(next->isEnabled());
        child<QPushButton>("BitBtn7")->click();
        QVERIFY(!child<QFrame>("Panel4")->isVisible());
        QVERIFY(child<QFrame>("Panel6")->isVisible());
    }

    void reviewOfOneQuestionHasBothButtonsDisabled() {
        makeCourse(30, 0); // 0 or fewer: one question is asked
        start();
        QTRY_COMPARE(form->windowTitle(), u"Тест  (0 вопр.)"_s);
        answerRight();
        // Read without waiting, because the last answer ends the test within the press itself.
        QVERIFY(child<QFrame>("Panel6")->isVisible());
        QCOMPARE(Rows(own + u"answers.db"_s, u"AnswerLog"_s).size(), 1);
        child<QPushButton>("BitBtn2")->click();
        QVERIFY(!child<QPushButton>("BitBtn5")->isEnabled());
        QVERIFY(!child<QPushButton>("BitBtn6")->isEnabled());
    }

    void statisticsShowTheNewestRowLast() {
        makeCourse(30, 1);
        // Gives the view a row from before this test, so that its order can be seen. The empty
        // fields stand for name, FN, group and NZ.
        AppendResult(
            own + u"results.db"_s,
            {QDate(2026, 12, 20), QTime(9, 5, 7), {u"Прежний"_s, {}, {}, {}, {}}, 1, 9, 1});
        start();
        answerRight();
        child<QPushButton>("BitBtn4")->click();
        QVERIFY(child<QFrame>("Panel10")->isVisible());
        auto* grid = child<QTableView>("DBGrid1");
        const QAbstractItemModel* model = grid->model();
        QCOMPARE(model->rowCount(), 2);
        QCOMPARE(model->headerData(0, Qt::Horizontal).toString(), u"Дата"_s);
        QCOMPARE(model->headerData(6, Qt::Horizontal).toString(), u"№ зач."_s);
        QCOMPARE(model->index(0, 0).data().toString(), u"20.12.2026"_s);
        QCOMPARE(model->index(0, 1).data().toString(), u"09:05:07"_s);
        QCOMPARE(model->index(0, 2).data().toString(), u"Прежний"_s);
        QCOMPARE(model->index(1, 0).data().toString(),
                 QDate::currentDate().toString(u"dd.MM.yyyy"_s));
        QCOMPARE(model->index(1, 2).data().toString(), u"Константинопольская-"_s);
        // Columns 7, 8 and 9 hold right answers, wrong answers and grade: one question answered
        // rightly gives 1 in column 7 and 5 in column 9.
        QCOMPARE(model->index(1, 7).data().toString(), u"1"_s);
        QCOMPARE(model->index(1, 9).data().toString(), u"5"_s);
        // The role may also carry a vertical alignment, so the mask keeps only the horizontal part
        // for the comparison. The family name stands left, the number in column 6 is centred.
        QCOMPARE(model->index(1, 2).data(Qt::TextAlignmentRole).value<Qt::Alignment>() &
                     Qt::AlignHorizontal_Mask,
                 Qt::AlignLeft);
        QCOMPARE(model->index(1, 6).data(Qt::TextAlignmentRole).value<Qt::Alignment>() &
                     Qt::AlignHorizontal_Mask,
                 Qt::AlignHCenter);
        QVERIFY(!(model->flags(model->index(1, 2)) & Qt::ItemIsEditable));
        child<QPushButton>("BitBtn8")->click();
        QVERIFY(!child<QFrame>("Panel10")->isVisible());
        QVERIFY(child<QFrame>("Panel6")->isVisible());
    }

    void statisticsOpenOnTheNewestRowOfALongTable() {
        makeCourse(30, 1);
        // Far more rows than the grid can show at once, so the newest one is in view only if the
        // window scrolls to it. With this test's own result the table has 301 rows and the last
        // index is 300.
        for (int i = 0; i < 300; ++i) {
            AppendResult(
                own + u"results.db"_s,
                {QDate(2026, 12, 20), QTime(9, 5, 7), {u"Прежний"_s, {}, {}, {}, {}}, 1, 9, 1});
        }
        start();
        answerRight();
        child<QPushButton>("BitBtn4")->click();
        auto* grid = child<QTableView>("DBGrid1");
        QCOMPARE(grid->model()->rowCount(), 301);
        const QModelIndex newest = grid->model()->index(300, 2);
        QVERIFY(grid->viewport()->rect().contains(grid->visualRect(newest)));
        QCOMPARE(newest.data().toString(), u"Константинопольская-"_s);
    }

    void missingTableIsRefusedBeforeTheFirstQuestion() {
        makeCourse(30, 10);
        QFile::remove(own + u"answers.db"_s);
        start();
        QTRY_COMPARE(messages.size(), 1);
        QVERIFY(messages[0].contains(own + u"answers.db"_s));
        QVERIFY(messages[0].contains(u"файл не найден"_s));
        QTest::qWait(50);
        QCOMPARE(child<QLabel>("Label4")->text(), QString());
        QVERIFY(!option(1)->isVisible());
        QVERIFY(!child<QPushButton>("BitBtn1")->isEnabled());
        // SQLite creates a missing database file when it opens one to write. A start check that
        // simply opened the file would leave an empty one behind.
        QVERIFY(!QFile::exists(own + u"answers.db"_s));
        QVERIFY(Rows(own + u"results.db"_s, u"ResultTable"_s).isEmpty());
    }

    void answerThatCannotBeRecordedIsNotCounted() {
        makeCourse(30, 3);
        start();
        QTRY_VERIFY_WITH_TIMEOUT(child<QPushButton>("BitBtn1")->isEnabled(), 5000);
        // The file goes after the check at the start has passed, so the fault strikes at the
        // answer itself.
        QFile::remove(own + u"answers.db"_s);
        answerRight();
        QCOMPARE(messages.size(), 1);
        QVERIFY(messages[0].contains(own + u"answers.db"_s));
        QCOMPARE(child<QLineEdit>("Edit3")->text(), u"   0"_s);
        QCOMPARE(checkedOption(), RightOptionOf(shownQuestion())); // the choice still shows
        QTest::qWait(50);
        QCOMPARE(child<QLabel>("Label4")->text(), u"1"_s); // no next question
        QVERIFY(child<QPushButton>("BitBtn1")->isEnabled());
        // Once the file is back the same answer is given and counted once.
        CreateTableFile(TableKind::AnswerLog, own + u"answers.db"_s);
        // The option is still marked and is clicked once more. The new file must then hold one row
        // and the count must be 1, as the first press recorded nothing.
        answerRight();
        QCOMPARE(child<QLineEdit>("Edit3")->text(), u"   1"_s);
        QTRY_COMPARE_WITH_TIMEOUT(child<QLabel>("Label4")->text(), u"2"_s, 5000);
        QCOMPARE(Rows(own + u"answers.db"_s, u"AnswerLog"_s).size(), 1);
    }

    // Nothing was recorded: after a passing fault or one of the system "Ответ" gives the answer
    // and then the result again; after a refusal it stays disabled.
    void failedAnswerAndResultAreOfferedAgainUnlessRefused_data() {
        // The kind is carried as an int column and cast back to the enum in the test. again says
        // whether "Ответ" must be usable after the fault.
        QTest::addColumn<int>("kind");
        QTest::addColumn<bool>("again");
        QTest::newRow("Retryable") << static_cast<int>(common::AppError::Kind::Retryable) << true;
        QTest::newRow("System") << static_cast<int>(common::AppError::Kind::System) << true;
        QTest::newRow("User") << static_cast<int>(common::AppError::Kind::User) << false;
    }
    void failedAnswerAndResultAreOfferedAgainUnlessRefused() {
        QFETCH(int, kind);
        QFETCH(bool, again);
        makeCourse(30, 1);
        const common::AppError fault(static_cast<common::AppError::Kind>(kind), u"Сбой"_s);
        form = std::make_unique<TForm1>(
            own, [](QWidget* parent) { return new FakePage(parent); }, nullptr,
            [fault](TestFiles& files, const RunSettings& settings) {
                return std::make_unique<FailingOnce>(files, settings, fault);
            });
        form->show();
        answerRight();
        QCOMPARE(messages, QStringList{u"Сбой"_s});
        QTest::qWait(50);
        QCOMPARE(child<QPushButton>("BitBtn1")->isEnabled(), again);
        if (!again) {
            // A refusal ends the case here: nothing is logged, and the button stays disabled, so
            // there is no second press to try.
            QVERIFY(Rows(own + u"answers.db"_s, u"AnswerLog"_s).isEmpty());
            return;
        }
        child<QPushButton>("BitBtn1")->click(); // the answer is recorded, the result is not
        QCOMPARE(messages.size(), 2);
        QCOMPARE(messages[1], u"Сбой\n\nРезультат теста не записан. Ответы сохранены: нажмите "
                              u"«Ответ», чтобы записать результат еще раз."_s);
        QVERIFY(child<QPushButton>("BitBtn1")->isEnabled());
        child<QPushButton>("BitBtn1")->click();
        QCOMPARE(messages.size(), 2);
        QVERIFY(child<QFrame>("Panel6")->isVisible());
        // The third press gives only the result again. One row in each table shows that the answer
        // logged by the second press was not logged twice.
        QCOMPARE(Rows(own + u"answers.db"_s, u"AnswerLog"_s).size(), 1);
        QCOMPARE(Rows(own + u"results.db"_s, u"ResultTable"_s).size(), 1);
    }

    void accessFileThatCannotBeClearedStopsTheTestBeforeTheFirstQuestion() {
        // The access file's folder is a file, so the file cannot be made (even by root).
        makeCourse(30, 1);
        // A plain file takes the name that mc.ini uses as a folder, so creating access.ini below
        // it fails whatever rights the user has.
        write(u"blocker"_s, u"not a folder"_s);
        write(u"mc.ini"_s,
              u"[Files]\nFileAnsQuest=questions.ini\nFileInfReg=reg.ini\n"
              u"w=results.db\nFileTestTable=answers.db\nPathEnableAccess="_s +
                  own +
                  u"blocker/\nFileEnableAccess=access.ini\n"
                  u"[TestSettings]\nNQuestionsTest=1\n[MiscSettings]\nDelayItem=1\n"_s);
        start();
        QTRY_COMPARE(messages.size(), 1);
        // Only the first line is compared, as it is the part that names the file.
        QCOMPARE(messages[0].section(u'\n', 0, 0),
                 u"Unable to write to "_s + own + u"blocker/access.ini"_s);
        QTest::qWait(50);
        QCOMPARE(child<QLabel>("Label4")->text(), QString());
        QVERIFY(!child<QPushButton>("BitBtn1")->isEnabled());
    }

    void registrationOfAnotherAccountIsRefusedWithItsReason() {
        makeCourse(30, 1);
        // Written after makeCourse to replace its reg.ini. The account name is one that should not
        // match the user running the tests.
        write(u"reg.ini"_s, u"[RegData]\nFamily=Иванова\nName=Анна\nFN=Игоревна\nGroup=РТ-31\n"
                            u"NZ=47\nAccount=no-such-account-x\n"_s);
        start();
        QTRY_COMPARE(messages.size(), 1);
        // The expected text ends at the opening quote, because the account that follows depends on
        // the machine.
        QVERIFY2(messages[0].contains(u"Тест не будет записан: в файле регистрации указана "
                                      u"учетная запись «no-such-account-x», а тест запущен из "
                                      u"учетной записи «"_s),
                 qPrintable(messages[0]));
        QTest::qWait(50);
        QCOMPARE(child<QLabel>("Label4")->text(), QString());
        QVERIFY(!child<QPushButton>("BitBtn1")->isEnabled());
        // Still the 7 from makeCourse: the registration is refused before the window clears the
        // access file, so an earlier state is not lost through a refused start.
        QCOMPARE(common::ConfigFile(own + u"access.ini"_s).readText(u"Access"_s, u"Enable"_s),
                 u"7"_s);
        QCOMPARE(Rows(own + u"answers.db"_s, u"AnswerLog"_s).size(), 0);
    }

    void refusedAccessWriteIsReportedAfterThePanels() {
        // Cleared at the start; by the end its folder has become a file.
        makeCourse(30, 1);
        QVERIFY(QDir(own).mkdir(u"acc"_s));
        write(u"mc.ini"_s,
              u"[Files]\nFileAnsQuest=questions.ini\nFileInfReg=reg.ini\n"
              u"w=results.db\nFileTestTable=answers.db\nPathEnableAccess="_s +
                  own +
                  u"acc/\nFileEnableAccess=access.ini\n"
                  u"[TestSettings]\nNQuestionsTest=1\n[MiscSettings]\nDelayItem=1\n"_s);
        start();
        QTRY_COMPARE(child<QLabel>("Label4")->text(), u"1"_s);
        // The first question is on screen, so the access file has been cleared already. Replacing
        // its folder with a file now makes only the write at the end fail.
        QVERIFY(QDir(own + u"acc"_s).removeRecursively());
        write(u"acc"_s, u"not a folder"_s);
        answerRight();
        QCOMPARE(messages.size(), 1);
        QCOMPARE(messages[0].section(u'\n', 0, 0),
                 u"Unable to write to "_s + own + u"acc/access.ini"_s);
        // The failed write costs the student nothing but the access entry: the result panel is
        // shown and the row is in the table.
        QVERIFY(child<QFrame>("Panel6")->isVisible());
        QVERIFY(child<QFrame>("Panel7")->isVisible());
        QCOMPARE(Rows(own + u"results.db"_s, u"ResultTable"_s).size(), 1);
    }

    void noQuestionsAsksNothing() {
        // NQuestions = 1 leaves no question to ask, although the settings want 10 and the file
        // holds q1. It is not an error, so messages stays empty and the text appears in Label2.
        makeCourse(1, 10);
        start();
        QTRY_COMPARE(child<QLabel>("Label2")->text(), u"В тесте нет вопросов."_s);
        QTest::qWait(50);
        QVERIFY(!option(1)->isVisible());
        QVERIFY(!child<QPushButton>("BitBtn1")->isEnabled());
        QVERIFY(Rows(own + u"answers.db"_s, u"AnswerLog"_s).isEmpty());
        QVERIFY(messages.isEmpty());
    }

    void textsFromFilesAreShownAsPlainText() {
        makeCourse(2, 1);
        // Holds tags, an entity and a bare ampersand, the three things that rich text or a button
        // caption would change.
        write(u"questions.ini"_s,
              u"[q1]\nq=<b>Жирный</b> &amp; <i>курсив</i>\na1=<u>один</u> & два\nta=1\n"_s);
        start();
        answer(1);
        QCOMPARE(child<QLabel>("Label2")->text(), u"<b>Жирный</b> &amp; <i>курсив</i>"_s);
        QCOMPARE(option(1)->text(), u"<u>один</u> && два"_s); // "&" shown, not a shortcut
        for (const char* name : {"Label2", "Label5", "Label22", "Label24"}) {
            QCOMPARE(child<QLabel>(name)->textFormat(), Qt::PlainText);
        }
        child<QPushButton>("BitBtn2")->click();
        // The label shows the ampersand once, since plain text in a QLabel without a buddy needs
        // no doubling; only the radio button's caption does.
        QCOMPARE(child<QLabel>("Label24")->text(), u"<u>один</u> & два"_s);
    }

    void longOptionsAreBrokenIntoLinesThatFit() {
        makeCourse(2, 1);
        const QString longer = u"Затухание растёт с длиной волны из-за рэлеевского рассеяния на "
                               u"неоднородностях стекла и поглощения примесями"_s;
        write(u"questions.ini"_s, u"[q1]\nq=Вопрос 1\nFileHTML=p1.html\na1="_s + longer +
                                      u"\na2=Коротко & ясно\nta=1\n"_s);
        start();
        QTRY_VERIFY_WITH_TIMEOUT(child<QPushButton>("BitBtn1")->isEnabled(), 5000);
        const QStringList lines = option(1)->text().split(u'\n');
        QVERIFY(lines.size() > 1);
        // Joining the lines with blanks must give back the original text, so lines are broken only
        // at blanks and no word is split or lost.
        QCOMPARE(lines.join(u' '), longer);
        const QFontMetrics metrics(option(1)->font());
        for (const QString& line : lines) {
            // The width is measured with the option's own font, with 20 pixels held back from the
            // button's width because the radio mark takes part of it.
            QVERIFY2(metrics.horizontalAdvance(line) < option(1)->width() - 20, qPrintable(line));
        }
        QVERIFY(option(1)->height() >= option(1)->sizeHint().height());
        for (int k = 1; k < 5; ++k) {
            QVERIFY(option(k)->geometry().bottom() < option(k + 1)->geometry().top());
        }
        QCOMPARE(option(2)->text(), u"Коротко && ясно"_s);
    }

    void longNameAndGroupFitTheResultPanel() {
        makeCourse(2, 1);
        write(u"reg.ini"_s, u"[RegData]\nFamily=Константинопольская-Жуковская\nName=Анна-Мария\n"
                            u"FN=Владиславовна\nGroup=РТ-31-вечернее\nNZ=4712\n"_s);
        start();
        answerRight();
        auto* panel = child<QFrame>("Panel6");
        QVERIFY(panel->isVisible());
        // Only direct children are visited, because their geometry is given in the panel's own
        // coordinates, as the check below needs.
        for (QLabel* label : panel->findChildren<QLabel*>(Qt::FindDirectChildrenOnly)) {
            // Computes the room that the text needs when wrapped at the label's present width. The
            // height of 10000 is merely large enough not to limit it, so a text with too many
            // lines shows up as a height above the label's.
            const QRect needed = label->fontMetrics().boundingRect(
                QRect(0, 0, label->width(), 10000),
                Qt::TextWordWrap | static_cast<int>(label->alignment()), label->text());
            QVERIFY2(needed.width() <= label->width() && needed.height() <= label->height(),
                     qPrintable(label->objectName() + u' ' + label->text()));
            QVERIFY2(panel->rect().contains(label->geometry()), qPrintable(label->objectName()));
        }
        QCOMPARE(child<QLabel>("Label5")->text(),
                 u"Константинопольская-Жуковская Анна-Мария Владиславовна"_s);
    }

    void questionTextSlidesInAndOut() {
        // The last argument is SpeedShift. Other tests leave it at 0 so as not to wait for the
        // slide; here it is 4 so that positions in between can be caught.
        makeCourse(30, 2, 4, 4);
        start();
        auto* label = child<QLabel>("Label2");
        const int panelWidth = child<QFrame>("Panel2")->width();
        QTRY_VERIFY(label->x() > 0); // enters from the right
        QVERIFY(label->x() <= panelWidth);
        QTRY_COMPARE_WITH_TIMEOUT(label->x(), 0, 10000);
        answerRight();
        // The next wait for a positive x makes sense only after this one: x must first go below 0
        // with the old text and then start again from the right with the new one.
        QTRY_VERIFY_WITH_TIMEOUT(label->x() < 0, 10000); // the old text leaves to the left
        QTRY_COMPARE_WITH_TIMEOUT(child<QLabel>("Label4")->text(), u"2"_s, 5000);
        QTRY_VERIFY_WITH_TIMEOUT(label->x() > 0, 10000);
        QTRY_COMPARE_WITH_TIMEOUT(label->x(), 0, 10000);
        QCOMPARE(label->text(), u"Вопрос %1"_s.arg(shownQuestion()));
    }

    // The text steps SpeedShift pixels a tick of Timer7 and stops at 0 after as many ticks as the
    // distance takes, but is moved on screen far less often than it steps (a repaint a tick would
    // keep the event loop from the page that loads beside it), and the page shows while the text
    // is still on its way.
    void questionTextSlidesInStepsWhilePageShows() {
        constexpr int kShift = 2;
        makeCourse(30, 2, 4, kShift);
        // Every question gets a page, so whichever is drawn first has one to show during the
        // slide.
        QString questions;
        for (int n = 1; n < 30; ++n) {
            questions += u"[q%1]\nq=Вопрос %1\na1=1\na2=2\na3=3\na4=4\na5=5\nta=1\n"
                         u"FileHTML=p.html\n"_s.arg(n);
        }
        write(u"questions.ini"_s, questions);
        start();
        auto* label = child<QLabel>("Label2");
        auto* timer = child<QTimer>("Timer7");
        // Counts the events of one type that reach the object it is installed on. Returning false
        // passes each event on, so the timer and the label work as usual.
        struct Counter final : QObject {
            QEvent::Type type;
            int count = 0;
            explicit Counter(QEvent::Type t) : type(t) {}
            bool eventFilter(QObject*, QEvent* event) override {
                count += event->type() == type;
                return false;
            }
        } ticks(QEvent::Timer), moves(QEvent::Move);
        // QTimer receives its ticks as Timer events on itself, so the filter counts them exactly.
        // Both filters must be in place before the event loop runs again, or the first steps would
        // be missed.
        timer->installEventFilter(&ticks);
        label->installEventFilter(&moves);

        const int distance = child<QFrame>("Panel2")->width();
        QTRY_VERIFY(child<QFrame>("Panel12")->isVisible());
        QVERIFY2(label->x() > 0, "the page waited for the slide");
        // The timer stops only when the text has arrived, so the position and the two counts are
        // final after this wait.
        QTRY_VERIFY_WITH_TIMEOUT(!timer->isActive(), 20000);
        QCOMPARE(label->x(), 0);
        // Every step but the last moves the text; the last puts it at 0 and stops.
        QCOMPARE(ticks.count, (distance + kShift - 1) / kShift + 1);
        QVERIFY2(moves.count * 2 < ticks.count,
                 qPrintable(u"%1 moves in %2 ticks"_s.arg(moves.count).arg(ticks.count)));
    }
};

QTEST_MAIN(TForm1Test)
#include "TForm1Test.moc"
