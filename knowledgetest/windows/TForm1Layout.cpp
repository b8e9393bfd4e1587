/*
 * Builds the test window's controls, fits them to the screen and sizes the texts of a question.
 * setupControls runs first: the four build methods create the controls at the design's 920x624
 * pixels, then placeControls lays them out again for the sheet the screen really allows. That pass
 * stores width_, areaHeight_, optionsTop_ and optionsWidth_, which layOutOptions reads afterwards
 * for a question's options, while setQuestionText relies on the label sizes it has set. The
 * result, review and statistics panels are children of the question area and lie over it, hidden
 * until they are asked for.
 */
#include "knowledgetest/windows/TForm1Layout.h"

#include "common/widgets/PlainLabel.h"
#include "knowledgetest/core/ResultTableModel.h"
#include "knowledgetest/core/TestRun.h"

#include <QApplication>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QScrollArea>
#include <QStyle>
#include <QTableView>
#include <QTextLayout>
#include <QVBoxLayout>
#include <algorithm>

using namespace Qt::StringLiterals;

namespace knowledgetest {
namespace {

// Layout of the window, in pixels.
constexpr int kWidth = 920;
constexpr int kAreaHeight = 560; // the question area Panel1
constexpr int kStripHeight = 64; // the strip beneath it
constexpr int kMargin = 16;
constexpr int kTextTop = 44;
constexpr int kTextHeight = 120;
// 44 + 120 + 16: the text panel's top, its height and one margin. placeControls keeps that
// 16-pixel gap when the text panel shrinks.
constexpr int kOptionsTop = 180;
// The least height of an option. Five of them with four gaps take 5 * 40 + 4 * 8 = 232 pixels of
// the 364 that the design leaves below the question, so 132 remain for options that wrap.
constexpr int kOptionHeight = 40;
constexpr int kOptionGap = 8;
constexpr int kOptionPoints = 13; // the options' type, Times New Roman
constexpr int kSmallestOptionPoints = 8;
// Leaves 920 - 16 - 470 - 16 - 16 = 402 pixels for the page beside the options.
constexpr int kOptionsWidth = 470;
// On a sheet smaller than the design the question text gives up height first, down to this.
constexpr int kSmallestTextHeight = 64;
constexpr int kTextPoints = 14; // the question text's type, Times New Roman
constexpr int kSmallestTextPoints = 9;
// The smallest sheet the window lays out; below it (a screen smaller than 1024x768 at 150 %) the
// sheet scrolls.
constexpr int kSmallestWidth = 600;
// With the strip taken off, the question area is then 420 - 64 = 356 pixels high.
constexpr int kSmallestHeight = 420;
// Room a window manager takes around the window: a title bar and borders.
constexpr int kFrameWidth = 16;
constexpr int kFrameHeight = 48;

const QColor kGreen(0, 128, 0);
const QColor kMaroon(128, 0, 0);

// Returns the widget with its own type, so that creating, naming and storing it fit in one
// expression. The pointer is used at once and must not be null; ownership stays with the parent
// given to the constructor.
template <class W>
W* Named(W* widget, const QString& name) {
    widget->setObjectName(name);
    return widget;
}

QLabel* TextLabel(QWidget* parent, const QString& name, const QString& text = {}) {
    return common::MakePlainLabel(parent, name, text);
}

QFrame* PanelFrame(QWidget* parent, const QString& name) {
    auto* panel = Named(new QFrame(parent), name);
    panel->setFrameShape(QFrame::StyledPanel);
    panel->setFrameShadow(QFrame::Sunken);
    return panel;
}

// The top of the question screen and of the review: "Вопрос №" with the ordinal beside it, and
// below them the panel with the question's word-wrapped text.
struct QuestionArea {
    QLabel* caption;
    QLabel* ordinal;
    QFrame* panel;
    // A child of the panel, so its position counts from the panel's corner and whatever slides
    // past the panel's edge is clipped.
    QLabel* text;
};

// Serves both the question screen and the review, so a change here shows in both. The sizes are
// the design's: placeControls later resizes the panel and the text, but leaves the caption and the
// ordinal where they are set here.
QuestionArea BuildQuestionArea(QWidget* parent, const QFont& captionFont, const QColor& textBack,
                               const QString& captionName, const QString& ordinalName,
                               const QString& panelName, const QString& textName) {
    QuestionArea area{};
    area.caption = TextLabel(parent, captionName, u"Вопрос №"_s);
    area.caption->setFont(captionFont);
    area.caption->setGeometry(kMargin, 12, 90, 24);
    area.ordinal = TextLabel(parent, ordinalName);
    area.ordinal->setFont(captionFont);
    area.ordinal->setGeometry(kMargin + 90, 12, 60, 24);

    area.panel = PanelFrame(parent, panelName);
    area.panel->setGeometry(kMargin, kTextTop, kWidth - 2 * kMargin, kTextHeight);
    Fill(area.panel, QPalette::Window, textBack);
    area.text = TextLabel(area.panel, textName);
    area.text->setWordWrap(true);
    area.text->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    area.text->setMargin(8);
    area.text->setFont(QFont(u"Times New Roman"_s, 14));
    area.text->setGeometry(0, 0, area.panel->width(), area.panel->height());
    return area;
}

// A read-only field that starts at a padded zero. Without focus it is passed over by Tab and takes
// no keys from the options and buttons.
QLineEdit* CounterField(QWidget* parent, const QString& name, const QColor& colour,
                        const QString& accessibleName) {
    auto* edit = Named(new QLineEdit(PaddedCount(0), parent), name);
    edit->setReadOnly(true);
    edit->setFocusPolicy(Qt::NoFocus);
    edit->setAccessibleName(accessibleName);
    Fill(edit, QPalette::Base, colour);
    return edit;
}

// Builds a coloured panel with one centred white label per line of text. The labels set their own
// text colour because the result panel around them passes down the tooltip's.
QFrame* VerdictPanel(QWidget* parent, const QString& name, const QColor& colour, bool bold,
                     const QStringList& lines) {
    auto* panel = Named(new QFrame(parent), name);
    panel->setFrameShape(QFrame::Panel);
    panel->setFrameShadow(QFrame::Raised);
    Fill(panel, QPalette::Window, colour);
    auto* layout = new QVBoxLayout(panel);
    layout->setSpacing(2);
    for (const QString& line : lines) {
        auto* label = new QLabel(line, panel);
        label->setTextFormat(Qt::PlainText);
        label->setAlignment(Qt::AlignCenter);
        QPalette palette = label->palette();
        palette.setColor(QPalette::WindowText, Qt::white);
        label->setPalette(palette);
        QFont font = label->font();
        font.setPointSize(12);
        font.setBold(bold);
        label->setFont(font);
        layout->addWidget(label);
    }
    // An explicit hide outlasts the showing of the parent, so opening the result panel does not
    // bring up a verdict by itself.
    panel->hide();
    return panel;
}

// The caption of an option's button: the text broken at word boundaries into lines that fit the
// button's width beside its mark, each "&" doubled, since a button takes "&" for a shortcut mark
// and the option's text is shown as it stands.
QString OptionCaption(const QRadioButton& button, const QString& text, int buttonWidth) {
    const QStyle* style = button.style();
    // What is left for text once the round mark, the style's spacing and 8 spare pixels are taken
    // off the button's width.
    const int textWidth = buttonWidth - style->pixelMetric(QStyle::PM_ExclusiveIndicatorWidth) -
                          style->pixelMetric(QStyle::PM_RadioButtonLabelSpacing) - 8;
    // Measures with the button's current font, so the caller has to set the font before asking for
    // a caption.
    QTextLayout layout(text, button.font());
    QTextOption wrap;
    // Breaks between words where possible; a single word wider than the line is broken inside
    // instead of running out of the button.
    wrap.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout.setTextOption(wrap);
    QStringList lines;
    layout.beginLayout();
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        // The width decides how much text the line takes, so it has to be set before textStart and
        // textLength are read.
        line.setLineWidth(textWidth);
        QString part = text.mid(line.textStart(), line.textLength());
        // The blank at which a line was broken still belongs to that line; it is dropped so that
        // no line ends in white space.
        while (!part.isEmpty() && part.back().isSpace()) {
            part.chop(1);
        }
        // Doubling comes after the breaking: the line positions refer to the original text, and
        // the width is measured as displayed. "A & B" becomes "A && B" and shows as "A & B".
        lines << part.replace(u'&', u"&&"_s);
    }
    layout.endLayout();
    return lines.join(u'\n');
}

} // namespace

// A control that is hidden is also disabled: no key, no Tab, no accessibility action reaches it
// until it shows again.
void SetShown(QWidget* widget, bool shown) {
    // Qt passes both states down to child widgets, so hiding a panel this way takes the buttons
    // inside it out of reach as well.
    widget->setVisible(shown);
    widget->setEnabled(shown);
}

// Changes one role in a copy of the widget's palette, so colours set earlier for other roles
// survive. A plain frame paints no background of its own; autoFillBackground makes the Window
// colour visible and hides what lies beneath the panel.
void Fill(QWidget* widget, QPalette::ColorRole role, const QColor& colour) {
    QPalette palette = widget->palette();
    palette.setColor(role, colour);
    widget->setPalette(palette);
    widget->setAutoFillBackground(true);
}

// Order matters throughout: the builders must have created the controls before placeControls
// touches them. Among siblings the later one lies on top, so the result panel covers the question,
// and the review and statistics panels, built after it, cover the result panel.
void TForm1Layout::setupControls(QWidget& form, const common::PageControlFactory& pageFactory,
                                 ResultTableModel* statistics) {
    // The window's controls lie on a sheet of the design size, or of the room the screen has
    // (a 1024x768 screen at 125 % or 150 %): then placeControls() lays them out smaller, so that
    // the options, "Ответ", the verdict and the counters are in view without scrolling. Only a
    // screen too small even for the smallest sheet scrolls it.
    auto* scroll = new QScrollArea(&form);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setFocusPolicy(Qt::NoFocus);
    sheet_ = new QWidget(scroll);
    buildQuestionScreen(form, pageFactory);
    buildResultPanel(form);
    buildReviewPanel(form, pageFactory);
    buildStatisticsPanel(form, statistics);
    const QScreen* screen = form.screen();
    // Without a screen to ask, the room is taken as large enough for the full design size.
    const QRect room = screen != nullptr ? screen->availableGeometry() : QRect(0, 0, 4096, 4096);
    // The design size is the upper limit: a large screen still gets a 920x624 window. On a screen
    // with 816x608 pixels available the window becomes 800x560.
    const QSize window(std::min(kWidth, room.width() - kFrameWidth),
                       std::min(kAreaHeight + kStripHeight, room.height() - kFrameHeight));
    // The sheet never goes below 600x420, even if the window does; the scroll area then shows
    // scroll bars for the difference.
    const QSize sheet(std::max(window.width(), kSmallestWidth),
                      std::max(window.height(), kSmallestHeight));
    sheet_->setFixedSize(sheet);
    placeControls(sheet);
    scroll->setWidget(sheet_);
    auto* fill = new QVBoxLayout(&form);
    fill->setContentsMargins(0, 0, 0, 0);
    fill->addWidget(scroll);
    // The user cannot resize the window, so the layout worked out for this sheet keeps holding.
    form.setFixedSize(window);
}

// Overrides the builders' design positions. Where a control is moved with its own x(), the
// builder's x and size still count and just the height in the window is decided here; a change of
// such a control's vertical place in the builder alone has no effect.
void TForm1Layout::placeControls(QSize sheet) {
    width_ = sheet.width();
    areaHeight_ = sheet.height() - kStripHeight;
    // The text panel gives up half of the height the area has lost, and the options below bear the
    // rest. For a sheet of 800x560 the area is 496, 64 less than the design, so the text gets 120
    // - 32 = 88 pixels; it stops shrinking at 64.
    const int textHeight =
        std::clamp(kTextHeight - (kAreaHeight - areaHeight_) / 2, kSmallestTextHeight, kTextHeight);
    // Moves the options up by what the text panel lost: 180 - 120 + 88 = 148 in the 800x560
    // example.
    optionsTop_ = kOptionsTop - kTextHeight + textHeight;
    // Beside a page the options take the design's share of the width; the page the rest.
    optionsWidth_ = kOptionsWidth * (width_ - 3 * kMargin) / (kWidth - 3 * kMargin);
    // In the 800x560 example the options get 470 * 752 / 872 = 405 pixels in whole numbers, so the
    // page starts at 16 + 405 + 16 = 437 and is 347 wide. Multiplying before dividing keeps the
    // integer division from cutting the share to zero.
    const int pageLeft = kMargin + optionsWidth_ + kMargin;
    // The page starts 4 pixels above the options, and its bottom edge lies one margin above the
    // end of the area.
    const QRect page(pageLeft, optionsTop_ - 4, width_ - pageLeft - kMargin,
                     areaHeight_ - optionsTop_ - kMargin + 4);
    // A page made for the design's panel is zoomed to show whole in a smaller one.
    const qreal zoom =
        std::min(1.0, std::min(qreal(page.width()) / (kWidth - pageLeft - kMargin),
                               qreal(page.height()) / (kAreaHeight - kOptionsTop - kMargin + 4)));

    for (QFrame* area : {panel1_, panel4_, panel10_}) {
        area->setGeometry(0, 0, width_, areaHeight_);
    }
    for (QFrame* text : {panel2_, panel5_}) {
        text->setGeometry(kMargin, kTextTop, width_ - 2 * kMargin, textHeight);
    }
    // Keeps the label's present x, which is its place in the slide, and fits just its size to the
    // panel.
    label2_->setGeometry(label2_->x(), 0, panel2_->width(), panel2_->height());
    label22_->setGeometry(0, 0, panel5_->width(), panel5_->height());
    for (QFrame* pagePanel : {panel12_, panel11_}) {
        pagePanel->setGeometry(page);
    }
    webBrowser2_->setZoom(zoom);
    webBrowser1_->setZoom(zoom);

    const int stripTop = areaHeight_ + 12;
    for (QWidget* w : std::initializer_list<QWidget*>{bitBtn1_, label1_, edit1_, edit3_, edit2_}) {
        // Lines the strip up on the 38-pixel button: the 30-pixel fields sit 4 lower, which
        // centres them on it, and the label 8 lower.
        w->move(w->x(), stripTop + (w == bitBtn1_ ? 0 : w == label1_ ? 8 : 4));
    }

    // The panel keeps its 600x430 while that leaves a margin on each side; on the smallest sheet
    // it becomes 568x324. It is centred in either case.
    const int resultWidth = std::min(600, width_ - 2 * kMargin);
    const int resultHeight = std::min(430, areaHeight_ - 2 * kMargin);
    panel6_->setGeometry((width_ - resultWidth) / 2, (areaHeight_ - resultHeight) / 2, resultWidth,
                         resultHeight);

    const int buttonsTop = areaHeight_ - kMargin - 38;
    label23_->move(kMargin, optionsTop_ - 6);
    // The answer panel keeps its 160 pixels where it can and otherwise ends one margin above the
    // buttons. On the smallest sheet the buttons start at 302 and the options at 124, which leaves
    // 302 - 16 - 124 - 22 = 140.
    panel9_->setGeometry(kMargin, optionsTop_ + 22, optionsWidth_,
                         std::min(160, buttonsTop - kMargin - optionsTop_ - 22));
    label24_->setGeometry(0, 0, panel9_->width(), panel9_->height());
    for (QPushButton* b : {bitBtn5_, bitBtn6_, bitBtn7_}) {
        b->move(b->x(), buttonsTop);
    }
    // Three margins and the 38-pixel button come off the height: one margin above the grid, one
    // between grid and button, one below the button.
    dBGrid1_->setGeometry(kMargin, kMargin, width_ - 2 * kMargin, areaHeight_ - 3 * kMargin - 38);
    bitBtn8_->move(width_ - kMargin - 130, buttonsTop);
}

// The label must already have its final size, since the fit is measured against it.
void TForm1Layout::setQuestionText(QLabel* label, const QString& text) {
    // A text too long for its panel is set in smaller type until it fits.
    QFont font = label->font();
    // Starts from 14 points for each text, so a long question does not leave small type behind for
    // the next one. The first size that fits is kept; if none does, the text stays at 9 points.
    for (int points = kTextPoints; points >= kSmallestTextPoints; --points) {
        font.setPointSize(points);
        label->setFont(font);
        label->setText(text);
        if (label->heightForWidth(label->width()) <= label->height()) {
            break;
        }
    }
}

void TForm1Layout::layOutOptions(const std::array<QString, 5>& options, bool besidePage) {
    // Beside a page the options keep to the left; without one they may use the whole width. A
    // long option is broken into lines and its button made taller, so that all of it can be read;
    // when the five together are taller than the room below the question, their type gets
    // smaller until they fit.
    const int optionsWidth = besidePage ? optionsWidth_ : width_ - 2 * kMargin;
    const int room = areaHeight_ - kMargin - optionsTop_;
    std::array<int, 5> heights{};
    QFont optionFont(u"Times New Roman"_s);
    for (int points = kOptionPoints; points >= kSmallestOptionPoints; --points) {
        optionFont.setPointSize(points);
        // Starts one gap below zero because each option adds a gap after itself and the last one
        // needs none: five options of 40 pixels give -8 + 5 * 48 = 232.
        int total = -kOptionGap;
        for (int k = 0; k < 5; ++k) {
            QRadioButton* option = radioButtons_[k];
            // Font, then caption, then size hint: the caption is broken by the font's measures,
            // and the hint's height follows from the number of lines in the caption.
            option->setFont(optionFont);
            option->setText(OptionCaption(*option, options[k], optionsWidth));
            // A short option keeps the 40-pixel minimum, so smaller type saves height just on
            // options that need more than that.
            heights[k] = std::max(kOptionHeight, option->sizeHint().height());
            total += heights[k] + kOptionGap;
        }
        if (total <= room) {
            break;
        }
    }
    // Uses the heights of the last size tried, which is the one that fitted or else 8 points.
    // Heights of 40, 60 and 40 from a top of 180 put the first three options at 180, 228 and 296.
    int optionTop = optionsTop_;
    for (int k = 0; k < 5; ++k) {
        radioButtons_[k]->setGeometry(kMargin, optionTop, optionsWidth, heights[k]);
        optionTop += heights[k] + kOptionGap;
    }
}

void TForm1Layout::buildQuestionScreen(QWidget& form,
                                       const common::PageControlFactory& pageFactory) {
    panel1_ = Named(new QFrame(sheet_), u"Panel1"_s);
    panel1_->setGeometry(0, 0, kWidth, kAreaHeight);

    QFont bigger = form.font();
    bigger.setPointSize(11);

    const QuestionArea question =
        BuildQuestionArea(panel1_, bigger, form.palette().color(QPalette::Base), u"Label3"_s,
                          u"Label4"_s, u"Panel2"_s, u"Label2"_s);
    label3_ = question.caption;
    label4_ = question.ordinal;
    panel2_ = question.panel;
    label2_ = question.text;

    QFont optionFont(u"Times New Roman"_s, kOptionPoints);
    for (int k = 0; k < 5; ++k) {
        // Radio buttons with the same parent exclude one another, so having panel1_ as common
        // parent is what limits the student to one choice.
        auto* option = Named(new QRadioButton(panel1_), u"RadioButton"_s + QString::number(k + 1));
        option->setFont(optionFont);
        option->setGeometry(kMargin, kOptionsTop + k * (kOptionHeight + kOptionGap), kOptionsWidth,
                            kOptionHeight);
        // The caption arrives later with the question, while this fixed number tells a screen
        // reader which option it is on.
        option->setAccessibleDescription(u"Ответ "_s + QString::number(k + 1));
        SetShown(option, false);
        radioButtons_[k] = option;
    }

    panel12_ = PanelFrame(panel1_, u"Panel12"_s);
    const int pageLeft = kMargin + kOptionsWidth + kMargin;
    panel12_->setGeometry(pageLeft, kOptionsTop - 4, kWidth - pageLeft - kMargin,
                          kAreaHeight - kOptionsTop - kMargin + 4);
    // The factory gets the panel as parent and has to return a widget, as it is named straight
    // away. The review calls it again for a page control of its own.
    webBrowser2_ = Named(pageFactory(panel12_), u"WebBrowser2"_s);
    // The layout stretches the page with its panel, which is why placeControls sets the panel's
    // geometry and not the page's.
    auto* pageLayout = new QVBoxLayout(panel12_);
    pageLayout->setContentsMargins(1, 1, 1, 1);
    pageLayout->addWidget(webBrowser2_);
    SetShown(panel12_, false);

    const int stripTop = kAreaHeight + 12;
    bitBtn1_ = Named(new QPushButton(u"Ответ"_s, sheet_), u"BitBtn1"_s);
    bitBtn1_->setIcon(form.style()->standardIcon(QStyle::SP_DialogApplyButton));
    bitBtn1_->setGeometry(kMargin, stripTop, 130, 38);
    // Starts out disabled, so nothing can be answered before a question is up.
    bitBtn1_->setEnabled(false);
    // The caption stays as it is, so the tooltip names the keys that answer from anywhere.
    bitBtn1_->setToolTip(u"Ответ (Ctrl+Enter)"_s);

    label1_ = TextLabel(sheet_, u"Label1"_s, u"Результат:"_s);
    label1_->setFont(bigger);
    label1_->setGeometry(kMargin + 160, stripTop + 8, 90, 24);
    edit1_ = Named(new QLineEdit(sheet_), u"Edit1"_s);
    edit1_->setReadOnly(true);
    edit1_->setFocusPolicy(Qt::NoFocus);
    edit1_->setAccessibleName(u"Результат"_s);
    edit1_->setFont(bigger);
    edit1_->setGeometry(kMargin + 255, stripTop + 4, 180, 30);
    Fill(edit1_, QPalette::Base, kOlive);

    edit3_ = CounterField(sheet_, u"Edit3"_s, kLime, u"Правильных ответов"_s);
    edit3_->setFont(bigger);
    edit3_->setGeometry(kMargin + 470, stripTop + 4, 64, 30);
    edit2_ = CounterField(sheet_, u"Edit2"_s, kRed, u"Неправильных ответов"_s);
    edit2_->setFont(bigger);
    edit2_->setGeometry(kMargin + 545, stripTop + 4, 64, 30);

    // Shown only while the recorder takes long over a request, beside the busy cursor: on the
    // question number's line, which a narrow screen never scrolls away.
    waitLine_ = TextLabel(sheet_, u"WaitLine"_s, u"Ожидание ответа регистратора теста…"_s);
    waitLine_->setFont(bigger);
    // Starts at 186, to the right of the ordinal, which ends at 16 + 90 + 60 = 166. As a child of
    // the sheet created after panel1_, the line also lies above the panels inside it.
    waitLine_->setGeometry(kMargin + 170, 12, 520, 24);
    waitLine_->hide();
}

void TForm1Layout::buildResultPanel(QWidget& form) {
    panel6_ = Named(new QFrame(panel1_), u"Panel6"_s);
    panel6_->setFrameShape(QFrame::Panel);
    panel6_->setFrameShadow(QFrame::Raised);
    panel6_->setLineWidth(2);
    Fill(panel6_, QPalette::Window, QApplication::palette().color(QPalette::ToolTipBase));
    // Read back after Fill, so the background just set is kept. Text and background both come from
    // the tooltip colours, a pair that stays readable under a dark or light theme, and the labels
    // inside inherit the text colour.
    QPalette tipText = panel6_->palette();
    tipText.setColor(QPalette::WindowText, QApplication::palette().color(QPalette::ToolTipText));
    panel6_->setPalette(tipText);
    const int width = 600, height = 430;
    panel6_->setGeometry((kWidth - width) / 2, (kAreaHeight - height) / 2, width, height);

    QFont labelFont = form.font();
    labelFont.setPointSize(11);
    QFont valueFont = labelFont;
    valueFont.setBold(true);

    auto* grid = new QGridLayout(panel6_);
    grid->setContentsMargins(24, 18, 24, 18);
    grid->setHorizontalSpacing(12);
    grid->setVerticalSpacing(8);
    label5_ = TextLabel(panel6_, u"Label5"_s);
    QFont nameFont = valueFont;
    nameFont.setPointSize(13);
    label5_->setFont(nameFont);
    label5_->setAlignment(Qt::AlignCenter);
    label5_->setWordWrap(true); // a long name takes two lines rather than being cut
    grid->addWidget(label5_, 0, 0, 1, 2);

    int row = 1;
    // Adds one caption and value pair to the grid and moves row on, so the order of the calls is
    // the order on screen. It returns the value label alone, as the caption never changes.
    const auto line = [&](const QString& captionName, const QString& caption,
                          const QString& valueName) {
        auto* captionLabel = TextLabel(panel6_, captionName, caption);
        captionLabel->setFont(labelFont);
        auto* value = TextLabel(panel6_, valueName);
        value->setFont(valueFont);
        value->setWordWrap(true);
        grid->addWidget(captionLabel, row, 0, Qt::AlignRight);
        grid->addWidget(value, row, 1, Qt::AlignLeft);
        ++row;
        return value;
    };
    label7_ = line(u"Label6"_s, u"Группа"_s, u"Label7"_s);
    label9_ = line(u"Label8"_s, u"Последние две цифры номера зачетной книжки:"_s, u"Label9"_s);
    label17_ = line(u"Label16"_s, u"Правильных ответов:"_s, u"Label17"_s);
    label19_ = line(u"Label18"_s, u"Неправильных ответов:"_s, u"Label19"_s);
    label21_ = line(u"Label20"_s, u"Оценка:"_s, u"Label21"_s);

    panel7_ = VerdictPanel(panel6_, u"Panel7"_s, kGreen, false,
                           {u"Тест успешно пройден."_s, u"Можете приступить к выполнению"_s,
                            u"лабораторной работы."_s});
    panel8_ =
        VerdictPanel(panel6_, u"Panel8"_s, kMaroon, true,
                     {u"Тест не пройден."_s, u"Выполнение лабораторной работы"_s, u"невозможно"_s});
    // Both verdicts share one cell across both columns. A hidden widget takes no room in the
    // layout, so whichever is shown fills the place; showing both would lay them over each other.
    grid->addWidget(panel7_, row, 0, 1, 2);
    grid->addWidget(panel8_, row, 0, 1, 2);
    ++row;

    auto* buttons = new QHBoxLayout;
    bitBtn2_ = Named(new QPushButton(u"Правильные ответы"_s, panel6_), u"BitBtn2"_s);
    bitBtn2_->setIcon(form.style()->standardIcon(QStyle::SP_FileDialogContentsView));
    bitBtn3_ = Named(new QPushButton(u"Выход"_s, panel6_), u"BitBtn3"_s);
    bitBtn3_->setIcon(form.style()->standardIcon(QStyle::SP_DialogCloseButton));
    bitBtn4_ = Named(new QPushButton(u"Статистика"_s, panel6_), u"BitBtn4"_s);
    bitBtn4_->setIcon(form.style()->standardIcon(QStyle::SP_FileDialogDetailedView));
    for (QPushButton* b : {bitBtn2_, bitBtn4_, bitBtn3_}) {
        b->setMinimumHeight(34);
        buttons->addWidget(b);
    }
    grid->addLayout(buttons, row, 0, 1, 2);
    // Tab takes the buttons as they stand: "Правильные ответы", "Статистика", "Выход".
    QWidget::setTabOrder(bitBtn2_, bitBtn4_);
    QWidget::setTabOrder(bitBtn4_, bitBtn3_);
    SetShown(panel6_, false);
}

void TForm1Layout::buildReviewPanel(QWidget& form, const common::PageControlFactory& pageFactory) {
    panel4_ = Named(new QFrame(panel1_), u"Panel4"_s);
    panel4_->setGeometry(0, 0, kWidth, kAreaHeight);
    // The opaque background matters here, because the question screen lies directly beneath this
    // panel.
    Fill(panel4_, QPalette::Window, form.palette().color(QPalette::Window));

    QFont bigger = form.font();
    bigger.setPointSize(11);
    // The caption label is not stored: its text is fixed, and the parent panel owns it.
    const QuestionArea review =
        BuildQuestionArea(panel4_, bigger, form.palette().color(QPalette::Base), u"Label25"_s,
                          u"Label26"_s, u"Panel5"_s, u"Label22"_s);
    label26_ = review.ordinal;
    panel5_ = review.panel;
    label22_ = review.text;

    label23_ = TextLabel(panel4_, u"Label23"_s, u"Правильный ответ:"_s);
    label23_->setFont(bigger);
    label23_->setGeometry(kMargin, kOptionsTop - 6, 200, 24);
    panel9_ = PanelFrame(panel4_, u"Panel9"_s);
    panel9_->setGeometry(kMargin, kOptionsTop + 22, kOptionsWidth, 160);
    Fill(panel9_, QPalette::Window, form.palette().color(QPalette::Base));
    label24_ = TextLabel(panel9_, u"Label24"_s);
    label24_->setWordWrap(true);
    label24_->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    label24_->setMargin(8);
    label24_->setFont(QFont(u"Times New Roman"_s, 13));
    label24_->setGeometry(0, 0, panel9_->width(), panel9_->height());

    panel11_ = PanelFrame(panel4_, u"Panel11"_s);
    const int pageLeft = kMargin + kOptionsWidth + kMargin;
    panel11_->setGeometry(pageLeft, kOptionsTop - 4, kWidth - pageLeft - kMargin,
                          kAreaHeight - kOptionsTop - kMargin + 4);
    webBrowser1_ = Named(pageFactory(panel11_), u"WebBrowser1"_s);
    auto* pageLayout = new QVBoxLayout(panel11_);
    pageLayout->setContentsMargins(1, 1, 1, 1);
    pageLayout->addWidget(webBrowser1_);
    SetShown(panel11_, false);

    const int buttonsTop = kAreaHeight - kMargin - 38;
    bitBtn5_ = Named(new QPushButton(u"<"_s, panel4_), u"BitBtn5"_s);
    bitBtn5_->setGeometry(kMargin, buttonsTop, 70, 38);
    bitBtn5_->setAccessibleName(u"Предыдущий вопрос"_s);
    bitBtn6_ = Named(new QPushButton(u">"_s, panel4_), u"BitBtn6"_s);
    bitBtn6_->setGeometry(kMargin + 80, buttonsTop, 70, 38);
    bitBtn6_->setAccessibleName(u"Следующий вопрос"_s);
    bitBtn7_ = Named(new QPushButton(u"Выход"_s, panel4_), u"BitBtn7"_s);
    bitBtn7_->setIcon(form.style()->standardIcon(QStyle::SP_DialogCloseButton));
    bitBtn7_->setGeometry(kMargin + 170, buttonsTop, 120, 38);
    SetShown(panel4_, false);
}

// The view does not take ownership of the model, so the caller has to keep it alive as long as the
// grid uses it.
void TForm1Layout::buildStatisticsPanel(QWidget& form, ResultTableModel* statistics) {
    panel10_ = Named(new QFrame(panel1_), u"Panel10"_s);
    panel10_->setGeometry(0, 0, kWidth, kAreaHeight);
    Fill(panel10_, QPalette::Window, form.palette().color(QPalette::Window));

    dBGrid1_ = Named(new QTableView(panel10_), u"DBGrid1"_s);
    dBGrid1_->setAccessibleName(u"Статистика"_s);
    dBGrid1_->setModel(statistics);
    dBGrid1_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    dBGrid1_->setSelectionBehavior(QAbstractItemView::SelectRows);
    dBGrid1_->setSelectionMode(QAbstractItemView::SingleSelection);
    dBGrid1_->setAlternatingRowColors(true);
    dBGrid1_->verticalHeader()->hide();
    dBGrid1_->verticalHeader()->setDefaultSectionSize(24);
    dBGrid1_->horizontalHeader()->setDefaultAlignment(Qt::AlignCenter);
    dBGrid1_->horizontalHeader()->setStretchLastSection(true);
    dBGrid1_->setGeometry(kMargin, kMargin, kWidth - 2 * kMargin, kAreaHeight - 3 * kMargin - 38);
    // The widths add up to 866 of the grid's 888 pixels at the design size, and the stretched last
    // column takes up what is left. They are set after setModel because the header has no columns
    // to size before that.
    const std::array<int, 10> widths{92, 78, 130, 100, 130, 80, 62, 62, 72, 60};
    for (int c = 0; c < static_cast<int>(widths.size()); ++c) {
        dBGrid1_->setColumnWidth(c, widths[c]);
    }

    bitBtn8_ = Named(new QPushButton(u"Закрыть"_s, panel10_), u"BitBtn8"_s);
    bitBtn8_->setIcon(form.style()->standardIcon(QStyle::SP_DialogCloseButton));
    // Right-aligned with the grid; the 130 here is repeated in placeControls, and the two must
    // change together.
    bitBtn8_->setGeometry(kWidth - kMargin - 130, kAreaHeight - kMargin - 38, 130, 38);
    SetShown(panel10_, false);
}

} // namespace knowledgetest
