#pragma once

// The page reader's only window: one page of the theory, and a cover over it while the knowledge
// test runs. When the window is first shown it reads its page, its lock page and the test's
// file name from the mc.ini beside the program and loads the pages. Timer1 asks every 250 ms
// whether a process with the test's file name runs and shows the cover (Panel2) if so, hides it
// otherwise. Under the cover the page is unloaded, so that no program can read it; it is loaded
// again when the cover goes, scrolled where it was.

#include "common/platform/Processes.h"

#include <QFrame>
#include <QString>
#include <QWidget>

class QLabel;
class QTimer;

namespace common {
class PageControl;
}

namespace pagereader {

struct Environment {
    QString ownFolder;               // the program's folder with its trailing "/"
    common::ProcessWatcher* watcher; // answers whether the test runs
};

Environment SystemEnvironment();

// The cover: holds the two lines and the lock page control, which lies along its bottom edge with
// no height until a lock page is configured and then fills it.
class CoverPanel : public QFrame {
    Q_OBJECT
public:
    explicit CoverPanel(QWidget* parent);
    void setLockPage(common::PageControl* lockPage) { lockPage_ = lockPage; }
    void setLockPageFills(bool fills);

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void placeLockPage();
    common::PageControl* lockPage_ = nullptr;
    bool lockPageFills_ = false;
};

class TForm1 : public QWidget {
    Q_OBJECT
public:
    explicit TForm1(Environment environment, QWidget* parent = nullptr);

protected:
    void showEvent(QShowEvent* event) override;

private:
    void FormActivate();
    void Timer1Timer();
    void coverPage(bool covered);

    Environment environment_;
    QFrame* panel1_ = nullptr;
    common::PageControl* webBrowser1_ = nullptr;
    CoverPanel* panel2_ = nullptr;
    QLabel* label1_ = nullptr;
    QLabel* label2_ = nullptr;
    common::PageControl* webBrowser2_ = nullptr;
    QTimer* timer1_ = nullptr;
    bool activated_ = false;
    bool pageCovered_ = false;
    bool pageHadFocus_ = false;

    // Kept from mc.ini for the whole run.
    QString lockPageFolder_;
    QString lockPageFileName_;
    QString testFileName_;
};

} // namespace pagereader
