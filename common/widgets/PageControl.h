#pragma once

// The embedded page control of the shell, the page reader and the test: a web view that is
// navigated to a plain file-system path and reports when a navigation has completed. The
// programs read nothing back from it: no title, state, address or error.

#include <QString>
#include <QWebEngineView>

namespace common {

class PageControl : public QWebEngineView {
    Q_OBJECT
public:
    // objectName is the control's name in its window ("WebBrowser1", "WebBrowser2").
    PageControl(const QString& objectName, QWidget* parent);

    // Starts loading the page given by its full name and returns at once. The name is a path,
    // not a URL; a relative one is taken against the current directory. A missing page or a
    // folder shows whatever the engine shows for it.
    void navigate(const QString& fullName);

    // The last name handed to navigate(), as it was given.
    const QString& lastNavigation() const { return lastNavigation_; }

signals:
    // A navigation has completed (whether the page was found or not).
    void navigateComplete();

private:
    QString lastNavigation_;
};

// Called first thing in main(), before the application object: Chromium refuses its sandbox
// when the process runs as root (tests, CI), so only then is it switched off.
void PrepareWebEngine();

} // namespace common
