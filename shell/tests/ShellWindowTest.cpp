#include "shell/ShellWindow.h"

#include "common/core/TextDecoding.h"
#include "common/testing/WindowControls.h"
#include "common/web/PageControl.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFrame>
#include <QLabel>
#include <QPushButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QWebEngineView>
#include <climits>
#include <csignal>
#include <dirent.h>
#include <unistd.h>

using namespace Qt::StringLiterals;

namespace {

struct RecordingLauncher : common::ProgramLauncher {
    QStringList started;
    bool LaunchProgram(const QString& path) override {
        started.append(path);
        return true;
    }
};

void WriteFile(const QString& name, const QByteArray& bytes) {
    QFile file(name);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

// The id and working directory of the running process whose program file is path, if any.
std::pair<pid_t, QString> FindProcess(const QString& path) {
    const QByteArray wanted = QFile::encodeName(path);
    for (const QString& entry : QDir(u"/proc"_s).entryList(QDir::Dirs)) {
        bool isId = false;
        const pid_t pid = entry.toInt(&isId);
        if (!isId) {
            continue;
        }
        const QString exe = QFile::symLinkTarget(u"/proc/"_s + entry + u"/exe"_s);
        if (QFile::encodeName(exe) == wanted) {
            return {pid, QFile::symLinkTarget(u"/proc/"_s + entry + u"/cwd"_s)};
        }
    }
    return {0, QString()};
}

} // namespace

class ShellWindowTest : public QObject {
    Q_OBJECT

    QPushButton* button(QWidget& form, const char* name) {
        return common::testing::FindControl<QPushButton>(form, QString::fromLatin1(name));
    }

private slots:
    void captionsProgramsAndStartPageComeFromMcIni() {
        QTemporaryDir dir;
        const QString own = dir.path() + u'/';
        const QString longPath = u"/opt/pack/"_s + QString(300, u'x');
        // A Windows-1251 file, as older installations have it.
        WriteFile(own + u"mc.ini"_s,
                  common::EncodeWindows1251(u"[Texts]\r\nHeader=Оболочка\r\nBtn1_Text=Теория\r\n"
                                            "Btn2_Text=\"  Тест  \"\r\nBtn3_Text=Практика\r\n"
                                            "[Programs]\r\nBtn1_Prog=theory/pagereader\r\n"
                                            "Btn2_Prog=/opt/my pack/test/test -x\r\nBtn3_Prog="_s +
                                            longPath +
                                            u"\r\n[Files]\r\nPathHTML=/srv/pages\r\n"
                                            "FileHTML=start.html\r\n"_s));
        RecordingLauncher launcher;
        shell::TForm1 form({own, &launcher});
        QCOMPARE(form.windowTitle(), u"Оболочка"_s);
        QCOMPARE(button(form, "BitBtn1")->text(), u"Теория"_s);
        QCOMPARE(button(form, "BitBtn2")->text(), u"  Тест  "_s);
        QCOMPARE(button(form, "BitBtn3")->text(), u"Практика"_s);
        QCOMPARE(button(form, "BitBtn4")->text(), u"О программе"_s);
        // Folder and file name joined with nothing in between.
        auto* page = form.findChild<common::PageControl*>(u"WebBrowser1"_s);
        QVERIFY(page);
        QCOMPARE(page->lastNavigation(), u"/srv/pagesstart.html"_s);

        QTest::mouseClick(button(form, "BitBtn3"), Qt::LeftButton);
        QTest::mouseClick(button(form, "BitBtn1"), Qt::LeftButton);
        QTest::mouseClick(button(form, "BitBtn2"), Qt::LeftButton);
        QTest::mouseClick(button(form, "BitBtn1"), Qt::LeftButton);
        // Every click starts its program, each time, with the whole configured path.
        QCOMPARE(launcher.started,
                 (QStringList{longPath, u"theory/pagereader"_s, u"/opt/my pack/test/test -x"_s,
                              u"theory/pagereader"_s}));
    }

    void withoutMcIniEverythingIsEmptyAndTheOwnFolderShows() {
        QTemporaryDir dir;
        const QString own = dir.path() + u'/';
        RecordingLauncher launcher;
        shell::TForm1 form({own, &launcher});
        QCOMPARE(form.windowTitle(), QString());
        for (const char* name : {"BitBtn1", "BitBtn2", "BitBtn3"}) {
            QCOMPARE(button(form, name)->text(), QString());
        }
        QCOMPARE(form.findChild<common::PageControl*>(u"WebBrowser1"_s)->lastNavigation(), own);
        QTest::mouseClick(button(form, "BitBtn2"), Qt::LeftButton);
        QCOMPARE(launcher.started, QStringList{QString()});
    }

    // Without mc.ini the shell is no folder browser, and the start page's links lead nowhere
    // out of the package.
    void thePageNeverShowsAFolderOrLeavesThePackage() {
        QTemporaryDir dir;
        const QString own = dir.path() + u'/';
        WriteFile(own + u"theory.html"_s, "<html><body>Теория</body></html>");
        RecordingLauncher launcher;
        const auto textOf = [](QWebEngineView* view) {
            QString text;
            view->page()->toPlainText([&text](const QString& t) { text = t; });
            for (int i = 0; i < 200 && text.isNull(); ++i) {
                QTest::qWait(50);
            }
            return text;
        };
        {
            shell::TForm1 form({own, &launcher});
            auto* page = form.findChild<common::PageControl*>(u"WebBrowser1"_s);
            QSignalSpy loaded(page, &common::PageControl::navigateComplete);
            form.show();
            QVERIFY(loaded.wait(30000));
            const QString text = textOf(page->findChild<QWebEngineView*>());
            QCOMPARE(text.trimmed(), u"Страница не задана."_s);
        }
        WriteFile(own + u"start.html"_s,
                  "<html><body><a id=\"a\" href=\"file:///etc/passwd\">a</a>"
                  "<a id=\"b\" href=\"https://example.org/\">b</a></body></html>");
        WriteFile(own + u"mc.ini"_s, "[Files]\nFileHTML=start.html\n");
        shell::TForm1 form({own, &launcher});
        auto* page = form.findChild<common::PageControl*>(u"WebBrowser1"_s);
        QSignalSpy loaded(page, &common::PageControl::navigateComplete);
        form.show();
        QVERIFY(loaded.wait(30000));
        auto* view = page->findChild<QWebEngineView*>();
        const QUrl start = view->url();
        view->page()->runJavaScript(u"document.getElementById('a').click()"_s);
        QTest::qWait(700);
        view->page()->runJavaScript(u"document.getElementById('b').click()"_s);
        QTest::qWait(700);
        QCOMPARE(view->url(), start);
        QVERIFY(!textOf(view).contains(u"root:"_s));
    }

    void emptyFolderIsTheOwnFolder() {
        QTemporaryDir dir;
        const QString own = dir.path() + u'/';
        WriteFile(own + u"mc.ini"_s, "[Files]\nPathHTML=\nFileHTML=start.html\n");
        RecordingLauncher launcher;
        shell::TForm1 form({own, &launcher});
        QCOMPARE(form.findChild<common::PageControl*>(u"WebBrowser1"_s)->lastNavigation(),
                 own + u"start.html"_s);
    }

    void aboutPanelShowsOverTheLoadedPageAndHides() {
        QTemporaryDir dir;
        const QString own = dir.path() + u'/';
        WriteFile(own + u"start.html"_s, "<html><body><p>start</p></body></html>");
        WriteFile(own + u"mc.ini"_s, "[Files]\nFileHTML=start.html\n");
        RecordingLauncher launcher;
        shell::TForm1 form({own, &launcher});
        auto* page = form.findChild<common::PageControl*>(u"WebBrowser1"_s);
        QSignalSpy loaded(page, &common::PageControl::navigateComplete);
        form.show();
        QVERIFY(loaded.wait(30000));
        auto* view = page->findChild<QWebEngineView*>();
        const QUrl shown = view->url();

        auto* about = form.findChild<QFrame*>(u"Panel5"_s);
        QVERIFY(about && !about->isVisible());
        QTest::mouseClick(button(form, "BitBtn4"), Qt::LeftButton);
        QTest::mouseClick(button(form, "BitBtn4"), Qt::LeftButton);
        QVERIFY(about->isVisible());
        // It lies over the middle of the page.
        QCOMPARE(about->geometry().center(), about->parentWidget()->rect().center());
        QVERIFY(form.findChild<QLabel*>(u"Label13"_s)->isVisible());
        // Every text of the panel lies wholly inside it, whole.
        for (const char* name :
             {"Label11", "Label9", "Label12", "Label13", "Label14", "Label15", "Label16"}) {
            auto* label = about->findChild<QLabel*>(QString::fromLatin1(name));
            QVERIFY2(label && about->rect().contains(label->geometry()), name);
            QVERIFY2(label->height() >= label->heightForWidth(label->width()), name);
        }
        QVERIFY(!form.findChild<QLabel*>(u"Image1"_s)->pixmap().isNull());
        QTest::mouseClick(form.findChild<QPushButton*>(u"BitBtn5"_s), Qt::LeftButton);
        QVERIFY(!about->isVisible());
        QTest::qWait(300);
        QCOMPARE(loaded.count(), 1); // never reloaded
        QCOMPARE(view->url(), shown);
        QVERIFY(launcher.started.isEmpty());
    }

    // The package as a classroom has it: the shell in its folder starts the real page reader from
    // a relative path, in the page reader's own folder.
    void buttonStartsThePageReaderInItsOwnFolder() {
        QTemporaryDir dir;
        const QString package = dir.path() + u"/my package/"_s;
        const QString reader = package + u"theory/pagereader"_s;
        QVERIFY(QDir().mkpath(package + u"theory"_s));
        QVERIFY(QFile::copy(QString::fromUtf8(PAGEREADER_PROGRAM), reader));
        WriteFile(package + u"mc.ini"_s, "[Programs]\nBtn1_Prog=theory/pagereader\n");
        const QString saved = QDir::currentPath();
        QVERIFY(QDir::setCurrent(package));
        shell::TForm1 form({package, &common::SystemProgramLauncher()});
        QTest::mouseClick(button(form, "BitBtn1"), Qt::LeftButton);
        QDir::setCurrent(saved);

        std::pair<pid_t, QString> started;
        QElapsedTimer clock;
        clock.start();
        while (started.first == 0 && clock.elapsed() < 10000) {
            QTest::qWait(20);
            started = FindProcess(reader);
        }
        QVERIFY2(started.first != 0, "the page reader did not start");
        ::kill(started.first, SIGKILL);
        QCOMPARE(started.second, package + u"theory"_s);
    }

    void windowKeepsItsDesignSizes() {
        QTemporaryDir dir;
        RecordingLauncher launcher;
        shell::TForm1 form({dir.path() + u'/', &launcher});
        QCOMPARE(form.size(), QSize(681, 490));
        QCOMPARE(form.minimumSize(), form.maximumSize());
        for (const char* name : {"BitBtn1", "BitBtn2", "BitBtn3", "BitBtn4"}) {
            QCOMPARE(button(form, name)->size(), QSize(153, 33));
            QCOMPARE(button(form, name)->font().family(), u"Arial Black"_s);
        }
        QCOMPARE(form.findChild<QFrame*>(u"Panel1"_s)->size(), QSize(649, 409));
        QCOMPARE(form.findChild<QFrame*>(u"Panel5"_s)->size(), QSize(497, 257));
        QCOMPARE(form.findChild<QLabel*>(u"Image1"_s)->pixmap().size(), QSize(216, 165));
    }
};

int main(int argc, char** argv) {
    common::PrepareWebEngine();
    QApplication app(argc, argv);
    ShellWindowTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "ShellWindowTest.moc"
