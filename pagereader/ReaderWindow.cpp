#include "pagereader/ReaderWindow.h"

#include "common/core/ConfigFile.h"
#include "common/core/ConfigKeys.h"
#include "common/web/PageControl.h"
#include "common/widgets/ButtonKeys.h"
#include "common/widgets/ErrorBox.h"
#include "common/widgets/PlainLabel.h"
#include "common/widgets/WindowPlacement.h"
#include "pagereader/core/LockPage.h"

#include <QApplication>
#include <QFontMetrics>
#include <QGridLayout>
#include <QLabel>
#include <QShowEvent>
#include <QTimer>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace pagereader {
namespace {

constexpr int kWidth = 696;
constexpr int kHeight = 480;
constexpr int kTickMilliseconds = 250;
const QColor kMaroon(128, 0, 0);

QLabel* CoverLine(const QString& name, const QString& text, QWidget* parent, int top) {
    auto* label = common::MakePlainLabel(parent, name, text);
    QFont font(u"MS Sans Serif"_s);
    font.setStyleHint(QFont::SansSerif);
    font.setPixelSize(32);
    label->setFont(font);
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, kMaroon);
    label->setPalette(palette);
    label->adjustSize();
    // A fixed place, centred on the window's design width.
    label->move((kWidth - label->width()) / 2, top);
    return label;
}

} // namespace

Environment SystemEnvironment() {
    return {common::OwnFolder(), &common::SystemProcessWatcher()};
}

CoverPanel::CoverPanel(QWidget* parent) : QFrame(parent) {
    setFrameStyle(QFrame::NoFrame);
    setAutoFillBackground(true);
}

void CoverPanel::setLockPageFills(bool fills) {
    lockPageFills_ = fills;
    placeLockPage();
}

void CoverPanel::resizeEvent(QResizeEvent* event) {
    QFrame::resizeEvent(event);
    placeLockPage();
}

void CoverPanel::placeLockPage() {
    if (lockPage_ == nullptr) {
        return;
    }
    if (lockPageFills_) {
        lockPage_->setGeometry(rect());
        lockPage_->raise();
    } else {
        lockPage_->setGeometry(0, height(), width(), 0);
    }
}

TForm1::TForm1(Environment environment, QWidget* parent)
    : QWidget(parent), environment_(std::move(environment)) {
    setObjectName(u"Form1"_s);
    setWindowTitle(u"Просмотр"_s);
    resize(kWidth, kHeight);

    panel1_ = new QFrame(this);
    panel1_->setObjectName(u"Panel1"_s);
    panel1_->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    panel1_->setLineWidth(1);
    auto* fill = new QVBoxLayout(this);
    fill->setContentsMargins(0, 0, 0, 0);
    fill->addWidget(panel1_);

    // Both children fill Panel1; the cover lies over the page.
    auto* stack = new QGridLayout(panel1_);
    stack->setContentsMargins(1, 1, 1, 1);
    webBrowser1_ = common::CreateWebPageControl(panel1_);
    webBrowser1_->setObjectName(u"WebBrowser1"_s);
    stack->addWidget(webBrowser1_, 0, 0);
    panel2_ = new CoverPanel(panel1_);
    panel2_->setObjectName(u"Panel2"_s);
    stack->addWidget(panel2_, 0, 0);
    panel2_->raise();

    label1_ = CoverLine(u"Label1"_s, u"Доступ к информации"_s, panel2_, 160);
    label2_ = CoverLine(u"Label2"_s, u"временно заблокирован"_s, panel2_, 204);
    webBrowser2_ = common::CreateWebPageControl(panel2_);
    webBrowser2_->setObjectName(u"WebBrowser2"_s);
    webBrowser2_->setFollowsLinks(false); // the lock page is no way into the theory
    panel2_->setLockPage(webBrowser2_);
    panel2_->hide();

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
