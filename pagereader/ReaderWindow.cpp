#include "pagereader/ReaderWindow.h"

#include "common/core/ConfigFile.h"
#include "common/core/ConfigKeys.h"
#include "common/web/PageControl.h"
#include "common/widgets/ButtonKeys.h"
#include "common/widgets/ErrorBox.h"
#include "common/widgets/WindowPlacement.h"
#include "pagereader/core/LockPage.h"

#include <QApplication>
#include <QShowEvent>
#include <QTimer>

using namespace Qt::StringLiterals;

namespace pagereader {
namespace {

constexpr int kTickMilliseconds = 250;

} // namespace

Environment SystemEnvironment() {
    return {common::OwnFolder(), &common::SystemProcessWatcher()};
}

TForm1::TForm1(Environment environment, QWidget* parent)
    : QWidget(parent), environment_(std::move(environment)) {
    setObjectName(u"Form1"_s);
    setWindowTitle(u"Просмотр"_s);
    setupControls(*this);
    webBrowser2_->setFollowsLinks(false); // the lock page is no way into the theory

    timer1_ = new QTimer(this);
    timer1_->setObjectName(u"Timer1"_s);
    timer1_->setInterval(kTickMilliseconds);
    connect(timer1_, &QTimer::timeout, this,
            [this] { common::runGuarded([this] { Timer1Timer(); }); });
    timer1_->start();

    common::InstallButtonKeys();
    common::CentreOnScreen(*this);
}

void TForm1::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // The form's activation is its first showing. Later activations (coming back to the window
    // from another program) are no new activation of the form, and a window manager that keeps
    // a new window from taking the focus must not keep the pages from loading.
    if (!activated_) {
        activated_ = true;
        common::runGuarded([this] { FormActivate(); });
    }
}

void TForm1::FormActivate() {
    QString pageFolder;
    QString pageFileName;
    {
        const common::ConfigFile ini(environment_.ownFolder + u"mc.ini"_s);
        pageFolder = common::ReadText(ini, common::pagereaderkeys::PathHTML);
        pageFileName = common::ReadText(ini, common::pagereaderkeys::FileHTML);
        lockPageFolder_ = common::ReadText(ini, common::pagereaderkeys::PathLockHTML);
        lockPageFileName_ = common::ReadText(ini, common::pagereaderkeys::FileLockHTML);
        testFileName_ = common::ReadText(ini, common::pagereaderkeys::FileTest);
    }
    // A reader started while the test runs never loads the theory before the cover is up.
    Timer1Timer();
    webBrowser1_->navigate(common::JoinPath(environment_.ownFolder, pageFolder, pageFileName));

    // Without a lock page that exists the cover shows its two lines.
    if (const std::optional<QString> lockPage =
            LockPageToShow(environment_.ownFolder, lockPageFolder_, lockPageFileName_)) {
        panel2_->setLockPageFills(true);
        webBrowser2_->navigate(*lockPage);
    }
}

void TForm1::Timer1Timer() {
    const bool locked = environment_.watcher->IsProgramRunning(testFileName_);
    panel2_->setVisible(locked);
    coverPage(locked);
}

void TForm1::coverPage(bool covered) {
    if (covered == pageCovered_) {
        return;
    }
    pageCovered_ = covered;
    if (covered) {
        // A cover that only lay over the page would leave it the keyboard, its menu and, on the
        // accessibility bus, its whole text: the page is taken out of reach (disabled and hidden,
        // which takes its focus) and unloaded. It comes back where it was scrolled.
        QWidget* focus = QApplication::focusWidget();
        pageHadFocus_ =
            focus != nullptr && (focus == webBrowser1_ || webBrowser1_->isAncestorOf(focus));
        webBrowser1_->setEnabled(false);
        webBrowser1_->hide();
        webBrowser1_->setWithdrawn(true);
    } else {
        webBrowser1_->show();
        webBrowser1_->setEnabled(true);
        webBrowser1_->setWithdrawn(false);
        if (pageHadFocus_) {
            webBrowser1_->setFocus(Qt::OtherFocusReason);
        }
    }
}

} // namespace pagereader
