// The test's window on the package's real page control: a question's page is shown beside its
// options once the browser engine has loaded it, and the review shows it again.

#include "common/testing/WindowControls.h"
#include "common/web/PageControl.h"
#include "common/widgets/ErrorBox.h"
#include "knowledgetest/core/StatTables.h"
#include "knowledgetest/windows/TForm1.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QPushButton>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::StringLiterals;
using namespace knowledgetest;

namespace {

// The browser engine's helper processes started by this process (their command name, as the
// kernel keeps it, is cut to 15 characters).
int EngineProcesses() {
    int count = 0;
    const QString me = QString::number(QCoreApplication::applicationPid());
    for (const QString& pid : QDir(u"/proc"_s).entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        QFile stat(u"/proc/"_s + pid + u"/stat"_s);
        if (!stat.open(QIODevice::ReadOnly)) {
            continue;
        }
        // "pid (comm) state ppid ...": the name may hold blanks, so it is read up to its ")".
        const QByteArray line = stat.readAll();
        const qsizetype open = line.indexOf('('), close = line.lastIndexOf(')');
        if (open < 0 || close < open) {
            continue;
        }
        const QByteArray name = line.mid(open + 1, close - open - 1);
        const QList<QByteArray> rest = line.mid(close + 2).split(' ');
        count += name.startsWith("QtWebEngine") && rest.size() > 1 && rest[1] == me.toLatin1();
    }
    return count;
}

// A test folder of one question (its section given), its settings and its two tables.
bool WriteOneQuestionTest(const QString& own, const QByteArray& question) {
    const auto write = [&](const QString& name, const QByteArray& text) {
        QFile f(own + name);
        return f.open(QIODevice::WriteOnly) && f.write(text) == text.size();
    };
    if (!write(u"mc.ini"_s, "[Files]\nFileAnsQuest=q.ini\nw=r.db\nFileTestTable=a.db\n"
                            "FileEnableAccess=access.ini\n[TestSettings]\nNQuestions=2\n"
                            "NQuestionsTest=1\n[MiscSettings]\nDelayItem=1\n") ||
        !write(u"q.ini"_s, question) ||
        !write(u"page.html"_s, "<html><body><p>Рисунок</p></body></html>")) {
        return false;
    }
    CreateTableFile(TableKind::AnswerLog, own + u"a.db"_s);
    CreateTableFile(TableKind::ResultTable, own + u"r.db"_s);
    return true;
}

} // namespace

class TForm1PageTest : public QObject {
    Q_OBJECT

private slots:
    // Runs first, before any page of this program: a test whose questions have no page starts no
    // browser engine, not even with the window's two page controls made.
    void noBrowserEngineWithoutAPage() {
        QTemporaryDir dir;
        const QString own = dir.path() + u'/';
        QVERIFY(WriteOneQuestionTest(own, "[q1]\nq=Без рисунка\na1=да\nta=1\n"));
        TForm1 form(own);
        form.show();
        QTRY_VERIFY(form.findChild<QPushButton*>(u"BitBtn1"_s)->isEnabled());
        QCOMPARE(form.findChildren<common::PageControl*>().size(), 2);
        QTest::qWait(500);
        QCOMPARE(EngineProcesses(), 0);
    }

    void pageShowsOnceLoaded() {
        QTemporaryDir dir;
        const QString own = dir.path() + u'/';
        QVERIFY(WriteOneQuestionTest(own, "[q1]\nq=Рисунок\nFileHTML=page.html\na1=да\nta=1\n"));
        QStringList messages;
        common::setMessageSink([&](const common::Message& m) { messages << m.text; });

        TForm1 form(own);
        form.show();
        auto* page = common::testing::FindControl<QWidget>(form, u"Panel12"_s);
        QTRY_VERIFY_WITH_TIMEOUT(page->isVisible(), 30000);
        auto* view = form.findChild<common::PageControl*>(u"WebBrowser2"_s);
        QVERIFY(view);
        QCOMPARE(view->lastNavigation(), own + u"page.html"_s);
        QVERIFY(EngineProcesses() > 0); // the check above sees the engine once there is one

        QTRY_VERIFY(common::testing::FindControl<QPushButton>(form, u"BitBtn1"_s)->isEnabled());
        common::testing::FindControl<QRadioButton>(form, u"RadioButton1"_s)->click();
        common::testing::FindControl<QPushButton>(form, u"BitBtn1"_s)->click();
        QVERIFY(!page->isVisible());
        common::testing::FindControl<QPushButton>(form, u"BitBtn2"_s)->click();
        QTRY_VERIFY_WITH_TIMEOUT(
            common::testing::FindControl<QWidget>(form, u"Panel11"_s)->isVisible(), 30000);
        QVERIFY(messages.isEmpty());
        common::setMessageSink({});
    }
};

int main(int argc, char** argv) {
    common::PrepareWebEngine();
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    QApplication app(argc, argv);
    TForm1PageTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "TForm1PageTest.moc"
