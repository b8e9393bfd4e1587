// Renders the package shell as installed: its start page, and its about panel over it.
// Usage: shell_screenshots <installed package folder> <output folder>

#include "common/core/QtTranslations.h"
#include "common/web/PageControl.h"
#include "common/widgets/Screenshot.h"
#include "shell/ShellWindow.h"

#include <QApplication>
#include <QPushButton>
#include <cstdio>

using namespace Qt::StringLiterals;

namespace {

// Screenshots never start the programs behind the buttons.
struct NoLauncher : common::ProgramLauncher {
    bool LaunchProgram(const QString&) override { return false; }
};

} // namespace

int main(int argc, char** argv) {
    common::PrepareWebEngine();
    QApplication app(argc, argv);
    common::InstallQtTranslations(app);
    if (argc != 3) {
        std::fprintf(stderr, "usage: %s <package folder> <output folder>\n", argv[0]);
        return 2;
    }
    const QString package = QString::fromLocal8Bit(argv[1]) + u'/';
    const QString out = QString::fromLocal8Bit(argv[2]);
    bool ok = true;
    for (const auto& [folder, stem] :
         {std::pair{u""_s, u"shell"_s}, std::pair{u"lessons/"_s, u"shell-lessons"_s}}) {
        NoLauncher launcher;
        shell::TForm1 form({package + folder, &launcher});
        auto* page = form.findChild<common::PageControl*>(u"WebBrowser1"_s);
        form.show();
        common::WaitForPages({page});
        ok &= common::SaveWindow(form, out, stem + u".png"_s);
        if (folder.isEmpty()) {
            form.findChild<QPushButton*>(u"BitBtn4"_s)->click();
            common::Pause(300);
            ok &= common::SaveWindow(form, out, u"shell-about.png"_s);
        }
    }
    return ok ? 0 : 1;
}
