// The test's window with both statistics tables on a PostgreSQL server, logged in as a student
// role that may only append and read: a whole test, the statistics view, the start check, and a
// server that goes down in the middle of a test and comes back.

#include "common/testing/WindowControls.h"
#include "common/widgets/ErrorBox.h"
#include "knowledgetest/core/StatTables.h"
#include "knowledgetest/tests/TestServer.h"
#include "knowledgetest/windows/TForm1.h"

#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

using namespace Qt::StringLiterals;
using namespace knowledgetest;

namespace {

// Reports each navigation as complete without loading anything, so the window's page handling runs
// with no browser engine and no wait for one.
class FakePage final : public common::PageControl {
public:
    using PageControl::PageControl;

protected:
    void startLoading(const QString&) override {
        // The zero delay lets startLoading return before navigateComplete is emitted. With this as
        // the timer's context, a page destroyed in between cancels the call.
        QTimer::singleShot(0, this, [this] { emit navigateComplete(); });
    }
};

// Runs through options 1 to 5: question 4 has option 5, question 5 has option 1. makeCourse writes
// the ta keys from it and answerRight clicks by it, so both must use this one rule.
int RightOptionOf(int question) {
    return question % 5 + 1;
}

} // namespace

// Each test calls makeCourse and then start, and works the window through child. Qt Test runs init
// before and cleanup after every test function, so no folder, window or message passes from one
// test to the next.
class TForm1ServerTest : public QObject {
    Q_OBJECT

    std::unique_ptr<QTemporaryDir> dir;
    // The temporary folder's path with its closing slash, so file names are appended to it
    // directly.
    QString own;
    // Null until start makes the window. child dereferences it, so child, shownQuestion and
    // answerRight may be called only after start.
    std::unique_ptr<TForm1> form;
    QStringList messages;

    template <class T>
    T* child(const char* name) {
        return common::testing::FindControl<T>(*form, QString::fromLatin1(name));
    }

    // A QVERIFY that fails here returns from write alone: the test is marked as failed but its
    // caller runs on. The same holds for makeCourse and answerRight.
    void write(const QString& name, const QString& text) {
        QFile f(own + name);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(text.toUtf8());
    }

    // A course whose two tables are the server database's, the folder keys pointing elsewhere.
    void makeCourse(const pgtest::ScratchDatabase& db, const QString& table, int nTest) {
        // Both table keys hold the server's URI while the folder keys name a folder that does not
        // exist, so a window that put folder and table name together would fail. The two-argument
        // form of arg fills both markers in one pass, so a percent sign inside the URI is not
        // taken for a marker.
        write(u"mc.ini"_s, u"[Files]\nFileAnsQuest=questions.ini\nFileInfReg=reg.ini\n"
                           u"z=/nonexistent/\nw=%1\nPathTestTable=/nonexistent/\n"
                           u"FileTestTable=%1\nFileEnableAccess=access.ini\n"
                           u"[TestSettings]\nNQuestions=11\nNQuestionsTest=%2\n"
                           u"[MiscSettings]\nDelayItem=1\n"_s.arg(table, QString::number(nTest)));
        QString questions;
        for (int n = 1; n <= 10; ++n) {
            questions += u"[q%1]\nq=Вопрос %1\na1=1\na2=2\na3=3\na4=4\na5=5\nta=%2\n"_s.arg(n).arg(
                RightOptionOf(n));
        }
        write(u"questions.ini"_s, questions);
        write(u"reg.ini"_s, u"[RegData]\nFamily=Соколова\nName=Анна\nFN=Игоревна\nGroup=РТ-31\n"
                            u"NZ=47\n"_s);
        // PostgreSQL roles belong to the whole server, not to one database, so the name is derived
        // from the scratch database's. The role has to exist before the two CreateTableFile calls
        // that name it.
        const QString role = db.name() + u"_student"_s;
        QCOMPARE(db.exec({u"CREATE ROLE "_s + role + u" LOGIN"_s}), QString());
        CreateTableFile(TableKind::AnswerLog, db.uri(), role);
        CreateTableFile(TableKind::ResultTable, db.uri(), role);
    }

    void start() {
        form = std::make_unique<TForm1>(own, [](QWidget* parent) { return new FakePage(parent); });
        form->show();
    }

    // Skips the seven characters of "Вопрос " and reads the rest, so "Вопрос 10" gives 10. A text
    // without a number there gives 0.
    int shownQuestion() { return child<QLabel>("Label2")->text().mid(7).toInt(); }

    void answerRight() {
        QTRY_VERIFY_WITH_TIMEOUT(child<QPushButton>("BitBtn1")->isEnabled(), 5000);
        // The number is read only after the button is enabled, when the question is in place.
        // Question 3, for example, leads to RadioButton4.
        auto* option = form->findChild<QRadioButton*>(
            u"RadioButton"_s + QString::number(RightOptionOf(shownQuestion())));
        QVERIFY(option && option->isVisible());
        option->click();
        child<QPushButton>("BitBtn1")->click();
    }

private slots:
    void init() {
        dir = std::make_unique<QTemporaryDir>();
        own = dir->path() + u'/';
        messages.clear();
        common::setMessageSink([this](const common::Message& m) { messages << m.text; });
    }
    void cleanup() {
        // The window goes first, while the sink is still set, so a message raised during its
        // destruction lands in messages and opens no box.
        form.reset();
        common::setMessageSink({});
    }

    void wholeTestRecordsOnTheServerAndShowsItsStatistics() {
        pgtest::ScratchDatabase db;
        makeCourse(db, db.uri(db.name() + u"_student"_s), 3);
        // An older row, written through db.uri() and not the student's URI, gives the statistics
        // view something to put before the new result.
        AppendResult(
            db.uri(),
            {QDate(2026, 12, 20), QTime(9, 5, 7), {u"Прежний"_s, {}, {}, {}, {}}, 1, 9, 1});
        start();
        for (int i = 1; i <= 3; ++i) {
            QTRY_COMPARE_WITH_TIMEOUT(child<QLabel>("Label4")->text(), QString::number(i), 5000);
            answerRight();
        }
        QTRY_VERIFY(child<QFrame>("Panel6")->isVisible());
        QVERIFY2(messages.isEmpty(), qPrintable(messages.join(u'\n')));
        QCOMPARE(db.rows(u"SELECT \"Family\", \"Nquest\", \"res\" FROM \"AnswerLog\" "
                         u"ORDER BY \"Row_\""_s),
                 (QStringList{u"Соколова|1|Пр."_s, u"Соколова|2|Пр."_s, u"Соколова|3|Пр."_s}));
        QCOMPARE(db.rows(u"SELECT \"Family\", t_ansv, f_ansv, res FROM \"ResultTable\" "
                         u"ORDER BY \"Row_\""_s),
                 (QStringList{u"Прежний|1|9|1"_s, u"Соколова|3|0|5"_s}));

        child<QPushButton>("BitBtn4")->click();
        QVERIFY2(messages.isEmpty(), qPrintable(messages.join(u'\n')));
        const QAbstractItemModel* model = child<QTableView>("DBGrid1")->model();
        QCOMPARE(model->rowCount(), 2);
        QCOMPARE(model->index(0, 2).data().toString(), u"Прежний"_s);
        QCOMPARE(model->index(1, 2).data().toString(), u"Соколова"_s); // the newest last
        QCOMPARE(model->index(1, 0).data().toString(),
                 QDate::currentDate().toString(u"dd.MM.yyyy"_s));
    }

    void missingServerTableIsRefusedBeforeTheFirstQuestion() {
        pgtest::ScratchDatabase db;
        makeCourse(db, db.uri(), 3);
        // Dropping the table after makeCourse leaves a course that is valid in all but this table,
        // so the one message can come only from the check at the start.
        QCOMPARE(db.exec({u"DROP TABLE \"ResultTable\""_s}), QString());
        start();
        QTRY_COMPARE(messages.size(), 1);
        QVERIFY2(messages[0].startsWith(u"Не удается открыть таблицу ResultTable на сервере "_s +
                                        db.uri()),
                 qPrintable(messages[0]));
        QVERIFY(messages[0].contains(u"в базе нет таблицы ResultTable"_s));
        // Gives the event loop time to draw a question, so that the empty Label4 below means that
        // the test did not start and not that it was looked at too early.
        QTest::qWait(50);
        QCOMPARE(child<QLabel>("Label4")->text(), QString());
        QVERIFY(!child<QPushButton>("BitBtn1")->isEnabled());
    }

    // The result row is refused at the last answer (the right to append was taken away): the
    // window says so and keeps "Ответ" usable; once the right is back, "Ответ" records the result
    // through the same kept connection, the answers once each, and the result panel shows it.
    void refusedResultIsRecordedWhenGivenAgain() {
        pgtest::ScratchDatabase db;
        const QString role = db.name() + u"_student"_s;
        makeCourse(db, db.uri(role), 2);
        start();
        QTRY_COMPARE_WITH_TIMEOUT(child<QLabel>("Label4")->text(), u"1"_s, 5000);
        answerRight();
        QTRY_COMPARE_WITH_TIMEOUT(child<QLabel>("Label4")->text(), u"2"_s, 5000);
        // Revoked after the first answer, when the check at the start has passed. Only ResultTable
        // is affected, so the second answer is still logged and just the result row fails.
        QCOMPARE(db.exec({u"REVOKE INSERT ON \"ResultTable\" FROM "_s + role}), QString());
        answerRight();
        QCOMPARE(messages.size(), 1);
        QVERIFY2(messages[0].startsWith(u"Не удается записать строку в таблицу ResultTable"_s),
                 qPrintable(messages[0]));
        QVERIFY(messages[0].contains(u"нажмите «Ответ», чтобы записать результат еще раз"_s));
        QVERIFY(!child<QFrame>("Panel6")->isVisible());
        QVERIFY(child<QPushButton>("BitBtn1")->isEnabled());
        QCOMPARE(db.rows(u"SELECT count(*) FROM \"ResultTable\""_s), QStringList{u"0"_s});

        child<QPushButton>("BitBtn1")->click(); // still refused: said again, still usable
        QCOMPARE(messages.size(), 2);
        QVERIFY(child<QPushButton>("BitBtn1")->isEnabled());

        QCOMPARE(db.exec({u"GRANT INSERT ON \"ResultTable\" TO "_s + role}), QString());
        child<QPushButton>("BitBtn1")->click();
        QCOMPARE(messages.size(), 2);
        QVERIFY(child<QFrame>("Panel6")->isVisible());
        QVERIFY(!child<QPushButton>("BitBtn1")->isEnabled());
        QCOMPARE(child<QLabel>("Label21")->text(), u"5"_s);
        // The button was pressed three times on question 2, yet its number stands here once: the
        // repeated presses give only the result again.
        QCOMPARE(db.rows(u"SELECT \"Nquest\" FROM \"AnswerLog\" ORDER BY \"Row_\""_s),
                 (QStringList{u"1"_s, u"2"_s}));
        QCOMPARE(db.rows(u"SELECT t_ansv, f_ansv, res FROM \"ResultTable\""_s),
                 QStringList{u"2|0|5"_s});
        QCOMPARE(QFile(own + u"access.ini"_s).exists(), true);
    }

    // The answer given while the server is down is not counted and can be given again.
    void answerWhileTheServerIsDownIsNotCounted() {
        // A server of its own can be stopped without disturbing other tests. It is declared before
        // db, so db is destroyed first, while the server object still exists.
        pgtest::OwnServer server;
        pgtest::ScratchDatabase db(server.folder());
        makeCourse(db, db.uri(), 2);
        start();
        QTRY_VERIFY_WITH_TIMEOUT(child<QPushButton>("BitBtn1")->isEnabled(), 5000);
        server.down();
        answerRight();
        QCOMPARE(messages.size(), 1);
        QVERIFY2(messages[0].startsWith(u"Не удается записать строку в таблицу AnswerLog на "
                                        u"сервере "_s +
                                        db.uri()),
                 qPrintable(messages[0]));
        QCOMPARE(child<QLineEdit>("Edit3")->text(), u"   0"_s);
        QTest::qWait(50);
        QCOMPARE(child<QLabel>("Label4")->text(), u"1"_s);
        QVERIFY(child<QPushButton>("BitBtn1")->isEnabled());

        server.up();
        // The same question is still on screen, so the same option is clicked again. The count
        // goes from 0 to 1 and one row is logged, which shows that the failed attempt left nothing
        // behind.
        answerRight();
        QCOMPARE(messages.size(), 1);
        QCOMPARE(child<QLineEdit>("Edit3")->text(), u"   1"_s);
        QTRY_COMPARE_WITH_TIMEOUT(child<QLabel>("Label4")->text(), u"2"_s, 5000);
        QCOMPARE(db.rows(u"SELECT \"Nquest\" FROM \"AnswerLog\""_s), QStringList{u"1"_s});
    }
};

QTEST_MAIN(TForm1ServerTest)
#include "TForm1ServerTest.moc"
