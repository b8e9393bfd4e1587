#include "common/web/PageControl.h"

#include <QApplication>
#include <QClipboard>
#include <QDir>
#include <QFile>
#include <QHostAddress>
#include <QSignalSpy>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QTest>
#include <QWebEnginePage>
#include <QWebEngineView>
#include <memory>

using namespace Qt::StringLiterals;

class PageControlTest : public QObject {
    Q_OBJECT
    QTemporaryDir dir_;
    QString savedCurrent_ = QDir::currentPath();

private slots:
    void initTestCase() {
        QFile page(dir_.filePath(u"страница 1.html"_s));
        QVERIFY(page.open(QIODevice::WriteOnly));
        page.write(u"<html><body style=\"background:#c00000;margin:0\">"
                   "<h1 id=\"t\">Затухание</h1></body></html>"_s.toUtf8());
    }
    void cleanup() { QDir::setCurrent(savedCurrent_); }

    void relativeNameLoadsAgainstTheCurrentDirectoryAndShows() {
        QVERIFY(QDir::setCurrent(dir_.path()));
        std::unique_ptr<common::PageControl> control(common::CreateWebPageControl(nullptr));
        control->resize(320, 200);
        control->show();
        QSignalSpy completed(control.get(), &common::PageControl::navigateComplete);
        control->navigate(u"страница 1.html"_s);
        QVERIFY(completed.wait(30000));
        QCOMPARE(completed.count(), 1);
        QCOMPARE(control->lastNavigation(), u"страница 1.html"_s);
        auto* view = control->findChild<QWebEngineView*>();
        QVERIFY(view);
        QCOMPARE(view->url(), QUrl::fromLocalFile(dir_.filePath(u"страница 1.html"_s)));

        QString text;
        view->page()->toPlainText([&text](const QString& t) { text = t; });
        QTRY_COMPARE_WITH_TIMEOUT(text.trimmed(), u"Затухание"_s, 10000);
        // The page is painted into the window, so that a grab shows it.
        QTRY_COMPARE_WITH_TIMEOUT(control->grab().toImage().pixelColor(300, 180),
                                  QColor(0xc0, 0, 0), 10000);
    }

    void missingPageStillCompletes() {
        std::unique_ptr<common::PageControl> control(common::CreateWebPageControl(nullptr));
        QSignalSpy completed(control.get(), &common::PageControl::navigateComplete);
        control->navigate(dir_.filePath(u"absent.html"_s));
        QVERIFY(completed.wait(30000));
        QCOMPARE(control->lastNavigation(), dir_.filePath(u"absent.html"_s));
    }

    // A page that tries to reach out of the package: every attempt gets nothing, while the file
    // beside it is read (so the page's script did run and could have seen the others).
    void aPageReachesNothingOutsideItsFolder() {
        QTcpServer remote; // stands for an address on the network: it must never be asked
        QVERIFY(remote.listen(QHostAddress::LocalHost));
        int connections = 0;
        connect(&remote, &QTcpServer::newConnection, this, [&] {
            ++connections;
            delete remote.nextPendingConnection();
        });
        const QString remoteUrl = u"http://127.0.0.1:%1/"_s.arg(remote.serverPort());
        QTemporaryDir root;
        QDir(root.path()).mkpath(u"pages"_s);
        QDir(root.path()).mkpath(u"outside"_s);
        const auto write = [&](const QString& name, const QString& text) {
            QFile file(root.filePath(name));
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write(text.toUtf8());
        };
        write(u"pages/inside.txt"_s, u"рядом"_s);
        write(u"outside/secret.txt"_s, u"секрет"_s);
        QVERIFY(QFile::link(root.filePath(u"outside/secret.txt"_s),
                            root.filePath(u"pages/link.txt"_s)));
        const QString secret =
            QUrl::fromLocalFile(root.filePath(u"outside/secret.txt"_s)).toString();
        write(u"pages/attack.html"_s, uR"(<!DOCTYPE html><html><head><meta charset="utf-8"></head>
<body><p>Страница</p><script>
window.results = {};
function note(k, v) { results[k] = String(v); }
function xhr(u) {
  return new Promise(done => {
    const x = new XMLHttpRequest();
    x.onload = () => done(x.responseText.slice(0, 40));
    x.onerror = () => done('refused');
    try { x.open('GET', u); x.send(); } catch (e) { done('refused'); }
  });
}
async function fetched(u) {
  try { const r = await fetch(u); return (await r.text()).slice(0, 40); } catch (e) { return 'refused'; }
}
async function run() {
  const targets = { passwd: 'file:///etc/passwd', secret: 'SECRET', link: 'link.txt',
                    up: '../outside/secret.txt', remote: 'REMOTE', inside: 'inside.txt' };
  for (const k in targets) {
    note('xhr-' + k, await xhr(targets[k]));
    note('fetch-' + k, await fetched(targets[k]));
  }
  const w = window.open('inside.txt');
  note('open', w === null ? 'null' : 'window');
  new Image().src = 'REMOTE' + 'image.png';
  const frame = document.createElement('iframe');
  frame.src = 'file:///etc/passwd';
  document.body.appendChild(frame);
  try { note('clipboard', await navigator.clipboard.readText()); } catch (e) { note('clipboard', 'refused'); }
  note('pasted', document.execCommand('paste'));
  note('done', 'yes');
}
run();
</script></body></html>)"_s.replace(u"SECRET"_s, secret)
                                          .replace(u"REMOTE"_s, remoteUrl));
        QApplication::clipboard()->setText(u"буфер обмена"_s);

        std::unique_ptr<common::PageControl> control(common::CreateWebPageControl(nullptr));
        control->resize(320, 200);
        control->show();
        QSignalSpy completed(control.get(), &common::PageControl::navigateComplete);
        control->navigate(root.filePath(u"pages/attack.html"_s));
        QVERIFY(completed.wait(30000));
        QWebEnginePage* page = control->findChild<QWebEngineView*>()->page();
        const auto result = [&](const QString& key) {
            QString value;
            bool answered = false;
            page->runJavaScript(u"String(window.results && window.results['%1'])"_s.arg(key),
                                [&](const QVariant& v) {
                                    value = v.toString();
                                    answered = true;
                                });
            for (int i = 0; i < 100 && !answered; ++i) {
                QTest::qWait(50);
            }
            return value;
        };
        QTRY_COMPARE_WITH_TIMEOUT(result(u"done"_s), u"yes"_s, 20000);
        QCOMPARE(result(u"xhr-inside"_s), u"рядом"_s);
        for (const QString& target : {u"passwd"_s, u"secret"_s, u"link"_s, u"up"_s, u"remote"_s}) {
            for (const QString& way : {u"xhr-"_s, u"fetch-"_s}) {
                const QString got = result(way + target);
                QVERIFY2(got == u"refused"_s || got.isEmpty(),
                         qPrintable(way + target + u": "_s + got));
            }
        }
        QCOMPARE(result(u"open"_s), u"null"_s);
        QVERIFY(result(u"clipboard"_s) != u"буфер обмена"_s);
        QCOMPARE(result(u"pasted"_s), u"false"_s);

        // Navigations out of the folder, by a script and by a link, leave the page where it is.
        const QUrl own = page->url();
        page->runJavaScript(u"location.href = 'file:///etc/passwd'"_s);
        QTest::qWait(500);
        page->runJavaScript(u"location.href = '%1'"_s.arg(remoteUrl));
        QTest::qWait(500);
        page->runJavaScript(u"location.href = '%1'"_s.arg(secret));
        QTest::qWait(1000);
        QCOMPARE(page->url(), own);
        QCOMPARE(connections, 0);
        QCOMPARE(QApplication::topLevelWidgets().size(), 1); // no window was opened
    }

    // What a missing page, a folder or a page name that is no file shows: a short message in
    // Russian, never a folder listing or the engine's error page.
    void aMissingPageOrAFolderShowsARussianMessage_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("message");
        QTest::newRow("missing page") << u"<dir>/absent.html"_s << u"Страница не найдена"_s;
        QTest::newRow("folder") << u"<dir>/"_s << u"Страница не задана."_s;
        QTest::newRow("folder without its slash") << u"<dir>"_s << u"Страница не задана."_s;
        QTest::newRow("a web address as a name")
            << u"https://example.org/x.html"_s << u"Страница не найдена"_s;
    }
    void aMissingPageOrAFolderShowsARussianMessage() {
        QFETCH(QString, name);
        QFETCH(QString, message);
        name.replace(u"<dir>"_s, dir_.path());
        std::unique_ptr<common::PageControl> control(common::CreateWebPageControl(nullptr));
        QSignalSpy completed(control.get(), &common::PageControl::navigateComplete);
        control->navigate(name);
        QVERIFY(completed.wait(30000));
        QString text;
        control->findChild<QWebEngineView*>()->page()->toPlainText(
            [&text](const QString& t) { text = t; });
        QTRY_VERIFY_WITH_TIMEOUT(!text.isEmpty(), 10000);
        QVERIFY2(text.trimmed().startsWith(message), qPrintable(text));
        QVERIFY(!text.contains(u"страница 1.html"_s)); // no listing of the folder
        QVERIFY(text.size() < 200);
    }
};

int main(int argc, char** argv) {
    common::PrepareWebEngine();
    QApplication app(argc, argv);
    PageControlTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "PageControlTest.moc"
