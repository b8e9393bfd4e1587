#include "common/core/QtTranslations.h"
#include "common/web/PageControl.h"
#include "shell/ShellWindow.h"

#include <QApplication>

int main(int argc, char** argv) {
    common::PrepareWebEngine();
    QApplication app(argc, argv);
    common::InstallQtTranslations(app);
    shell::TForm1 form(shell::SystemEnvironment());
    form.show();
    return app.exec();
}
