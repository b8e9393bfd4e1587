#pragma once

// The package shell's only window. At creation it reads the caption, the three button captions,
// the three program paths and the start page from the mc.ini beside the program, shows the start
// page, and from then on starts a configured program on each of the three launch buttons. The
// fourth button shows a panel about the shell over the page; its "Закрыть" hides it again.
// The programs it starts are never watched: the shell neither waits for them nor checks them.
// The controls and their places are TForm1Layout's.

#include "common/platform/Processes.h"
#include "shell/ShellWindowLayout.h"

#include <QString>
#include <QWidget>

namespace shell {

// Where the shell takes its settings from and how it starts programs; tests give their own.
struct Environment {
    QString ownFolder;                 // the program's folder with its trailing "/"
    common::ProgramLauncher* launcher; // starts the configured programs
};

Environment SystemEnvironment();

class TForm1 : public QWidget, private TForm1Layout {
    Q_OBJECT
public:
    explicit TForm1(Environment environment, QWidget* parent = nullptr);

private:
    void FormCreate();
    void BitBtn1Click();
    void BitBtn2Click();
    void BitBtn3Click();
    void BitBtn4Click();
    void BitBtn5Click();

    Environment environment_;

    // Kept from mc.ini for the whole run.
    QString programPath1_;
    QString programPath2_;
    QString programPath3_;
    QString pageFolder_;
    QString pageFileName_;
};

} // namespace shell
