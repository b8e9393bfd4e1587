// The knowledge test: reads mc.ini beside its program file and runs one test in its window.

#include "common/core/ConfigFile.h"
#include "test/window/TForm1.h"

#include <QApplication>
#include <unistd.h>

using namespace Qt::StringLiterals;

int main(int argc, char** argv) {
    // The browser engine's sandbox refuses to run as root (tests and CI); users never run as root.
    if (geteuid() == 0) {
        qputenv("QTWEBENGINE_DISABLE_SANDBOX", "1");
    }
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    QApplication app(argc, argv);
    QApplication::setApplicationDisplayName(u"Тест"_s);
    knowledgetest::TForm1 window(common::OwnFolder());
    window.show();
    return QApplication::exec();
}
