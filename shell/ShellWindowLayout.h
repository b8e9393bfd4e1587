#pragma once

// TForm1Layout: the shell window's controls as they are laid out, apart from what the window does
// with them (ShellWindow.cpp). setupControls() creates the four buttons, the start page's panel
// and the panel about the shell with their object names, fonts, colours and places; the launch
// buttons are spread over the page's width in code, as the test window's layout is. TForm1
// inherits it privately and keeps the controls as its own members.

#include <QString>

class QFrame;
class QPushButton;
class QWidget;

namespace common {
class PageControl;
}

namespace shell {

class TForm1Layout {
protected:
    // Creates the controls on form and fixes its size and colour.
    void setupControls(QWidget& form);

    QPushButton* bitBtn1_ = nullptr;
    QPushButton* bitBtn2_ = nullptr;
    QPushButton* bitBtn3_ = nullptr;
    QPushButton* bitBtn4_ = nullptr;
    QFrame* panel1_ = nullptr;
    common::PageControl* webBrowser1_ = nullptr;
    QFrame* panel5_ = nullptr;
    QPushButton* bitBtn5_ = nullptr;

private:
    QPushButton* makeLaunchButton(QWidget& form, const QString& name, int index);
    QFrame* makeAboutPanel(QWidget* parent);
};

} // namespace shell
