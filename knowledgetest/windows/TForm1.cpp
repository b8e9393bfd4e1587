#include "knowledgetest/windows/TForm1.h"

#include "common/core/AppError.h"
#include "common/core/ConfigFile.h"
#include "common/widgets/ErrorBox.h"
#include "common/widgets/PlainLabel.h"
#include "common/widgets/WindowPlacement.h"
#include "knowledgetest/core/LocalRecorder.h"

#include <QApplication>
#include <QDateTime>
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
#include <QTimer>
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
constexpr int kOptionsTop = 180;
constexpr int kOptionHeight = 40;
constexpr int kOptionGap = 8;
constexpr int kOptionPoints = 13; // the options' type, Times New Roman
constexpr int kSmallestOptionPoints = 8;
constexpr int kOptionsWidth = 470;
// Room a window manager takes around the window: a title bar and borders.
constexpr int kFrameWidth = 16;
constexpr int kFrameHeight = 48;

const QColor kOlive(128, 128, 0);
const QColor kLime(0, 255, 0);
const QColor kRed(255, 0, 0);
const QColor kGreen(0, 128, 0);
const QColor kMaroon(128, 0, 0);

const QString kNoQuestions = u"В тесте нет вопросов."_s;

// A control that is hidden is also disabled: no key, no Tab, no accessibility action reaches it
// until it shows again.
void SetShown(QWidget* widget, bool shown) {
    widget->setVisible(shown);
    widget->setEnabled(shown);
}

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

void Fill(QWidget* widget, QPalette::ColorRole role, const QColor& colour) {
    QPalette palette = widget->palette();
    palette.setColor(role, colour);
    widget->setPalette(palette);
    widget->setAutoFillBackground(true);
}

// The top of the question screen and of the review: "Вопрос №" with the ordinal beside it, and
// below them the panel with the question's word-wrapped text.
struct QuestionArea {
    QLabel* caption;
    QLabel* ordinal;
    QFrame* panel;
    QLabel* text;
};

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

QLineEdit* CounterField(QWidget* parent, const QString& name, const QColor& colour,
                        const QString& accessibleName) {
    auto* edit = Named(new QLineEdit(PaddedCount(0), parent), name);
    edit->setReadOnly(true);
    edit->setFocusPolicy(Qt::NoFocus);
    edit->setAccessibleName(accessibleName);
    Fill(edit, QPalette::Base, colour);
    return edit;
}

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
    panel->hide();
    return panel;
}

// The caption of an option's button: the text broken at word boundaries into lines that fit the
// button's width beside its mark, each "&" doubled, since a button takes "&" for a shortcut mark
// and the option's text is shown as it stands.
QString OptionCaption(const QRadioButton& button, const QString& text, int buttonWidth) {
    const QStyle* style = button.style();
    const int textWidth = buttonWidth - style->pixelMetric(QStyle::PM_ExclusiveIndicatorWidth) -
                          style->pixelMetric(QStyle::PM_RadioButtonLabelSpacing) - 8;
    QTextLayout layout(text, button.font());
    QTextOption wrap;
    wrap.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout.setTextOption(wrap);
    QStringList lines;
    layout.beginLayout();
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        line.setLineWidth(textWidth);
        QString part = text.mid(line.textStart(), line.textLength());
        while (!part.isEmpty() && part.back().isSpace()) {
            part.chop(1);
        }
        lines << part.replace(u'&', u"&&"_s);
    }
    layout.endLayout();
    return lines.join(u'\n');
}

} // namespace

std::unique_ptr<TestRecorder> TForm1::InProcessRecorder(TestFiles& files, qint32 nErrors) {
    return std::make_unique<LocalRecorder>(files, nErrors);
}

TForm1::TForm1(QString ownFolder, common::PageControlFactory pageFactory, QWidget* parent,
               RecorderFactory recorderFactory)
    : QWidget(parent), ownFolder_(std::move(ownFolder)), pageFactory_(std::move(pageFactory)),
      recorderFactory_(std::move(recorderFactory)) {
    setObjectName(u"Form1"_s);
    setWindowTitle(u"Тест"_s);
    // The window's controls lie on a sheet of the design size. On a screen too small for it (a
    // 1024x768 screen at 125 %) the window takes the room there is and the sheet scrolls, so
    // nothing is ever cut off.
    auto* scroll = new QScrollArea(this);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setFocusPolicy(Qt::NoFocus);
    sheet_ = new QWidget(scroll);
    sheet_->setFixedSize(kWidth, kAreaHeight + kStripHeight);
    buildQuestionScreen();
    buildResultPanel();
    buildReviewPanel();
    buildStatisticsPanel();
    scroll->setWidget(sheet_);
    auto* fill = new QVBoxLayout(this);
    fill->setContentsMargins(0, 0, 0, 0);
    fill->addWidget(scroll);
    const QScreen* screen = this->screen();
    const QRect room = screen != nullptr ? screen->availableGeometry() : QRect(0, 0, 4096, 4096);
    setFixedSize(std::min(kWidth, room.width() - kFrameWidth),
                 std::min(kAreaHeight + kStripHeight, room.height() - kFrameHeight));
}

TForm1::~TForm1() = default;

void TForm1::buildQuestionScreen() {
    Panel1 = Named(new QFrame(sheet_), u"Panel1"_s);
    Panel1->setGeometry(0, 0, kWidth, kAreaHeight);

    QFont bigger = font();
    bigger.setPointSize(11);

    const QuestionArea question =
        BuildQuestionArea(Panel1, bigger, palette().color(QPalette::Base), u"Label3"_s, u"Label4"_s,
                          u"Panel2"_s, u"Label2"_s);
    Label3 = question.caption;
    Label4 = question.ordinal;
    Panel2 = question.panel;
    Label2 = question.text;

    QFont optionFont(u"Times New Roman"_s, kOptionPoints);
    for (int k = 0; k < 5; ++k) {
        auto* option = Named(new QRadioButton(Panel1), u"RadioButton"_s + QString::number(k + 1));
        option->setFont(optionFont);
        option->setGeometry(kMargin, kOptionsTop + k * (kOptionHeight + kOptionGap), kOptionsWidth,
                            kOptionHeight);
        option->setAccessibleDescription(u"Ответ "_s + QString::number(k + 1));
        SetShown(option, false);
        // The chosen option follows the checked mark, however it was set: a click, Space, the
        // arrow keys, a screen reader's Toggle or the program.
        connect(option, &QRadioButton::toggled, this, [this, k](bool checked) {
            if (checked) {
                RadioButtonClick(k + 1);
            }
        });
        RadioButtons[k] = option;
    }

    Panel12 = PanelFrame(Panel1, u"Panel12"_s);
    const int pageLeft = kMargin + kOptionsWidth + kMargin;
    Panel12->setGeometry(pageLeft, kOptionsTop - 4, kWidth - pageLeft - kMargin,
                         kAreaHeight - kOptionsTop - kMargin + 4);
    WebBrowser2 = Named(pageFactory_(Panel12), u"WebBrowser2"_s);
    auto* pageLayout = new QVBoxLayout(Panel12);
    pageLayout->setContentsMargins(1, 1, 1, 1);
    pageLayout->addWidget(WebBrowser2);
    SetShown(Panel12, false);
    connect(WebBrowser2, &common::PageControl::navigateComplete, this,
            [this] { common::runGuarded([this] { WebBrowser2NavigateComplete2(); }); });

    const int stripTop = kAreaHeight + 12;
    BitBtn1 = Named(new QPushButton(u"Ответ"_s, sheet_), u"BitBtn1"_s);
    BitBtn1->setIcon(style()->standardIcon(QStyle::SP_DialogApplyButton));
    BitBtn1->setGeometry(kMargin, stripTop, 130, 38);
    BitBtn1->setEnabled(false);
    connect(BitBtn1, &QPushButton::clicked, this,
            [this] { common::runGuarded([this] { BitBtn1Click(); }); });

    Label1 = TextLabel(sheet_, u"Label1"_s, u"Результат:"_s);
    Label1->setFont(bigger);
    Label1->setGeometry(kMargin + 160, stripTop + 8, 90, 24);
    Edit1 = Named(new QLineEdit(sheet_), u"Edit1"_s);
    Edit1->setReadOnly(true);
    Edit1->setFocusPolicy(Qt::NoFocus);
    Edit1->setAccessibleName(u"Результат"_s);
    Edit1->setFont(bigger);
    Edit1->setGeometry(kMargin + 255, stripTop + 4, 180, 30);
    Fill(Edit1, QPalette::Base, kOlive);

    Edit3 = CounterField(sheet_, u"Edit3"_s, kLime, u"Правильных ответов"_s);
    Edit3->setFont(bigger);
    Edit3->setGeometry(kMargin + 470, stripTop + 4, 64, 30);
    Edit2 = CounterField(sheet_, u"Edit2"_s, kRed, u"Неправильных ответов"_s);
    Edit2->setFont(bigger);
    Edit2->setGeometry(kMargin + 545, stripTop + 4, 64, 30);

    for (int k = 0; k < 7; ++k) {
        auto* timer = Named(new QTimer(this), u"Timer"_s + QString::number(k + 1));
        timer->setTimerType(Qt::PreciseTimer);
        timer->setInterval(k < 5 ? 50 : 1);
        Timers[k] = timer;
    }
    for (int k = 0; k < 5; ++k) {
        connect(Timers[k], &QTimer::timeout, this,
                [this, k] { common::runGuarded([this, k] { OptionTimerTimer(k + 1); }); });
    }
    connect(Timers[5], &QTimer::timeout, this, &TForm1::Timer6Timer);
    connect(Timers[6], &QTimer::timeout, this, &TForm1::Timer7Timer);
}

void TForm1::buildResultPanel() {
    Panel6 = Named(new QFrame(Panel1), u"Panel6"_s);
    Panel6->setFrameShape(QFrame::Panel);
    Panel6->setFrameShadow(QFrame::Raised);
    Panel6->setLineWidth(2);
    Fill(Panel6, QPalette::Window, QApplication::palette().color(QPalette::ToolTipBase));
    QPalette tipText = Panel6->palette();
    tipText.setColor(QPalette::WindowText, QApplication::palette().color(QPalette::ToolTipText));
    Panel6->setPalette(tipText);
    const int width = 600, height = 430;
    Panel6->setGeometry((kWidth - width) / 2, (kAreaHeight - height) / 2, width, height);

    QFont labelFont = font();
    labelFont.setPointSize(11);
    QFont valueFont = labelFont;
    valueFont.setBold(true);

    auto* grid = new QGridLayout(Panel6);
    grid->setContentsMargins(24, 18, 24, 18);
    grid->setHorizontalSpacing(12);
    grid->setVerticalSpacing(8);
    Label5 = TextLabel(Panel6, u"Label5"_s);
    QFont nameFont = valueFont;
    nameFont.setPointSize(13);
    Label5->setFont(nameFont);
    Label5->setAlignment(Qt::AlignCenter);
    Label5->setWordWrap(true); // a long name takes two lines rather than being cut
    grid->addWidget(Label5, 0, 0, 1, 2);

    int row = 1;
    const auto line = [&](const QString& captionName, const QString& caption,
                          const QString& valueName) {
        auto* captionLabel = TextLabel(Panel6, captionName, caption);
        captionLabel->setFont(labelFont);
        auto* value = TextLabel(Panel6, valueName);
        value->setFont(valueFont);
        value->setWordWrap(true);
        grid->addWidget(captionLabel, row, 0, Qt::AlignRight);
        grid->addWidget(value, row, 1, Qt::AlignLeft);
        ++row;
        return value;
    };
    Label7 = line(u"Label6"_s, u"Группа"_s, u"Label7"_s);
    Label9 = line(u"Label8"_s, u"Последние две цифры номера зачетной книжки:"_s, u"Label9"_s);
    Label17 = line(u"Label16"_s, u"Правильных ответов:"_s, u"Label17"_s);
    Label19 = line(u"Label18"_s, u"Неправильных ответов:"_s, u"Label19"_s);
    Label21 = line(u"Label20"_s, u"Оценка:"_s, u"Label21"_s);

    Panel7 = VerdictPanel(Panel6, u"Panel7"_s, kGreen, false,
                          {u"Тест успешно пройден."_s, u"Можете приступить к выполнению"_s,
                           u"лабораторной работы."_s});
    Panel8 =
        VerdictPanel(Panel6, u"Panel8"_s, kMaroon, true,
                     {u"Тест не пройден."_s, u"Выполнение лабораторной работы"_s, u"невозможно"_s});
    grid->addWidget(Panel7, row, 0, 1, 2);
    grid->addWidget(Panel8, row, 0, 1, 2);
    ++row;

    auto* buttons = new QHBoxLayout;
    BitBtn2 = Named(new QPushButton(u"Правильные ответы"_s, Panel6), u"BitBtn2"_s);
    BitBtn2->setIcon(style()->standardIcon(QStyle::SP_FileDialogContentsView));
    BitBtn3 = Named(new QPushButton(u"Выход"_s, Panel6), u"BitBtn3"_s);
    BitBtn3->setIcon(style()->standardIcon(QStyle::SP_DialogCloseButton));
    BitBtn4 = Named(new QPushButton(u"Статистика"_s, Panel6), u"BitBtn4"_s);
    BitBtn4->setIcon(style()->standardIcon(QStyle::SP_FileDialogDetailedView));
    for (QPushButton* b : {BitBtn2, BitBtn4, BitBtn3}) {
        b->setMinimumHeight(34);
        buttons->addWidget(b);
    }
    grid->addLayout(buttons, row, 0, 1, 2);
    connect(BitBtn2, &QPushButton::clicked, this,
            [this] { common::runGuarded([this] { BitBtn2Click(); }); });
    connect(BitBtn3, &QPushButton::clicked, this,
            [this] { common::runGuarded([this] { BitBtn3Click(); }); });
    connect(BitBtn4, &QPushButton::clicked, this,
            [this] { common::runGuarded([this] { BitBtn4Click(); }); });
    // Tab takes the buttons as they stand: "Правильные ответы", "Статистика", "Выход".
    setTabOrder(BitBtn2, BitBtn4);
    setTabOrder(BitBtn4, BitBtn3);
    SetShown(Panel6, false);
}

void TForm1::buildReviewPanel() {
    Panel4 = Named(new QFrame(Panel1), u"Panel4"_s);
    Panel4->setGeometry(0, 0, kWidth, kAreaHeight);
    Fill(Panel4, QPalette::Window, palette().color(QPalette::Window));

    QFont bigger = font();
    bigger.setPointSize(11);
    const QuestionArea review =
        BuildQuestionArea(Panel4, bigger, palette().color(QPalette::Base), u"Label25"_s,
                          u"Label26"_s, u"Panel5"_s, u"Label22"_s);
    Label26 = review.ordinal;
    Panel5 = review.panel;
    Label22 = review.text;

    auto* rightCaption = TextLabel(Panel4, u"Label23"_s, u"Правильный ответ:"_s);
    rightCaption->setFont(bigger);
    rightCaption->setGeometry(kMargin, kOptionsTop - 6, 200, 24);
    Panel9 = PanelFrame(Panel4, u"Panel9"_s);
    Panel9->setGeometry(kMargin, kOptionsTop + 22, kOptionsWidth, 160);
    Fill(Panel9, QPalette::Window, palette().color(QPalette::Base));
    Label24 = TextLabel(Panel9, u"Label24"_s);
    Label24->setWordWrap(true);
    Label24->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    Label24->setMargin(8);
    Label24->setFont(QFont(u"Times New Roman"_s, 13));
    Label24->setGeometry(0, 0, Panel9->width(), Panel9->height());

    Panel11 = PanelFrame(Panel4, u"Panel11"_s);
    const int pageLeft = kMargin + kOptionsWidth + kMargin;
    Panel11->setGeometry(pageLeft, kOptionsTop - 4, kWidth - pageLeft - kMargin,
                         kAreaHeight - kOptionsTop - kMargin + 4);
    WebBrowser1 = Named(pageFactory_(Panel11), u"WebBrowser1"_s);
    auto* pageLayout = new QVBoxLayout(Panel11);
    pageLayout->setContentsMargins(1, 1, 1, 1);
    pageLayout->addWidget(WebBrowser1);
    SetShown(Panel11, false);
    connect(WebBrowser1, &common::PageControl::navigateComplete, this,
            [this] { common::runGuarded([this] { WebBrowser1NavigateComplete2(); }); });

    const int buttonsTop = kAreaHeight - kMargin - 38;
    BitBtn5 = Named(new QPushButton(u"<"_s, Panel4), u"BitBtn5"_s);
    BitBtn5->setGeometry(kMargin, buttonsTop, 70, 38);
    BitBtn5->setAccessibleName(u"Предыдущий вопрос"_s);
    BitBtn6 = Named(new QPushButton(u">"_s, Panel4), u"BitBtn6"_s);
    BitBtn6->setGeometry(kMargin + 80, buttonsTop, 70, 38);
    BitBtn6->setAccessibleName(u"Следующий вопрос"_s);
    BitBtn7 = Named(new QPushButton(u"Выход"_s, Panel4), u"BitBtn7"_s);
    BitBtn7->setIcon(style()->standardIcon(QStyle::SP_DialogCloseButton));
    BitBtn7->setGeometry(kMargin + 170, buttonsTop, 120, 38);
    connect(BitBtn5, &QPushButton::clicked, this,
            [this] { common::runGuarded([this] { BitBtn5Click(); }); });
    connect(BitBtn6, &QPushButton::clicked, this,
            [this] { common::runGuarded([this] { BitBtn6Click(); }); });
    connect(BitBtn7, &QPushButton::clicked, this,
            [this] { common::runGuarded([this] { BitBtn7Click(); }); });
    SetShown(Panel4, false);
}

void TForm1::buildStatisticsPanel() {
    Panel10 = Named(new QFrame(Panel1), u"Panel10"_s);
    Panel10->setGeometry(0, 0, kWidth, kAreaHeight);
    Fill(Panel10, QPalette::Window, palette().color(QPalette::Window));

    statistics_ = new ResultTableModel(QLocale(), this);
    DBGrid1 = Named(new QTableView(Panel10), u"DBGrid1"_s);
    DBGrid1->setAccessibleName(u"Статистика"_s);
    DBGrid1->setModel(statistics_);
    DBGrid1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    DBGrid1->setSelectionBehavior(QAbstractItemView::SelectRows);
    DBGrid1->setSelectionMode(QAbstractItemView::SingleSelection);
    DBGrid1->setAlternatingRowColors(true);
    DBGrid1->verticalHeader()->hide();
    DBGrid1->verticalHeader()->setDefaultSectionSize(24);
    DBGrid1->horizontalHeader()->setDefaultAlignment(Qt::AlignCenter);
    DBGrid1->horizontalHeader()->setStretchLastSection(true);
    DBGrid1->setGeometry(kMargin, kMargin, kWidth - 2 * kMargin, kAreaHeight - 3 * kMargin - 38);
    const std::array<int, 10> widths{92, 78, 130, 100, 130, 80, 62, 62, 72, 60};
    for (int c = 0; c < static_cast<int>(widths.size()); ++c) {
        DBGrid1->setColumnWidth(c, widths[c]);
    }

    BitBtn8 = Named(new QPushButton(u"Закрыть"_s, Panel10), u"BitBtn8"_s);
    BitBtn8->setIcon(style()->standardIcon(QStyle::SP_DialogCloseButton));
    BitBtn8->setGeometry(kWidth - kMargin - 130, kAreaHeight - kMargin - 38, 130, 38);
    connect(BitBtn8, &QPushButton::clicked, this,
            [this] { common::runGuarded([this] { BitBtn8Click(); }); });
    SetShown(Panel10, false);
}

void TForm1::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    if (activated_) {
        return;
    }
    activated_ = true;
    common::CentreOnScreen(*this);
    QMetaObject::invokeMethod(
        this, [this] { common::runGuarded([this] { FormActivate(); }); }, Qt::QueuedConnection);
}

void TForm1::FormActivate() {
    TestSettings settings;
    {
        const common::ConfigFile config(ownFolder_ + u"mc.ini"_s);
        settings = ReadTestSettings(config);
    }
    const RunSettings limited = ApplyLimits(settings);
    files_.emplace(settings, ownFolder_);
    recorder_ = recorderFactory_(*files_, limited.nErrors);
    run_ = std::make_unique<TestRun>(limited, *recorder_, TestRun::SeedFromClock());

    const RegistrationRecord& student = run_->ReadRegistration();
    Label5->setText(NameLine(student));
    Label7->setText(student.Group);
    Label9->setText(student.NZ);
    setWindowTitle(WindowCaption(limited.nQuestionsTest));

    for (int k = 0; k < 5; ++k) {
        Timers[k]->setInterval(limited.delayItem);
    }

    try {
        if (!run_->AskFirstQuestion()) {
            Label2->setText(kNoQuestions);
            return;
        }
    } catch (const common::AppError& error) {
        Label2->setText(QString::fromUtf8(error.what()));
        throw;
    }
    ShowQuestion();
}

void TForm1::ShowQuestion() {
    // A new question has no chosen option: a mark set while the old options went away goes too.
    UncheckOptions();
    const QuestionItem& item = run_->question();
    Label4->setText(QString::number(run_->askedCount()));
    switch (run_->textEntry()) {
    case TextEntry::AtOnce:
        Label2->setText(item.text);
        break;
    case TextEntry::SlideIn:
        Label2->move(Panel2->width(), 0);
        Label2->setText(item.text);
        Timers[6]->start();
        break;
    case TextEntry::SlideOutAndIn:
        Timers[5]->start();
        break;
    }

    const bool hasPage = run_->hasQuestionPage();
    if (hasPage) {
        WebBrowser2->navigate(item.pageFullName());
    } else {
        SetShown(Panel12, false);
    }
    // Beside a page the options keep to the left; without one they may use the whole width. A
    // long option is broken into lines and its button made taller, so that all of it can be read;
    // when the five together are taller than the room below the question, their type gets
    // smaller until they fit.
    const int optionsWidth = hasPage ? kOptionsWidth : kWidth - 2 * kMargin;
    const int room = kAreaHeight - kMargin - kOptionsTop;
    std::array<int, 5> heights{};
    QFont optionFont(u"Times New Roman"_s);
    for (int points = kOptionPoints; points >= kSmallestOptionPoints; --points) {
        optionFont.setPointSize(points);
        int total = -kOptionGap;
        for (int k = 0; k < 5; ++k) {
            QRadioButton* option = RadioButtons[k];
            option->setFont(optionFont);
            option->setText(OptionCaption(*option, item.options[k], optionsWidth));
            heights[k] = std::max(kOptionHeight, option->sizeHint().height());
            total += heights[k] + kOptionGap;
        }
        if (total <= room) {
            break;
        }
    }
    int optionTop = kOptionsTop;
    for (int k = 0; k < 5; ++k) {
        RadioButtons[k]->setGeometry(kMargin, optionTop, optionsWidth, heights[k]);
        optionTop += heights[k] + kOptionGap;
    }
    Timers[0]->start();
}

void TForm1::setVerdict(const QString& text, const QColor& colour) {
    Edit1->setText(text);
    Fill(Edit1, QPalette::Base, colour);
}

void TForm1::RadioButtonClick(int option) {
    if (run_ && run_->Choose(option)) {
        setVerdict({}, kOlive);
    } else {
        UncheckOptions(); // a choice that does not count leaves no mark
    }
}

void TForm1::UncheckOptions() {
    for (QRadioButton* option : RadioButtons) {
        option->setAutoExclusive(false);
        option->setChecked(false);
        option->setAutoExclusive(true);
    }
}

void TForm1::BitBtn1Click() {
    if (!run_) {
        return;
    }
    // Disabled at once: a second press while the options disappear would answer twice.
    BitBtn1->setEnabled(false);
    std::optional<AnswerStep> step;
    try {
        step = run_->Answer();
    } catch (const common::AppError&) {
        // Not recorded, so not counted: the answer, its option still marked, can be given again.
        BitBtn1->setEnabled(run_->buttons().answer);
        throw;
    }
    if (!step) {
        return;
    }
    UncheckOptions();
    if (step->verdict.right) {
        setVerdict(u"          Верно"_s, kLime);
        Edit3->setText(PaddedCount(run_->rightCount()));
    } else {
        setVerdict(u"        Неверно"_s, kRed);
        Edit2->setText(PaddedCount(run_->wrongCount()));
    }
    if (step->last) {
        FinishTest();
    } else {
        Timers[0]->start();
    }
}

void TForm1::OptionTimerTimer(int k) {
    Timers[k - 1]->stop();
    QRadioButton* option = RadioButtons[k - 1];
    SetShown(option, !option->isVisible());
    if (k < 5) {
        Timers[k]->start();
        return;
    }
    // The chain ends: after a question was put on screen "Ответ" becomes usable; after an answer
    // the next question comes.
    const bool nextQuestion = run_->ChainEnded();
    BitBtn1->setEnabled(run_->buttons().answer);
    if (nextQuestion) {
        ShowQuestion();
    }
}

void TForm1::Timer6Timer() {
    if (std::abs(Label2->x()) < Label2->width()) {
        Label2->move(Label2->x() - run_->settings().speedShift, 0);
        return;
    }
    Timers[5]->stop();
    Label2->move(Panel2->width(), 0);
    Label2->setText(run_->question().text);
    Timers[6]->start();
}

void TForm1::Timer7Timer() {
    if (Label2->x() > 0) {
        Label2->move(Label2->x() - run_->settings().speedShift, 0);
        return;
    }
    Timers[6]->stop();
    Label2->move(0, 0);
}

void TForm1::WebBrowser2NavigateComplete2() {
    // A load that completes after the screen has moved to a question without a page shows nothing.
    if (run_ && run_->hasQuestionPage()) {
        SetShown(Panel12, true);
    }
}

void TForm1::FinishTest() {
    SetShown(Panel12, false);
    BitBtn1->setEnabled(false);
    setVerdict({}, kOlive);

    const TestResult& result = run_->Finish();
    Label17->setText(QString::number(result.rightCount));
    Label19->setText(QString::number(result.wrongCount));
    Label21->setText(QString::number(result.grade));
    // The options stay as they were, under the result panel, out of reach.
    for (QRadioButton* option : RadioButtons) {
        option->setEnabled(false);
    }
    SetShown(Panel6, true);
    Panel6->raise();
    Panel7->setVisible(result.passed);
    Panel8->setVisible(!result.passed);
    if (!result.accessError.isEmpty()) {
        throw common::AppError(result.accessError.toStdString());
    }
}

void TForm1::BitBtn2Click() {
    if (!run_ || !run_->OpenReview()) {
        return;
    }
    SetShown(Panel4, true);
    Panel4->raise();
    SetShown(Panel6, false); // covered by the review
    ShowReviewItem();
}

void TForm1::ShowReviewItem() {
    const TestButtons buttons = run_->buttons();
    BitBtn5->setEnabled(buttons.reviewPrevious);
    BitBtn6->setEnabled(buttons.reviewNext);
    Label26->setText(QString::number(run_->reviewIndex()));
    const ReviewItem& item = run_->reviewItem();
    Label22->setText(item.text);
    Label24->setText(item.correctText);
    if (run_->hasReviewPage()) {
        WebBrowser1->navigate(item.pageFullName());
    } else {
        SetShown(Panel11, false);
    }
}

void TForm1::WebBrowser1NavigateComplete2() {
    if (run_ && run_->hasReviewPage()) {
        SetShown(Panel11, true);
    }
}

void TForm1::BitBtn6Click() {
    run_->ReviewNext();
    ShowReviewItem();
}

void TForm1::BitBtn5Click() {
    run_->ReviewPrevious();
    ShowReviewItem();
}

void TForm1::BitBtn7Click() {
    run_->CloseReview();
    SetShown(Panel4, false);
    SetShown(Panel6, true);
}

void TForm1::BitBtn4Click() {
    if (!run_ || run_->phase() != TestPhase::Finished) {
        return;
    }
    statistics_->openRecorder(run_->resultSource());
    run_->OpenStatistics();
    SetShown(Panel10, true);
    Panel10->raise();
    SetShown(Panel6, false); // covered by the statistics
    DBGrid1->scrollToBottom();
}

void TForm1::BitBtn8Click() {
    run_->CloseStatistics();
    SetShown(Panel10, false);
    SetShown(Panel6, true);
    statistics_->close();
}

void TForm1::BitBtn3Click() {
    close();
}

} // namespace knowledgetest
