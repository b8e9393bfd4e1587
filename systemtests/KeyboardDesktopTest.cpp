// The programs' windows on a real desktop (Xvfb with openbox), worked by keys typed through the X
// server alone, as a student without a mouse works them.

#include "common/core/ConfigFile.h"
#include "common/testing/Desktop.h"
#include "common/testing/TestFolders.h"
#include "common/testing/TestLocale.h"
#include "common/testing/WindowControls.h"
#include "common/web/PageControl.h"
#include "common/widgets/ErrorBox.h"
#include "knowledgetest/core/StatTables.h"
#include "knowledgetest/windows/TForm1.h"
#include "lessons/engine/windows/SecondaryWindow.h"
#include "lessons/lesson1/app/TForm1.h"
#include "shell/ShellWindow.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QTest>
#include <QWindow>
#include <set>

using namespace Qt::StringLiterals;
using common::testing::CopyFolder;
using common::testing::FindInWindow;
using common::testing::PressKeys;

namespace {

// A test of one question with a figure page and two options.
void WriteOneQuestionWithAPage(const QString& own) {
    const auto write = [&](const QString& name, const QByteArray& text) {
        QFile f(own + name);
        if (f.open(QIODevice::WriteOnly)) {
            f.write(text);
        }
    };
    write(u"mc.ini"_s, "[Files]\nFileAnsQuest=q.ini\nw=r.db\nFileTestTable=a.db\n"
                       "FileEnableAccess=access.ini\n[TestSettings]\nNQuestions=2\n"
                       "NQuestionsTest=1\n[MiscSettings]\nDelayItem=1\n");
    write(u"q.ini"_s, "[q1]\nq=Рисунок\nFileHTML=page.html\na1=да\na2=нет\nta=1\n");
    write(u"page.html"_s, "<html><body><p>Рисунок</p></body></html>");
    knowledgetest::CreateTableFile(knowledgetest::TableKind::AnswerLog, own + u"a.db"_s);
    knowledgetest::CreateTableFile(knowledgetest::TableKind::ResultTable, own + u"r.db"_s);
}

// The object name of the focused control, or of its nearest named parent (a page's engine).
QString FocusName() {
    QString name;
    for (QWidget* w = QApplication::focusWidget(); name.isEmpty() && w != nullptr;
         w = w->parentWidget()) {
        name = w->objectName();
    }
    return name;
}

// Types the key until the focus is on the named control (at most ten times).
// A name that ends in "*" stands for every name that begins so.
bool TabUntil(const QString& key, const QString& expected, int most = 10) {
    const auto reached = [&] {
        return expected.endsWith(u'*') ? FocusName().startsWith(expected.chopped(1))
                                       : FocusName() == expected;
    };
    for (int i = 0; i < most; ++i) {
        if (reached()) {
            return true;
        }
        if (!PressKeys({key})) {
            return false;
        }
        if (QTest::qWaitFor(reached, 400)) {
            return true;
        }
    }
    qWarning("%s never reached %s; the focus is on %s", qPrintable(key), qPrintable(expected),
             qPrintable(FocusName()));
    return false;
}

// The Tab stops a window should have: every shown, enabled control that takes the focus by Tab,
// under its name; the options of a question are one stop (Tab enters them, the arrows move
// between them), and so is a page with the engine's widgets inside it.
std::set<QString> TabStops(QWidget* window) {
    std::set<QString> stops;
    for (QWidget* w : window->findChildren<QWidget*>()) {
        if (w->window() != window || !w->isVisibleTo(window) || !w->isEnabled() ||
            (w->focusPolicy() & Qt::TabFocus) == 0 || w->focusProxy() != nullptr) {
            continue;
        }
        bool inPage = false;
        for (QWidget* p = w->parentWidget(); p != nullptr; p = p->parentWidget()) {
            inPage = inPage || qobject_cast<common::PageControl*>(p) != nullptr;
        }
        if (!inPage) {
            stops.insert(qobject_cast<QRadioButton*>(w) != nullptr ? u"RadioButton"_s
                                                                   : w->objectName());
        }
    }
    return stops;
}

QString StopName() {
    return qobject_cast<QRadioButton*>(QApplication::focusWidget()) != nullptr ? u"RadioButton"_s
                                                                               : FocusName();
}

// Walks the window's Tab chain with the key until it is back where it began; the stops it met.
std::set<QString> Walk(const QString& key, int most) {
    std::set<QString> met;
    const QString first = StopName();
    for (int i = 0; i < most; ++i) {
        const QString before = StopName();
        if (!PressKeys({key})) {
            break;
        }
        if (!QTest::qWaitFor([&] { return StopName() != before; }, 2000)) {
            qWarning("%s stays on %s", qPrintable(key), qPrintable(before));
            break;
        }
        met.insert(StopName());
        if (StopName() == first) {
            break;
        }
    }
    return met;
}

// Types the key and waits until the focus has moved, onto the named control.
bool StepFocus(const QString& key, const QString& expected) {
    QWidget* before = QApplication::focusWidget();
    if (!PressKeys({key})) {
        return false;
    }
    if (!QTest::qWaitFor([&] { return QApplication::focusWidget() != before; }, 5000) ||
        !QTest::qWaitFor([&] { return FocusName() == expected; }, 1000)) {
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
        WriteOneQuestionWithAPage(own);
        knowledgetest::TForm1 form(own);
        form.show();
        QTRY_VERIFY(form.isActiveWindow());
        QTRY_VERIFY_WITH_TIMEOUT(form.findChild<QWidget*>(u"Panel12"_s)->isVisible(), 30000);
        QTRY_VERIFY(form.findChild<QPushButton*>(u"BitBtn1"_s)->isEnabled());

        QVERIFY(TabUntil(u"Tab"_s, u"RadioButton1"_s));
        for (const QString& next : {u"WebBrowser2"_s, u"BitBtn1"_s, u"RadioButton1"_s}) {
            QVERIFY2(StepFocus(u"Tab"_s, next), qPrintable(next));
        }
        for (const QString& previous : {u"BitBtn1"_s, u"WebBrowser2"_s, u"RadioButton1"_s}) {
            QVERIFY2(StepFocus(u"shift+Tab"_s, previous), qPrintable(previous));
        }
    }

    // Main windows and a secondary one: Tab, and Shift+Tab, from the first stop reach every
    // other stop and come back, a page (the shell's start page, a question's figure) included.
    void tabAndShiftTabReachEveryControl_data() {
        QTest::addColumn<QString>("window");
        QTest::newRow("shell") << u"shell"_s;
        QTest::newRow("test question with a page") << u"test"_s;
        QTest::newRow("lesson1 problem 2") << u"lesson1"_s;
        QTest::newRow("lesson1 results") << u"lesson1 results"_s;
    }
    void tabAndShiftTabReachEveryControl() {
        QFETCH(QString, window);
        QTemporaryDir dir;
        const QString own = dir.path() + u'/';
        const QString before = QDir::currentPath();
        struct NoLauncher : common::ProgramLauncher {
            bool LaunchProgram(const QString&) override { return true; }
        } launcher;
        std::unique_ptr<QWidget> owner;
        QWidget* shown = nullptr;
        if (window == u"shell") {
            QFile page(own + u"start.html"_s);
            QVERIFY(page.open(QIODevice::WriteOnly));
            page.write("<html><body><p>Начало <a href='start.html'>ссылка</a></p></body></html>");
            page.close();
            QFile mc(own + u"mc.ini"_s);
            QVERIFY(mc.open(QIODevice::WriteOnly));
            mc.write("[Files]\nPathHTML=\nFileHTML=start.html\n");
            mc.close();
            owner = std::make_unique<shell::TForm1>(shell::Environment{own, &launcher});
        } else if (window == u"test") {
            WriteOneQuestionWithAPage(own);
            owner = std::make_unique<knowledgetest::TForm1>(own);
        } else {
            CopyFolder(QStringLiteral(LESSON1_DEMO_DIR), dir.path());
            QVERIFY(QDir::setCurrent(dir.path()));
            auto* lesson = new lesson1::TForm1(lesson1::LessonEdition::Author);
            owner.reset(lesson);
            lesson->showMaximized();
            lesson->Button1Click();
            lesson->Button4Click();
            if (window == u"lesson1 results") {
                for (int problem = 1; problem <= 6; ++problem) {
                    for (const char* field : {"Edit2", "Edit3", "Edit4"}) {
                        if (auto* edit = lesson->findChild<QLineEdit*>(QString::fromLatin1(field));
                            edit != nullptr && edit->isVisible()) {
                            edit->setText(u"1"_s);
                        }
                    }
                    lesson->Button2Click();
                    lesson->Button4Click();
                }
                lesson->Button5Click();
                shown = lesson->results();
            }
        }
        if (shown == nullptr) {
            shown = owner.get();
            shown->show();
        }
        QTRY_VERIFY(shown->isActiveWindow());
        if (window == u"test") {
            QTRY_VERIFY_WITH_TIMEOUT(FindInWindow(shown, u"Panel12"_s)->isVisible(), 30000);
            QTRY_VERIFY(FindInWindow(shown, u"BitBtn1"_s)->isEnabled());
        } else {
            QTest::qWait(2000); // the pages load
        }
        const std::set<QString> stops = TabStops(shown);
        QVERIFY2(stops.size() >= 2, qPrintable(QString::number(stops.size())));
        // The walk starts on a stop of the window.
        for (int i = 0; i < 3 && stops.count(StopName()) == 0; ++i) {
            QVERIFY(PressKeys({u"Tab"_s}));
            QTest::qWait(300);
        }
        QVERIFY2(stops.count(StopName()) == 1, qPrintable(StopName()));
        const int most = static_cast<int>(stops.size()) + 6; // a page's links count too
        for (const QString& key : {u"Tab"_s, u"shift+Tab"_s}) {
            const std::set<QString> met = Walk(key, most);
            QStringList missed;
            for (const QString& stop : stops) {
                if (met.count(stop) == 0) {
                    missed << stop;
                }
            }
            QVERIFY2(missed.isEmpty(), qPrintable(key + u" misses "_s + missed.join(u", "_s)));
        }
        owner.reset();
        QDir::setCurrent(before);
    }

    // The demo test on its first three questions (one of them with a figure page), answered
    // rightly by keys alone: Tab into the options, the arrows to the right one and Space, then
    // "Ответ" by Tab and Enter on the figure question (past the page) and by Ctrl+Enter on the
    // others; at the end Space on "Выход".
    void aWholeDemoTestByKeysAlone() {
        QTemporaryDir dir;
        const QString own = dir.path() + u'/';
        CopyFolder(QStringLiteral(DEMO_TEST_DIR), dir.path());
        {
            common::ConfigFile mc(own + u"mc.ini"_s);
            mc.writeEntries(u"TestSettings"_s,
                            {{u"NQuestions"_s, u"4"_s}, {u"NQuestionsTest"_s, u"3"_s}});
        }
        QDir().mkpath(own + u"data"_s);
        knowledgetest::CreateTableFile(knowledgetest::TableKind::AnswerLog,
                                       own + u"data/answers.db"_s);
        knowledgetest::CreateTableFile(knowledgetest::TableKind::ResultTable,
                                       own + u"data/results.db"_s);
        const common::ConfigFile questions(own + u"questions.ini"_s);
        QStringList messages;
        common::setMessageSink([&](const common::Message& m) { messages << m.text; });

        knowledgetest::TForm1 form(own);
        form.show();
        QTRY_VERIFY(form.isActiveWindow());
        auto* answer = form.findChild<QPushButton*>(u"BitBtn1"_s);
        bool sawPage = false;
        for (int asked = 1; asked <= 3; ++asked) {
            QTRY_VERIFY_WITH_TIMEOUT(answer->isEnabled(), 20000);
            const QString text = form.run()->question().text;
            int right = 0;
            for (int n = 1; n <= 3; ++n) {
                const QString section = u"q"_s + QString::number(n);
                if (questions.readText(section, u"q"_s) == text) {
                    right = questions.readText(section, u"ta"_s).toInt();
                }
            }
            QVERIFY2(right >= 1 && right <= 5, qPrintable(text));
            const bool page = form.run()->hasQuestionPage();
            if (page) {
                QTRY_VERIFY_WITH_TIMEOUT(form.findChild<QWidget*>(u"Panel12"_s)->isVisible(),
                                         30000);
            }

            // Tab enters the options at the one that had the focus last.
            QVERIFY(TabUntil(u"Tab"_s, u"RadioButton*"_s));
            const int focused = FocusName().mid(11).toInt();
            QStringList keys(std::abs(right - focused), right > focused ? u"Down"_s : u"Up"_s);
            QVERIFY(PressKeys(keys << u"space"_s));
            auto* option = form.findChild<QRadioButton*>(u"RadioButton"_s + QString::number(right));
            QTRY_VERIFY(option->isChecked());
            if (page) {
                sawPage = true;
                QVERIFY(StepFocus(u"Tab"_s, u"WebBrowser2"_s));
                QVERIFY(StepFocus(u"Tab"_s, u"BitBtn1"_s));
                QVERIFY(PressKeys({u"Return"_s}));
            } else {
                QVERIFY(PressKeys({u"ctrl+Return"_s}));
            }
            QTRY_COMPARE(form.findChild<QLineEdit*>(u"Edit3"_s)->text().toInt(), asked);
        }
        QVERIFY(sawPage);
        QTRY_VERIFY(form.findChild<QWidget*>(u"Panel6"_s)->isVisible());
        QCOMPARE(form.findChild<QLabel*>(u"Label17"_s)->text(), u"3"_s);
        QCOMPARE(form.findChild<QLabel*>(u"Label19"_s)->text(), u"0"_s);
        QVERIFY(TabUntil(u"Tab"_s, u"BitBtn3"_s));
        QVERIFY(PressKeys({u"space"_s}));
        QTRY_VERIFY(!form.isVisible());
        QVERIFY2(messages.isEmpty(), qPrintable(messages.join(u'\n')));
        common::setMessageSink({});
    }

    // Lesson 1 from the name to the results by keys alone: Tab to each control, the keys of the
    // name and the answers, Enter on "Начать", "Ответить", "Следующая задача" and "Проверка";
    // Escape closes the results.
    void aWholeLessonByKeysAlone() {
        QTemporaryDir dir;
        CopyFolder(QStringLiteral(LESSON1_DEMO_DIR), dir.path());
        const QString before = QDir::currentPath();
        QVERIFY(QDir::setCurrent(dir.path()));
        {
            QStringList messages;
            common::setMessageSink([&](const common::Message& m) { messages << m.text; });
            lesson1::TForm1 form(lesson1::LessonEdition::Student);
            form.showMaximized();
            QTRY_VERIFY(form.isActiveWindow());
            const int stops = 25;
            QVERIFY(TabUntil(u"Tab"_s, u"Edit1"_s, stops));
            QVERIFY(PressKeys({u"I"_s, u"v"_s, u"a"_s, u"n"_s}));
            QVERIFY(TabUntil(u"Tab"_s, u"Button1"_s, stops));
            QVERIFY(PressKeys({u"Return"_s}));
            QTRY_COMPARE(form.run().currentProblem(), 1);
            for (int problem = 1; problem <= 6; ++problem) {
                for (const char* field : {"Edit2", "Edit3", "Edit4"}) {
                    auto* edit = form.findChild<QLineEdit*>(QString::fromLatin1(field));
                    if (edit != nullptr && edit->isVisible() && edit->isEnabled()) {
                        QVERIFY(TabUntil(u"Tab"_s, QString::fromLatin1(field), stops));
                        QVERIFY(PressKeys({u"1"_s, u"comma"_s, u"5"_s}));
                        QTRY_COMPARE(edit->text(), u"1,5"_s);
                    }
                }
                QVERIFY(TabUntil(u"Tab"_s, u"Button2"_s, stops));
                QVERIFY(PressKeys({u"Return"_s}));
                if (problem < 6) {
                    QVERIFY(TabUntil(u"Tab"_s, u"Button4"_s, stops));
                    QVERIFY(PressKeys({u"Return"_s}));
                    QTRY_COMPARE(form.run().currentProblem(), problem + 1);
                }
            }
            QWidget* results = form.results();
            QVERIFY(TabUntil(u"Tab"_s, u"Button5"_s, stops));
            QVERIFY(PressKeys({u"Return"_s}));
            QTRY_VERIFY(results->isVisible());
            QTRY_VERIFY(results->isActiveWindow());
            QCOMPARE(results->findChild<QLabel*>(u"Label33"_s)->text(),
                     u"Вот Ваш результат, Ivan"_s);
            QVERIFY(PressKeys({u"Escape"_s}));
            QTRY_VERIFY(!results->isVisible());
            QVERIFY2(messages.isEmpty(), qPrintable(messages.join(u'\n')));
            common::setMessageSink({});
        }
        QDir::setCurrent(before);
    }

    // Lesson 1 after the check: a click on the main window leaves the results window above it
    // (the window manager keeps a window above the one it is transient for); Enter on a
    // "Посмотреть решение" opens that solution, Escape closes it and then the results window.
    void secondaryWindowsStayAboveTheMainWindow() {
        QTemporaryDir dir;
        CopyFolder(QStringLiteral(LESSON1_DEMO_DIR), dir.path());
        const QString before = QDir::currentPath();
        QVERIFY(QDir::setCurrent(dir.path()));
        {
            lesson1::TForm1 form(lesson1::LessonEdition::Student);
            form.showMaximized();
            QTRY_VERIFY(form.isActiveWindow());
            form.findChild<QLineEdit*>(u"Edit1"_s)->setText(u"Иванов"_s);
            form.Button1Click();
            for (int problem = 1; problem <= 6; ++problem) {
                for (const char* field : {"Edit2", "Edit3", "Edit4"}) {
                    if (auto* edit = form.findChild<QLineEdit*>(QString::fromLatin1(field));
                        edit != nullptr && edit->isVisible()) {
                        edit->setText(u"1"_s);
                    }
                }
                form.Button2Click();
                if (problem < 6) {
                    form.Button4Click();
                }
            }
            form.Button5Click();
            QWidget* results = form.results();
            QTRY_VERIFY(results->isVisible());
            QTRY_VERIFY(results->isActiveWindow());

            const quint64 mainId = form.winId();
            const quint64 resultsId = results->winId();
            QCOMPARE(common::testing::TransientFor(resultsId), mainId);
            const QPoint spot = form.mapToGlobal(QPoint(8, 8)) * form.devicePixelRatio();
            QVERIFY(!results->frameGeometry().contains(form.mapToGlobal(QPoint(8, 8))));
            QVERIFY(common::testing::ClickAt(spot));
            QTRY_VERIFY(form.isActiveWindow());
            QTest::qWait(300);
            const QList<quint64> stacking = common::testing::StackingOrder();
            QVERIFY(stacking.contains(mainId));
            QVERIFY2(stacking.indexOf(resultsId) > stacking.indexOf(mainId),
                     "the results window went below the main window");

            // The results window by keys: activate it by clicking into it, Enter on row 1's
            // button, Escape on the solution and on the results.
            QVERIFY(common::testing::ClickAt(results->mapToGlobal(QPoint(4, 4)) *
                                             results->devicePixelRatio()));
            QTRY_VERIFY(results->isActiveWindow());
            auto* row1 = results->findChild<QPushButton*>(u"Button1"_s);
            row1->setFocus();
            QVERIFY(PressKeys({u"Return"_s}));
            QWidget* solution = form.solution(4);
            QTRY_VERIFY(solution->isVisible());
            QCOMPARE(common::testing::TransientFor(solution->winId()), mainId);
            QTRY_VERIFY(solution->isActiveWindow());
            QVERIFY(PressKeys({u"Escape"_s}));
            QTRY_VERIFY(!solution->isVisible());
            QTRY_VERIFY(results->isActiveWindow());
            QVERIFY(PressKeys({u"Escape"_s}));
            QTRY_VERIFY(!results->isVisible());
            QVERIFY(form.isVisible());
        }
        QDir::setCurrent(before);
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
