// The programs' windows on a real desktop (Xvfb with openbox), worked by keys typed through the X
// server alone, as a student without a mouse works them.

#include "common/testing/Desktop.h"
#include "common/testing/TestLocale.h"
#include "common/web/PageControl.h"
#include "common/widgets/ErrorBox.h"
#include "knowledgetest/core/StatTables.h"
#include "knowledgetest/windows/TForm1.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::StringLiterals;
using common::testing::PressKeys;

namespace {

// The object name of the focused control, or of its nearest named parent (a page's engine).
QString FocusName() {
    QString name;
    for (QWidget* w = QApplication::focusWidget(); name.isEmpty() && w != nullptr;
         w = w->parentWidget()) {
        name = w->objectName();
    }
    return name;
}

// Types the key and waits until the focus is on the named control.
bool StepFocus(const QString& key, const QString& expected) {
    if (!PressKeys({key})) {
        return false;
    }
    if (!QTest::qWaitFor([&] { return FocusName() == expected; }, 5000)) {
        qWarning("after %s the focus is on %s, not on %s", qPrintable(key), qPrintable(FocusName()),
                 qPrintable(expected));
        return false;
    }
    return true;
}

} // namespace

class KeyboardDesktopTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() {
        const std::string locale = common::testing::LocaleProblem();
        QVERIFY2(locale.empty(), locale.c_str());
        const QString desktop = common::testing::DesktopProblem();
        QVERIFY2(desktop.isEmpty(), qPrintable(desktop));
    }

    // A question with a page: Tab and Shift+Tab pass through the page, once each way, and reach
    // every other control, "Ответ" included.
    void pageIsOneStopOfTheTabChain() {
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
        write(u"q.ini"_s, "[q1]\nq=Рисунок\nFileHTML=page.html\na1=да\na2=нет\nta=1\n");
        write(u"page.html"_s, "<html><body><p>Рисунок</p></body></html>");
        knowledgetest::CreateTableFile(knowledgetest::TableKind::AnswerLog, own + u"a.db"_s);
        knowledgetest::CreateTableFile(knowledgetest::TableKind::ResultTable, own + u"r.db"_s);
        knowledgetest::TForm1 form(own);
        form.show();
        QTRY_VERIFY(form.isActiveWindow());
        QTRY_VERIFY_WITH_TIMEOUT(form.findChild<QWidget*>(u"Panel12"_s)->isVisible(), 30000);
        QTRY_VERIFY(form.findChild<QPushButton*>(u"BitBtn1"_s)->isEnabled());

        QVERIFY(StepFocus(u"Tab"_s, u"RadioButton1"_s));
        for (const QString& next : {u"WebBrowser2"_s, u"BitBtn1"_s, u"RadioButton1"_s}) {
            QVERIFY2(StepFocus(u"Tab"_s, next), qPrintable(next));
        }
        for (const QString& previous : {u"BitBtn1"_s, u"WebBrowser2"_s, u"RadioButton1"_s}) {
            QVERIFY2(StepFocus(u"shift+Tab"_s, previous), qPrintable(previous));
        }
    }
};

int main(int argc, char** argv) {
    common::PrepareWebEngine();
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    QApplication app(argc, argv);
    KeyboardDesktopTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "KeyboardDesktopTest.moc"
