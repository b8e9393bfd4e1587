#include "common/core/QtTranslations.h"
#include "common/web/PageControl.h"
#include "pagereader/ReaderWindow.h"

#include <QApplication>

int main(int argc, char** argv) {
    common::PrepareWebEngine();
    QApplication app(argc, argv);
    common::InstallQtTranslations(app);
    pagereader::TForm1 form(pagereader::SystemEnvironment());
    form.show();
    return app.exec();
}
