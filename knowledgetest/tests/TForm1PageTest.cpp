// The test's window on the package's real page control: a question's page is shown beside its
// options once the browser engine has loaded it, and the review shows it again.

#include "common/testing/WindowControls.h"
#include "common/web/PageControl.h"
#include "common/widgets/ErrorBox.h"
#include "knowledgetest/core/StatTables.h"
#include "knowledgetest/windows/TForm1.h"

#include <QApplication>
#include <QFile>
#include <QPushButton>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::StringLiterals;
using namespace knowledgetest;

class TForm1PageTest : public QObject {
    Q_OBJECT

private slots:
    void pageShowsOnceLoaded() {
        QTemporaryDir dir;
        const QString own = dir.path() + u'/';
        const auto write = [&](const QString& name, const QByteArray& text) {
            QFile f(own + name);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write(text);
        };
        write(u"mc.ini"_s, "[Files]\nFileAnsQuest=q.ini\nw=r.db\nFileTestTable=a.db\n"
                           "FileEnableAccess=access.ini\n[TestSettings]\nNQuestions=2\n"
                           "NQuestionsTest=1\n[MiscSettings]\nDelayItem=1\n");
        write(u"q.ini"_s, "[q1]\nq=Рисунок\nFileHTML=page.html\na1=да\nta=1\n");
        write(u"page.html"_s, "<html><body><p>Рисунок</p></body></html>");
        CreateTableFile(TableKind::AnswerLog, own + u"a.db"_s);
        CreateTableFile(TableKind::ResultTable, own + u"r.db"_s);
        QStringList messages;
        common::setMessageSink([&](const common::Message& m) { messages << m.text; });

        TForm1 form(own);
        form.show();
        auto* page = common::testing::FindControl<QWidget>(form, u"Panel12"_s);
        QTRY_VERIFY_WITH_TIMEOUT(page->isVisible(), 30000);
        auto* view = form.findChild<common::PageControl*>();
        QVERIFY(view);
        QCOMPARE(view->lastNavigation(), own + u"page.html"_s);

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
