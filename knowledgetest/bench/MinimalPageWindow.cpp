// The anchor of the test start benchmark with a figure: the least a Qt Widgets program does to
// show a page: a window with a child browser view, as large as the test's figure, that loads the
// page given as its one argument.
//
// Usage: knowledgetest_minimal_page_window PAGE

#include <QApplication>
#include <QUrl>
#include <QWebEngineView>
#include <QWidget>
#include <unistd.h>

using namespace Qt::StringLiterals;

int main(int argc, char** argv) {
    if (::geteuid() == 0) {
        qputenv("QTWEBENGINE_DISABLE_SANDBOX", "1"); // the engine's sandbox refuses root
    }
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    QApplication app(argc, argv);
    if (argc != 2) {
        return 2;
    }
    QWidget window;
    window.setWindowTitle(u"Тест"_s);
    auto* view = new QWebEngineView(&window);
    view->setGeometry(518, 196, 400, 366);
    view->load(QUrl::fromLocalFile(QString::fromLocal8Bit(argv[1])));
    window.resize(920, 640);
    window.show();
    return QApplication::exec();
}
