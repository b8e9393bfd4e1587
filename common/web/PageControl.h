#pragma once

// The embedded page control of the shell, the page reader and the test: navigated to a plain
// file-system path, it reports when a navigation has completed. The programs read nothing back
// from it: no title, state, address or error.
//
// This is the only part of the package on the browser engine, in a library of its own (commonweb)
// so that programs without pages never load the engine. Windows hold a PageControl and make it
// through a PageControlFactory, so their tests can give them a control that completes without
// the engine.

#include <QList>
#include <QString>
#include <QWidget>
#include <functional>

namespace common {

class PageControl : public QWidget {
    Q_OBJECT
public:
    using QWidget::QWidget;

    // Starts loading the page given by its full name and returns at once. The name is a path,
    // not a URL; a relative one is taken against the current directory. A missing page or a
    // folder shows whatever the engine shows for it.
    void navigate(const QString& fullName);

    // The last name handed to navigate(), as it was given.
    const QString& lastNavigation() const { return lastNavigation_; }

signals:
    // A navigation has completed (whether the page was found or not).
    void navigateComplete();

protected:
    // Loads the page; emits navigateComplete() when done.
    virtual void startLoading(const QString& fullName) = 0;

private:
    QString lastNavigation_;
};

using PageControlFactory = std::function<PageControl*(QWidget* parent)>;

// The real control, on the browser engine.
PageControl* CreateWebPageControl(QWidget* parent);

// Called first thing in main(), before the application object: Chromium refuses its sandbox
// when the process runs as root (tests, CI), so only then is it switched off.
void PrepareWebEngine();

// For the screenshot programs: runs the event loop until every page has reported a completed
// navigation (or timeoutMs has passed), then a little longer so that the pages are painted.
// Returns whether all completed. Start waiting before the navigation, or pass pages that have not
// completed yet.
bool WaitForPages(const QList<PageControl*>& pages, int timeoutMs = 20000);

} // namespace common
