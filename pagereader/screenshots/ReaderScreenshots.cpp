// Renders the page reader as installed in theory/: unlocked, locked with its lock page, and
// locked without a lock page (the cover's two lines).
// Usage: pagereader_screenshots <installed package folder> <output folder>

#include "common/core/ConfigFile.h"
#include "common/core/QtTranslations.h"
#include "common/web/PageControl.h"
#include "common/widgets/Screenshot.h"
#include "pagereader/ReaderWindow.h"

#include <QApplication>
#include <QFile>
#include <QTemporaryDir>
#include <cstdio>

using namespace Qt::StringLiterals;

namespace {

// Stands for the process list: "the test runs" when told so.
struct SwitchWatcher : common::ProcessWatcher {
    bool running = false;
    bool IsProgramRunning(const QString&) override { return running; }
};

bool Render(const QString& ownFolder, const QString& out, const QString& stem, bool withUnlocked) {
    SwitchWatcher watcher;
    pagereader::TForm1 form({ownFolder, &watcher});
    const QList<common::PageControl*> pages{form.findChild<common::PageControl*>(u"WebBrowser1"_s),
                                            form.findChild<common::PageControl*>(u"WebBrowser2"_s)};
    form.show();
    form.activateWindow();
    const bool lockPage = !common::ConfigFile(ownFolder + u"mc.ini"_s)
                               .readText(u"Files"_s, u"FileLockHTML"_s)
                               .isEmpty();
    common::WaitForPages(lockPage ? pages : pages.first(1));
    bool ok = true;
    if (withUnlocked) {
        ok &= common::SaveWindow(form, out, stem + u".png"_s);
    }
    watcher.running = true;
    common::Pause(600); // two ticks
    ok &= common::SaveWindow(form, out, stem + u"-locked.png"_s);
    return ok;
}

} // namespace

int main(int argc, char** argv) {
    common::PrepareWebEngine();
    QApplication app(argc, argv);
    common::InstallQtTranslations(app);
    if (argc != 3) {
        std::fprintf(stderr, "usage: %s <package folder> <output folder>\n", argv[0]);
        return 2;
    }
    const QString theory = QString::fromLocal8Bit(argv[1]) + u"/theory/"_s;
    const QString out = QString::fromLocal8Bit(argv[2]);
    bool ok = Render(theory, out, u"pagereader"_s, true);

    // The same page with no lock page configured: a folder of its own with such an mc.ini.
    QTemporaryDir plain;
    const common::ConfigFile installed(theory + u"mc.ini"_s);
    QFile ini(plain.filePath(u"mc.ini"_s));
    if (ini.open(QIODevice::WriteOnly)) {
        ini.write("[Files]\nPathHTML=" + theory.toUtf8() +
                  "\nFileHTML=" + installed.readText(u"Files"_s, u"FileHTML"_s).toUtf8() + "\n");
        ini.close();
    }
    ok &= Render(plain.path() + u'/', out, u"pagereader-nolockpage"_s, false);
    return ok ? 0 : 1;
}
