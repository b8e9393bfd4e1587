#include "pagereader/ReaderWindow.h"

#include "common/testing/WindowControls.h"
#include "common/web/PageControl.h"

#include <QAccessible>
#include <QApplication>
#include <QClipboard>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QProcess>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QWebEngineView>
#include <memory>
#include <unistd.h>
#include <vector>

using namespace Qt::StringLiterals;

namespace {

const QString kProbe = QString::fromUtf8(LAUNCH_PROBE);

void WriteFile(const QString& name, const QByteArray& bytes) {
    QDir().mkpath(QFileInfo(name).path());
    QFile file(name);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

// A name no other test run uses at the same time.
QString Unique(const QString& stem) {
    return stem + QString::number(::getpid());
}

struct FakeWatcher : common::ProcessWatcher {
    QStringList asked;
    bool running = false;
    bool IsProgramRunning(const QString& name) override {
        asked.append(name);
        return running;
    }
};

// A page reader over its own folder, shown and activated.
struct Reader {
    QTemporaryDir dir;
    QString own = dir.path() + u'/';
    std::unique_ptr<pagereader::TForm1> form;

    void open(const QByteArray& mcIni, common::ProcessWatcher* watcher) {
        WriteFile(own + u"mc.ini"_s, mcIni);
        form = std::make_unique<pagereader::TForm1>(pagereader::Environment{own, watcher});
        form->show();
        form->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(form.get()));
    }
    QWidget* cover() const { return common::testing::FindControl<QWidget>(*form, u"Panel2"_s); }
    common::PageControl* page(const char* name) const {
        return common::testing::FindControl<common::PageControl>(*form, QString::fromLatin1(name));
    }
    // Waits for the next tick of Timer1; its handler has run when this returns.
    bool nextTick() const {
        QSignalSpy tick(form->findChild<QTimer*>(u"Timer1"_s), &QTimer::timeout);
        return tick.wait(2000);
    }
};

// A running copy of the probe program under the given file name.
struct RunningCopy {
    QProcess process;
    explicit RunningCopy(const QString& path) {
        QDir().mkpath(QFileInfo(path).path());
        QFile::remove(path);
        QFile::copy(kProbe, path);
        process.start(path, {u"60"_s});
        process.waitForStarted();
    }
    ~RunningCopy() { stop(); }
    void stop() {
        process.kill();
        process.waitForFinished();
    }
};

} // namespace

class ReaderWindowTest : public QObject {
    Q_OBJECT

private slots:
    void locksWithinOneTickOfTheTestStartingAndUnlocksAfterItEnds() {
        const QString name = Unique(u"Knowledge-Test."_s);
        Reader reader;
        reader.open("[Files]\nFileHTML=page.html\nFileTest=" + name.toUtf8() + "\n",
                    &common::SystemProcessWatcher());
        QVERIFY(reader.nextTick());
        QVERIFY(!reader.cover()->isVisible());

        // Latin letters in another case still name the same program.
        RunningCopy test(reader.dir.filePath(u"pack/"_s + name.toUpper()));
        QVERIFY(test.process.state() == QProcess::Running);
        QVERIFY(reader.nextTick());
        QVERIFY(reader.cover()->isVisible());
        QVERIFY(reader.nextTick());
        QVERIFY(reader.cover()->isVisible());

        test.stop();
        QVERIFY(reader.nextTick());
        QVERIFY(!reader.cover()->isVisible());
    }

    void staysLockedWhileAnyOfTwoCopiesRuns() {
        const QString name = Unique(u"exam"_s);
        Reader reader;
        reader.open("[Files]\nFileTest=" + name.toUtf8() + "\n", &common::SystemProcessWatcher());
        RunningCopy first(reader.dir.filePath(u"a/"_s + name));
        RunningCopy second(reader.dir.filePath(u"b/other folder/"_s + name));
        QVERIFY(reader.nextTick());
        QVERIFY(reader.cover()->isVisible());
        first.stop();
        QVERIFY(reader.nextTick());
        QVERIFY(reader.cover()->isVisible());
        second.stop();
        QVERIFY(reader.nextTick());
        QVERIFY(!reader.cover()->isVisible());
    }

    void cyrillicCaseAndFoldersNeverMatch_data() {
        QTest::addColumn<QString>("running");
        QTest::addColumn<QString>("fileTest");
        const QString n = QString::number(::getpid());
        QTest::newRow("cyrillic other case") << u"Тест"_s + n << u"тест"_s + n;
        QTest::newRow("folder in FileTest") << u"probe"_s + n << u"<dir>/probe"_s + n;
        QTest::newRow("longer name running") << u"probe"_s + n + u".bak"_s << u"probe"_s + n;
    }
    void cyrillicCaseAndFoldersNeverMatch() {
        QFETCH(QString, running);
        QFETCH(QString, fileTest);
        Reader reader;
        fileTest.replace(u"<dir>"_s, reader.dir.path());
        reader.open("[Files]\nFileTest=" + fileTest.toUtf8() + "\n",
                    &common::SystemProcessWatcher());
        RunningCopy copy(reader.dir.filePath(running));
        QVERIFY(copy.process.state() == QProcess::Running);
        QVERIFY(reader.nextTick());
        QVERIFY(reader.nextTick());
        QVERIFY(!reader.cover()->isVisible());
    }

    // Under the cover the theory is gone, not only hidden (a hidden page still hands its text to
    // the accessibility bus); it comes back loaded and scrolled where it was.
    void pageUnderTheCoverIsUnloadedAndComesBackScrolled() {
        Reader reader;
        QByteArray page = "<html><body>";
        for (int i = 0; i < 200; ++i) {
            page += "<p>Строка " + QByteArray::number(i) + "</p>";
        }
        WriteFile(reader.own + u"page.html"_s, page + "</body></html>");
        FakeWatcher watcher;
        common::PageControl* shown = nullptr;
        {
            // Connect before the pages load, so that no completion is missed.
            reader.form =
                std::make_unique<pagereader::TForm1>(pagereader::Environment{reader.own, &watcher});
            shown = reader.page("WebBrowser1");
        }
        QSignalSpy loaded(shown, &common::PageControl::navigateComplete);
        WriteFile(reader.own + u"mc.ini"_s, "[Files]\nFileHTML=page.html\n");
        reader.form->show();
        reader.form->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(reader.form.get()));
        QVERIFY(loaded.wait(30000));
        const auto scrolled = [&] {
            return shown->findChild<QWebEngineView*>()->page()->scrollPosition().y();
        };
        shown->findChild<QWebEngineView*>()->page()->runJavaScript(u"window.scrollTo(0, 600)"_s);
        QTRY_COMPARE_WITH_TIMEOUT(scrolled(), 600.0, 10000);

        watcher.running = true;
        QVERIFY(reader.nextTick());
        QVERIFY(reader.cover()->isVisible());
        QVERIFY(shown->isWithdrawn());
        QCOMPARE(shown->findChild<QWebEngineView*>(), nullptr);
        QCOMPARE(shown->findChild<QWebEnginePage*>(), nullptr);
        watcher.running = false;
        QVERIFY(reader.nextTick());
        QVERIFY(!reader.cover()->isVisible());
        QVERIFY(loaded.wait(30000));
        QCOMPARE(loaded.count(), 2);
        QCOMPARE(scrolled(), 600.0);
        QCOMPARE(shown->lastNavigation(), reader.own + u"page.html"_s);
        QCOMPARE(watcher.asked.last(), QString());
    }

    // A reader started while the test already runs shows the cover from the start and loads the
    // theory only once the test has ended.
    void aReaderStartedDuringTheTestLoadsTheTheoryOnlyAfterIt() {
        Reader reader;
        WriteFile(reader.own + u"page.html"_s, "<html><body><p>Теория</p></body></html>");
        FakeWatcher watcher;
        watcher.running = true;
        reader.form =
            std::make_unique<pagereader::TForm1>(pagereader::Environment{reader.own, &watcher});
        common::PageControl* shown = reader.page("WebBrowser1");
        QSignalSpy loaded(shown, &common::PageControl::navigateComplete);
        WriteFile(reader.own + u"mc.ini"_s, "[Files]\nFileHTML=page.html\n");
        reader.form->show();
        QVERIFY(reader.cover()->isVisible());
        QVERIFY(shown->isWithdrawn());
        QCOMPARE(shown->findChild<QWebEngineView*>(), nullptr);
        QVERIFY(!loaded.wait(1500));
        watcher.running = false;
        QVERIFY(reader.nextTick());
        QVERIFY(loaded.wait(30000));
        QVERIFY(shown->findChild<QWebEngineView*>()->isVisible());
        QString text;
        shown->findChild<QWebEngineView*>()->page()->toPlainText(
            [&text](const QString& t) { text = t; });
        QTRY_COMPARE_WITH_TIMEOUT(text.trimmed(), u"Теория"_s, 10000);
    }

    void withoutLockPageTheCoverShowsTheTwoLines() {
        Reader reader;
        FakeWatcher watcher;
        watcher.running = true;
        reader.open("[Files]\nPathHTML=/srv/theory/\nFileHTML=t.html\nFileTest=test\n", &watcher);
        QVERIFY(reader.nextTick());
        QCOMPARE(watcher.asked.last(), u"test"_s);
        QVERIFY(reader.cover()->isVisible());
        QCOMPARE(reader.page("WebBrowser1")->lastNavigation(), u"/srv/theory/t.html"_s);
        auto* label1 = reader.form->findChild<QLabel*>(u"Label1"_s);
        auto* label2 = reader.form->findChild<QLabel*>(u"Label2"_s);
        QCOMPARE(label1->text(), u"Доступ к информации"_s);
        QCOMPARE(label2->text(), u"временно заблокирован"_s);
        QVERIFY(label1->isVisible() && label2->isVisible());
        QVERIFY(label1->geometry().bottom() < label2->geometry().top());
        QCOMPARE(label1->palette().color(QPalette::WindowText), QColor(128, 0, 0));
        QCOMPARE(label1->font().pixelSize(), 32);
        common::PageControl* lock = reader.page("WebBrowser2");
        QCOMPARE(lock->height(), 0);
        QCOMPARE(lock->geometry().top(), reader.cover()->height());
        QVERIFY(lock->lastNavigation().isNull());
    }

    void lockPageFillsTheCover_data() {
        QTest::addColumn<QByteArray>("keys"); // <own> stands for the program's folder
        QTest::addColumn<QString>("expected");
        QTest::newRow("both set") << QByteArray("PathLockHTML=<own>lock/\nFileLockHTML=l.html\n")
                                  << u"<own>lock/l.html"_s;
        QTest::newRow("folder empty")
            << QByteArray("PathLockHTML=\nFileLockHTML=lock.html\n") << u"<own>lock.html"_s;
    }
    void lockPageFillsTheCover() {
        QFETCH(QByteArray, keys);
        QFETCH(QString, expected);
        Reader reader;
        expected.replace(u"<own>"_s, reader.own);
        WriteFile(expected, "<html><body>Тест идет</body></html>");
        FakeWatcher watcher;
        watcher.running = true;
        reader.open("[Files]\n" + keys.replace("<own>", reader.own.toUtf8()), &watcher);
        QVERIFY(reader.nextTick());
        common::PageControl* lock = reader.page("WebBrowser2");
        QCOMPARE(lock->lastNavigation(), expected);
        QCOMPARE(lock->geometry(), reader.cover()->rect());
        QVERIFY(lock->isVisible());
        // The page fills the cover when the window is resized, too.
        reader.form->resize(800, 600);
        QTRY_COMPARE(lock->geometry(), reader.cover()->rect());
    }

    // The lock page leads nowhere: neither a link nor a script takes it to the theory.
    void theLockPageRefusesALink() {
        Reader reader;
        WriteFile(reader.own + u"theory.html"_s, "<html><body>Теория</body></html>");
        WriteFile(reader.own + u"lock.html"_s,
                  "<html><body><a id=\"go\" href=\"theory.html\" style=\"display:block;"
                  "position:fixed;left:0;top:0;width:100%;height:100%\">Тест идет</a>"
                  "</body></html>");
        FakeWatcher watcher;
        watcher.running = true;
        common::PageControl* lock = nullptr;
        reader.form =
            std::make_unique<pagereader::TForm1>(pagereader::Environment{reader.own, &watcher});
        lock = reader.page("WebBrowser2");
        QSignalSpy loaded(lock, &common::PageControl::navigateComplete);
        WriteFile(reader.own + u"mc.ini"_s,
                  "[Files]\nFileHTML=theory.html\nFileLockHTML=lock.html\n");
        reader.form->show();
        reader.form->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(reader.form.get()));
        QVERIFY(loaded.wait(30000));
        QVERIFY(reader.nextTick());
        QVERIFY(lock->isVisible());
        QWebEnginePage* lockPage = lock->findChild<QWebEngineView*>()->page();
        const QUrl lockUrl = lockPage->url();
        const auto text = [&] {
            QString plain;
            lockPage->toPlainText([&plain](const QString& t) { plain = t; });
            for (int i = 0; i < 400 && plain.isNull(); ++i) {
                QTest::qWait(50);
            }
            return plain;
        };
        QCOMPARE(text().trimmed(), u"Тест идет"_s);
        // A click on the link, and the same navigation from a script.
        QWidget* surface = lock->findChild<QWebEngineView*>()->focusProxy();
        QTest::mouseClick(surface != nullptr ? surface : lock, Qt::LeftButton, {},
                          QPoint(lock->width() / 2, lock->height() / 2));
        lockPage->runJavaScript(u"document.getElementById('go').click();"
                                u"location.href = 'theory.html'"_s);
        QTest::qWait(1500);
        QCOMPARE(lockPage->url(), lockUrl);
        QCOMPARE(text().trimmed(), u"Тест идет"_s);
        QCOMPARE(lock->findChild<QWebEngineView*>()->contextMenuPolicy(), Qt::NoContextMenu);
    }

    // A lock page that is a folder or missing would put a folder listing or an error page on the
    // cover: the cover keeps its two lines instead.
    void aLockPageThatIsNoFileLeavesTheTwoLines_data() {
        QTest::addColumn<QByteArray>("keys");
        QTest::newRow("file name empty") << QByteArray("PathLockHTML=<own>\n");
        QTest::newRow("missing file") << QByteArray("PathLockHTML=<own>\nFileLockHTML=none.html\n");
    }
    void aLockPageThatIsNoFileLeavesTheTwoLines() {
        QFETCH(QByteArray, keys);
        Reader reader;
        WriteFile(reader.own + u"theory.html"_s, "<html><body>Теория</body></html>");
        FakeWatcher watcher;
        watcher.running = true;
        reader.open("[Files]\n" + keys.replace("<own>", reader.own.toUtf8()), &watcher);
        QVERIFY(reader.nextTick());
        common::PageControl* lock = reader.page("WebBrowser2");
        QVERIFY(lock->lastNavigation().isNull());
        QCOMPARE(lock->height(), 0);
        QVERIFY(reader.form->findChild<QLabel*>(u"Label1"_s)->isVisible());
    }

    // While the test runs the theory takes no input at all: no focus, no selection or copy, no
    // scrolling, no menu. Afterwards it is back as it was, focus included.
    void theCoveredPageTakesNoInput() {
        Reader reader;
        QByteArray page = "<html><body>";
        for (int i = 0; i < 200; ++i) {
            page += "<p>Теория " + QByteArray::number(i) + "</p>";
        }
        WriteFile(reader.own + u"page.html"_s, page + "</body></html>");
        FakeWatcher watcher;
        reader.form =
            std::make_unique<pagereader::TForm1>(pagereader::Environment{reader.own, &watcher});
        common::PageControl* shown = reader.page("WebBrowser1");
        QSignalSpy loaded(shown, &common::PageControl::navigateComplete);
        WriteFile(reader.own + u"mc.ini"_s, "[Files]\nFileHTML=page.html\n");
        reader.form->show();
        reader.form->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(reader.form.get()));
        QVERIFY(loaded.wait(30000));
        shown->setFocus();
        QTRY_VERIFY(QApplication::focusWidget() != nullptr &&
                    (QApplication::focusWidget() == shown ||
                     shown->isAncestorOf(QApplication::focusWidget())));
        // The keys a student would use, sent where the keyboard goes.
        const auto keys = [&] {
            QWidget* target = QApplication::focusWidget() != nullptr ? QApplication::focusWidget()
                                                                     : reader.form.get();
            QTest::keyClick(target, Qt::Key_A, Qt::ControlModifier);
            QTest::keyClick(target, Qt::Key_C, Qt::ControlModifier);
            QTest::keyClick(target, Qt::Key_PageDown);
            QTest::keyClick(target, Qt::Key_End);
            QTest::qWait(500);
        };
        const auto scrolled = [&] {
            return shown->findChild<QWebEngineView*>()->page()->scrollPosition().y();
        };
        // Uncovered, the keys work, so the test can see them work.
        QApplication::clipboard()->clear();
        keys();
        QTRY_VERIFY_WITH_TIMEOUT(QApplication::clipboard()->text().contains(u"Теория 199"_s),
                                 20000);
        QTRY_VERIFY_WITH_TIMEOUT(scrolled() > 0, 20000);
        shown->findChild<QWebEngineView*>()->page()->runJavaScript(
            u"window.scrollTo(0, 300); getSelection().removeAllRanges()"_s);
        QTRY_COMPARE_WITH_TIMEOUT(scrolled(), 300.0, 20000);

        watcher.running = true;
        QVERIFY(reader.nextTick());
        QVERIFY(reader.cover()->isVisible());
        QWidget* focus = QApplication::focusWidget();
        QVERIFY(focus == nullptr || (focus != shown && !shown->isAncestorOf(focus)));
        QVERIFY(!shown->isEnabled());
        QApplication::clipboard()->clear();
        keys();
        QVERIFY(!QApplication::clipboard()->text().contains(u"Теория"_s));
        QCOMPARE(shown->findChild<QWebEngineView*>(), nullptr); // no page left to scroll
        // The pointer cannot reach it either: a click on the page's place lands on the cover.
        QCOMPARE(reader.form->childAt(reader.form->rect().center())->window(), reader.form.get());
        QVERIFY(!shown->isAncestorOf(reader.form->childAt(reader.form->rect().center())));
        // Nor a screen reader: the control is out of the accessibility tree's visible part (and
        // holds no page; the bus test reads the whole tree).
        QVERIFY(QAccessible::queryAccessibleInterface(shown)->state().invisible);

        watcher.running = false;
        QVERIFY(reader.nextTick());
        QVERIFY(shown->isVisible() && shown->isEnabled());
        QVERIFY(loaded.wait(30000));
        QTRY_VERIFY(QApplication::focusWidget() != nullptr &&
                    shown->isAncestorOf(QApplication::focusWidget()));
        QCOMPARE(scrolled(), 300.0);
        QCOMPARE(loaded.count(), 2);
    }

    void withoutMcIniTheOwnFolderShowsAndNothingLocks() {
        Reader reader;
        FakeWatcher watcher;
        reader.form =
            std::make_unique<pagereader::TForm1>(pagereader::Environment{reader.own, &watcher});
        QCOMPARE(reader.form->windowTitle(), u"Просмотр"_s);
        QCOMPARE(reader.form->size(), QSize(696, 480));
        QCOMPARE(reader.form->findChild<QTimer*>(u"Timer1"_s)->interval(), 250);
        QVERIFY(reader.form->findChild<QTimer*>(u"Timer1"_s)->isActive());
        reader.form->show();
        reader.form->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(reader.form.get()));
        QCOMPARE(reader.page("WebBrowser1")->lastNavigation(), reader.own);
        QVERIFY(reader.nextTick());
        QCOMPARE(watcher.asked.last(), QString());
        QVERIFY(!common::IsProgramRunning(QString()));
    }
};

int main(int argc, char** argv) {
    common::PrepareWebEngine();
    QApplication app(argc, argv);
    ReaderWindowTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "ReaderWindowTest.moc"
