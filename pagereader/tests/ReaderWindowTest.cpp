#include "pagereader/ReaderWindow.h"

#include "common/web/PageControl.h"

#include <QApplication>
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
    QWidget* cover() const { return form->findChild<QWidget*>(u"Panel2"_s); }
    common::PageControl* page(const char* name) const {
        return form->findChild<common::PageControl*>(QString::fromLatin1(name));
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

    void pageUnderTheCoverStaysLoadedAndScrolled() {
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
        QWebEnginePage* shownPage = shown->findChild<QWebEngineView*>()->page();
        shownPage->runJavaScript(u"window.scrollTo(0, 600)"_s);
        QTRY_COMPARE_WITH_TIMEOUT(shownPage->scrollPosition().y(), 600.0, 10000);

        watcher.running = true;
        QVERIFY(reader.nextTick());
        QVERIFY(reader.cover()->isVisible());
        watcher.running = false;
        QVERIFY(reader.nextTick());
        QVERIFY(!reader.cover()->isVisible());
        QTest::qWait(300);
        QCOMPARE(shownPage->scrollPosition().y(), 600.0);
        QCOMPARE(loaded.count(), 1);
        QCOMPARE(watcher.asked.last(), QString());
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
        QTest::addColumn<QByteArray>("keys");
        QTest::addColumn<QString>("expected"); // <own> stands for the program's folder
        QTest::newRow("both set") << QByteArray("PathLockHTML=/srv/lock/\nFileLockHTML=l.html\n")
                                  << u"/srv/lock/l.html"_s;
        QTest::newRow("folder empty")
            << QByteArray("PathLockHTML=\nFileLockHTML=lock.html\n") << u"<own>lock.html"_s;
        QTest::newRow("file name empty")
            << QByteArray("PathLockHTML=/srv/lock/\n") << u"/srv/lock/"_s;
    }
    void lockPageFillsTheCover() {
        QFETCH(QByteArray, keys);
        QFETCH(QString, expected);
        Reader reader;
        FakeWatcher watcher;
        watcher.running = true;
        reader.open("[Files]\n" + keys, &watcher);
        QVERIFY(reader.nextTick());
        common::PageControl* lock = reader.page("WebBrowser2");
        QCOMPARE(lock->lastNavigation(), expected.replace(u"<own>"_s, reader.own));
        QCOMPARE(lock->geometry(), reader.cover()->rect());
        QVERIFY(lock->isVisible());
        // The page fills the cover when the window is resized, too.
        reader.form->resize(800, 600);
        QTRY_COMPARE(lock->geometry(), reader.cover()->rect());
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
