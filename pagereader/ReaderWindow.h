#pragma once

// The page reader's only window: one page of the theory, and a cover over it while the knowledge
// test runs. When the window is first shown it reads its page, its lock page and the test's
// file name from the mc.ini beside the program and loads the pages. Timer1 asks every 250 ms
// whether a process with the test's file name runs and shows the cover (Panel2) if so, hides it
// otherwise. Under the cover the page is unloaded, so that no program can read it; it is loaded
// again when the cover goes, scrolled where it was. The controls and their places are
// TForm1Layout's.

#include "common/platform/Processes.h"
#include "pagereader/ReaderWindowLayout.h"

#include <QString>
#include <QWidget>

class QTimer;

namespace pagereader {

struct Environment {
    QString ownFolder;               // the program's folder with its trailing "/"
    common::ProcessWatcher* watcher; // answers whether the test runs
};

Environment SystemEnvironment();

class TForm1 : public QWidget, private TForm1Layout {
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
