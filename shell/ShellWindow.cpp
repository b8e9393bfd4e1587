#include "shell/ShellWindow.h"

#include "common/core/ConfigFile.h"
#include "common/core/ConfigKeys.h"
#include "common/web/PageControl.h"
#include "common/widgets/ButtonKeys.h"
#include "common/widgets/ErrorBox.h"
#include "common/widgets/WindowPlacement.h"

#include <QFrame>
#include <QPushButton>

using namespace Qt::StringLiterals;

namespace shell {

Environment SystemEnvironment() {
    return {common::OwnFolder(), &common::SystemProgramLauncher()};
}

TForm1::TForm1(Environment environment, QWidget* parent)
    : QWidget(parent), environment_(std::move(environment)) {
    setObjectName(u"Form1"_s);
    setupControls(*this);
    connect(bitBtn1_, &QPushButton::clicked, this,
            [this] { common::runGuarded([this] { BitBtn1Click(); }); });
    connect(bitBtn2_, &QPushButton::clicked, this,
            [this] { common::runGuarded([this] { BitBtn2Click(); }); });
    connect(bitBtn3_, &QPushButton::clicked, this,
            [this] { common::runGuarded([this] { BitBtn3Click(); }); });
    connect(bitBtn4_, &QPushButton::clicked, this,
            [this] { common::runGuarded([this] { BitBtn4Click(); }); });
    connect(bitBtn5_, &QPushButton::clicked, this,
            [this] { common::runGuarded([this] { BitBtn5Click(); }); });

    common::InstallButtonKeys();
    common::CentreOnScreen(*this);
    FormCreate();
}

void TForm1::FormCreate() {
    {
        const common::ConfigFile ini(environment_.ownFolder + u"mc.ini"_s);
        setWindowTitle(common::ReadText(ini, common::shellkeys::Header));
        bitBtn1_->setText(common::ReadText(ini, common::shellkeys::Btn1_Text));
        bitBtn2_->setText(common::ReadText(ini, common::shellkeys::Btn2_Text));
        bitBtn3_->setText(common::ReadText(ini, common::shellkeys::Btn3_Text));
        programPath1_ = common::ReadText(ini, common::shellkeys::Btn1_Prog);
        programPath2_ = common::ReadText(ini, common::shellkeys::Btn2_Prog);
        programPath3_ = common::ReadText(ini, common::shellkeys::Btn3_Prog);
        pageFolder_ = common::ReadText(ini, common::shellkeys::PathHTML);
        pageFileName_ = common::ReadText(ini, common::shellkeys::FileHTML);
    }
    webBrowser1_->navigate(common::JoinPath(environment_.ownFolder, pageFolder_, pageFileName_));
}

// The whole configured path is started; nothing is cut from it (see the report on launching).
void TForm1::BitBtn1Click() {
    environment_.launcher->LaunchProgram(programPath1_);
}
void TForm1::BitBtn2Click() {
    environment_.launcher->LaunchProgram(programPath2_);
}
void TForm1::BitBtn3Click() {
    environment_.launcher->LaunchProgram(programPath3_);
}

void TForm1::BitBtn4Click() {
    panel5_->show();
}
void TForm1::BitBtn5Click() {
    panel5_->hide();
}

} // namespace shell
