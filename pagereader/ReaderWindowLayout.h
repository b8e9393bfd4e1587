#pragma once

// The page reader window's controls as they are laid out, apart from what the window does with
// them (ReaderWindow.cpp): the page's panel with the theory's page control and over it the
// cover with its two lines and the lock page control. TForm1 inherits TForm1Layout privately and
// keeps the controls as its own members.

#include <QFrame>

class QLabel;

namespace common {
class PageControl;
}

namespace pagereader {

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

class TForm1Layout {
protected:
    // Creates the controls on form and gives it its size; the cover is hidden.
    void setupControls(QWidget& form);

    QFrame* panel1_ = nullptr;
    common::PageControl* webBrowser1_ = nullptr;
    CoverPanel* panel2_ = nullptr;
    QLabel* label1_ = nullptr;
    QLabel* label2_ = nullptr;
    common::PageControl* webBrowser2_ = nullptr;
};

} // namespace pagereader
