#pragma once

// The embedded page control of the shell, the page reader and the test: navigated to a plain
// file-system path, it reports when a navigation has completed. The programs read nothing back
// from it: no title, state, address or error.
//
// The control shows the package's own pages only (PageScope): a page may use the files of its
// own folder and of the package folder, nothing else and nothing from a network; it cannot open
// windows or reach the clipboard, and a navigation out of that scope is refused (the page stays).
// A page that is missing, a folder, or cannot be loaded shows a short message page in Russian in
// its place, never a folder listing or the engine's own error page.
//
// This is the only part of the package on the browser engine, in a library of its own (commonweb)
// so that programs without pages never link the engine; and the engine itself is in a module that
// the control loads with its first page (EngineView.h), so that a program that shows no page in
// a run never loads it. Windows hold a PageControl and make it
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
    explicit PageControl(QWidget* parent = nullptr);

    // Starts loading the page given by its full name and returns at once. The name is a path,
    // not a URL; a relative one is taken against the current directory. A missing page or a
    // folder shows the message page (and completes like any page).
    void navigate(const QString& fullName);

    // The folder whose files every page may use besides its own folder's; the program's own
    // folder unless set.
    void setPackageFolder(const QString& folder) { packageFolder_ = folder; }
    const QString& packageFolder() const { return packageFolder_; }

    // A control that follows no links shows only the pages navigate() names: no link, form,
    // script or history move changes its page, and it has no context menu (the page reader's
    // lock page).
    void setFollowsLinks(bool follows);
    bool followsLinks() const { return followsLinks_; }

    // The page's zoom: 1 shows it at its own size; a window laid out smaller than its design
    // (a large screen scaling) zooms its pages out by as much, so that they show whole.
    void setZoom(qreal zoom);
    qreal zoom() const { return zoom_; }

    // The last name handed to navigate(), as it was given.
    const QString& lastNavigation() const { return lastNavigation_; }

    // A withdrawn control holds no page at all: its page, with every text of it, is gone from
    // memory and from the accessibility tree, not only out of sight. Navigations while withdrawn
    // only note the name. Brought back, the control loads its last page again and scrolls it to
    // where it was when withdrawn, then reports the navigation as completed.
    void setWithdrawn(bool withdrawn);
    bool isWithdrawn() const { return withdrawn_; }

signals:
    // A navigation has completed (whether the page was found or not).
    void navigateComplete();

protected:
    // Loads the page; emits navigateComplete() when done.
    virtual void startLoading(const QString& fullName) = 0;

    virtual void followsLinksChanged() {}
    virtual void zoomChanged() {}

    // Drops the page (withdraw) and loads the last one again where it was (bring back).
    virtual void withdrawPage() {}
    virtual void bringBackPage(const QString& fullName) { startLoading(fullName); }

private:
    QString lastNavigation_;
    QString packageFolder_;
    bool followsLinks_ = true;
    bool withdrawn_ = false;
    bool navigated_ = false;
    qreal zoom_ = 1.0;
};

using PageControlFactory = std::function<PageControl*(QWidget* parent)>;

// The real control, on the browser engine.
PageControl* CreateWebPageControl(QWidget* parent);

// Called first thing in main(), before the application object. It switches on the engine's
// accessibility, which is off on Linux unless asked for, so that a screen reader reads the pages.
// Chromium refuses its sandbox when the process runs as root (tests, CI), so only then is it
// switched off.
void PrepareWebEngine();

// For the screenshot programs: runs the event loop until every page has reported a completed
// navigation (or timeoutMs has passed), then a little longer so that the pages are painted.
// Returns whether all completed. Start waiting before the navigation, or pass pages that have not
// completed yet.
bool WaitForPages(const QList<PageControl*>& pages, int timeoutMs = 20000);

} // namespace common
