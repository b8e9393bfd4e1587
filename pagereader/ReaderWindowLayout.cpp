#include "pagereader/ReaderWindowLayout.h"

#include "common/web/PageControl.h"
#include "common/widgets/PlainLabel.h"

#include <QGridLayout>
#include <QLabel>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace pagereader {
namespace {

constexpr int kWidth = 696;
constexpr int kHeight = 480;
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

void TForm1Layout::setupControls(QWidget& form) {
    form.resize(kWidth, kHeight);

    panel1_ = new QFrame(&form);
    panel1_->setObjectName(u"Panel1"_s);
    panel1_->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    panel1_->setLineWidth(1);
    auto* fill = new QVBoxLayout(&form);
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
    panel2_->setLockPage(webBrowser2_);
    panel2_->hide();
}

} // namespace pagereader
