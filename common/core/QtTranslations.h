#pragma once

// Qt's own texts (standard buttons of message boxes, context menus of edit fields and of web
// pages, the web engine's error pages) in Russian, whatever the machine's language: the package's
// users are Russian students and teachers. Every program calls this once, right after creating
// its application object and before it creates any window.

class QCoreApplication;

namespace common {

// Installs the Russian catalogues of Qt (qtbase, and qtwebengine where present) from Qt's
// translations folder, and asks the web engine for Russian pages. Returns the number of
// catalogues installed (0 when none was found, which only leaves Qt's texts in English).
int InstallQtTranslations(QCoreApplication& app);

} // namespace common
