#include "common/web/PageControl.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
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
};

int main(int argc, char** argv) {
    common::PrepareWebEngine();
    QApplication app(argc, argv);
    PageControlTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "PageControlTest.moc"
