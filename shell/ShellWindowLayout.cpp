#include "shell/ShellWindowLayout.h"

#include "common/web/PageControl.h"
#include "common/widgets/PlainLabel.h"

#include <QFrame>
#include <QLabel>
#include <QPixmap>
#include <QPushButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace shell {
namespace {

constexpr int kClientWidth = 681;
constexpr int kClientHeight = 490;
constexpr int kMargin = 16;
constexpr int kButtonWidth = 153;
constexpr int kButtonHeight = 33;
constexpr int kPanelWidth = 649;
constexpr int kPanelHeight = 409;
constexpr int kPanelTop = 64;
constexpr int kAboutWidth = 497;
constexpr int kAboutHeight = 257;

QFont SansSerif(int pixelSize, bool bold = false) {
    QFont font(u"MS Sans Serif"_s);
    font.setStyleHint(QFont::SansSerif);
    font.setPixelSize(pixelSize);
    font.setBold(bold);
    return font;
}

// A panel with a lowered inner bevel.
QFrame* LoweredPanel(const QString& name, QWidget* parent) {
    auto* panel = new QFrame(parent);
    panel->setObjectName(name);
    panel->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    panel->setLineWidth(1);
    panel->setAutoFillBackground(true);
    return panel;
}

QLabel* TextLabel(const QString& name, const QString& text, QWidget* parent, QFont font) {
    auto* label = common::MakePlainLabel(parent, name, text);
    label->setFont(font);
    return label;
}

} // namespace

void TForm1Layout::setupControls(QWidget& form) {
    form.setFixedSize(kClientWidth, kClientHeight);
    QPalette windowPalette = form.palette();
    windowPalette.setColor(QPalette::Window,
                           windowPalette.color(QPalette::Active, QPalette::Highlight));
    form.setPalette(windowPalette);
    form.setAutoFillBackground(true);

    bitBtn1_ = makeLaunchButton(form, u"BitBtn1"_s, 0);
    bitBtn2_ = makeLaunchButton(form, u"BitBtn2"_s, 1);
    bitBtn3_ = makeLaunchButton(form, u"BitBtn3"_s, 2);
    bitBtn4_ = makeLaunchButton(form, u"BitBtn4"_s, 3);
    bitBtn4_->setText(u"О программе"_s);

    panel1_ = LoweredPanel(u"Panel1"_s, &form);
    QPalette blue = panel1_->palette();
    blue.setColor(QPalette::Window, QColor(0, 0, 255));
    panel1_->setPalette(blue);
    panel1_->setGeometry(kMargin, kPanelTop, kPanelWidth, kPanelHeight);
    auto* fill = new QVBoxLayout(panel1_);
    fill->setContentsMargins(1, 1, 1, 1);
    webBrowser1_ = common::CreateWebPageControl(panel1_);
    webBrowser1_->setObjectName(u"WebBrowser1"_s);
    fill->addWidget(webBrowser1_);

    panel5_ = makeAboutPanel(panel1_);
    panel5_->setGeometry((kPanelWidth - kAboutWidth) / 2, (kPanelHeight - kAboutHeight) / 2,
                         kAboutWidth, kAboutHeight);
    panel5_->hide();
    panel5_->raise();
}

QPushButton* TForm1Layout::makeLaunchButton(QWidget& form, const QString& name, int index) {
    auto* button = new QPushButton(&form);
    button->setObjectName(name);
    QFont font(u"Arial Black"_s);
    font.setStyleHint(QFont::SansSerif);
    font.setPixelSize(13);
    font.setWeight(QFont::Black); // so that a substitute face looks as heavy as Arial Black
    button->setFont(font);
    QPalette red = button->palette();
    red.setColor(QPalette::ButtonText, Qt::red);
    button->setPalette(red);
    const int gap = (kPanelWidth - 4 * kButtonWidth) / 3;
    const int left =
        index == 3 ? kMargin + kPanelWidth - kButtonWidth : kMargin + index * (kButtonWidth + gap);
    button->setGeometry(left, kMargin, kButtonWidth, kButtonHeight);
    return button;
}

QFrame* TForm1Layout::makeAboutPanel(QWidget* parent) {
    QFrame* about = LoweredPanel(u"Panel5"_s, parent);
    QPalette tip = about->palette();
    tip.setColor(QPalette::Window, tip.color(QPalette::ToolTipBase));
    tip.setColor(QPalette::WindowText, tip.color(QPalette::ToolTipText));
    about->setPalette(tip);

    QFrame* panel6 = LoweredPanel(u"Panel6"_s, about);
    panel6->setGeometry(14, 14, 216 + 2, 165 + 2);
    auto* image1 = new QLabel(panel6);
    image1->setObjectName(u"Image1"_s);
    image1->setPixmap(QPixmap(u":/shell/fibre.png"_s));
    image1->setGeometry(1, 1, 216, 165);
    image1->setAccessibleName(u"Поперечное сечение оптического волокна"_s);

    constexpr int x = 248;
    TextLabel(u"Label11"_s, u"Универсальная оболочка"_s, about, SansSerif(15, true))->move(x, 16);
    TextLabel(u"Label9"_s, u"пакета программ"_s, about, SansSerif(11))->move(x, 38);
    auto* rule = new QFrame(about);
    rule->setObjectName(u"Panel7"_s);
    rule->setFrameStyle(QFrame::HLine | QFrame::Sunken);
    rule->setGeometry(x, 60, 220, 2);
    TextLabel(u"Label12"_s, u"Автор:"_s, about, SansSerif(12, true))->move(x, 72);
    TextLabel(u"Label13"_s, u"Разработчики учебного пакета"_s, about, SansSerif(12))->move(x, 90);
    TextLabel(u"Label14"_s, u"Руководитель проекта:"_s, about, SansSerif(12, true))->move(x, 114);
    TextLabel(u"Label15"_s, u"Преподаватель, ведущий курс"_s, about, SansSerif(12))->move(x, 132);
    // The last line may be longer than the column: it wraps inside the panel.
    QLabel* label16 =
        TextLabel(u"Label16"_s, u"Курс «Оптические кабели связи», 2026"_s, about, SansSerif(12));
    label16->setWordWrap(true);
    label16->setGeometry(x, 160, kAboutWidth - x - 14,
                         label16->heightForWidth(kAboutWidth - x - 14));

    bitBtn5_ = new QPushButton(u"Закрыть"_s, about);
    bitBtn5_->setObjectName(u"BitBtn5"_s);
    bitBtn5_->setGeometry((kAboutWidth - 100) / 2, kAboutHeight - 16 - 28, 100, 28);
    return about;
}

} // namespace shell
