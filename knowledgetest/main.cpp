// The knowledge test: reads mc.ini beside its program file and runs one test in its window.

#include "common/core/ConfigFile.h"
#include "common/core/QtTranslations.h"
#include "common/web/PageControl.h"
#include "knowledgetest/windows/TForm1.h"

#include <QApplication>

using namespace Qt::StringLiterals;

int main(int argc, char** argv) {
    common::PrepareWebEngine();
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    QApplication app(argc, argv);
    common::InstallQtTranslations(app);
    // The application name, not the display name: X11 would add that to the window caption.
    QApplication::setApplicationName(u"Тест"_s);
    knowledgetest::TForm1 window(common::OwnFolder());
    window.show();
    return QApplication::exec();
}
