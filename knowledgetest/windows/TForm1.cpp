#include "knowledgetest/windows/TForm1.h"

#include "common/core/AppError.h"
#include "common/widgets/ButtonKeys.h"
#include "common/widgets/ErrorBox.h"
#include "common/widgets/WindowPlacement.h"
#include "knowledgetest/core/TestStart.h"

#include <QApplication>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QShortcut>
#include <QTableView>
#include <QTimer>

using namespace Qt::StringLiterals;

namespace knowledgetest {
namespace {

const QString kResultNotRecorded =
    u"Результат теста не записан. Ответы сохранены: нажмите «Ответ», чтобы записать результат "
    u"еще раз."_s;

// Whether a request that failed may be made again: a fault of the system (a table file gone, a
// right taken away) or a passing one recorded nothing and can be mended or pass; a request the
// recorder refused is refused again.
bool MayComeAgain(const common::AppError& error) {
    return error.kind() != common::AppError::Kind::User;
}

// The question text's slide steps every millisecond, but moves on screen at most once a frame of a
// 60 Hz screen: a repaint per step would keep the event loop painting and hold back a page that
// loads beside the slide (under X11 every repaint of a window with a page view is composed anew).
constexpr int kSlideFrameMs = 16;

const QString kNoQuestions = u"В тесте нет вопросов."_s;

} // namespace

TForm1::TForm1(QString ownFolder, common::PageControlFactory pageFactory, QWidget* parent,
               RecorderFactory recorderFactory)
    : QWidget(parent), ownFolder_(std::move(ownFolder)), pageFactory_(std::move(pageFactory)),
      recorderFactory_(std::move(recorderFactory)) {
    setObjectName(u"Form1"_s);
    setWindowTitle(u"Тест"_s);
    common::InstallButtonKeys();
    statistics_ = new ResultTableModel(QLocale(), this);
    setupControls(*this, pageFactory_, statistics_);
    connectControls();
}

TForm1::~TForm1() {
    if (waiting_) {
        QApplication::restoreOverrideCursor();
    }
}

void TForm1::Guarded(const std::function<void()>& body) {
    common::runGuarded([&] {
        try {
            body();
        } catch (const RecorderSessionEnded& ended) {
            SessionEnded(ended.text());
            // A window already closed (the program ends under a waiting request) shows nothing.
            if (isVisible()) {
                throw;
            }
        }
    });
}

void TForm1::SessionEnded(const QString& text) {
    // Nothing more can be answered; the question area keeps saying why.
    bitBtn1_->setEnabled(false);
    for (QTimer* timer : timers_) {
        timer->stop();
    }
    slideFrame_->stop();
    for (QRadioButton* option : radioButtons_) {
        option->setEnabled(false);
    }
    SetShown(panel12_, false);
    slideX_ = 0;
    label2_->move(0, 0);
    label2_->setText(text);
}

void TForm1::ShowWaiting(bool waiting) {
    if (waiting == waiting_) {
        return;
    }
    waiting_ = waiting;
    if (waiting) {
        QApplication::setOverrideCursor(Qt::WaitCursor);
    } else {
        QApplication::restoreOverrideCursor();
    }
    waitLine_->setVisible(waiting);
    waitLine_->raise();
}

void TForm1::connectControls() {
    for (int k = 0; k < 5; ++k) {
        // The chosen option follows the checked mark, however it was set: a click, Space, the
        // arrow keys, a screen reader's Toggle or the program.
        connect(radioButtons_[k], &QRadioButton::toggled, this, [this, k](bool checked) {
            if (checked) {
                RadioButtonClick(k + 1);
            }
        });
    }
    connect(webBrowser2_, &common::PageControl::navigateComplete, this,
            [this] { Guarded([this] { WebBrowser2NavigateComplete2(); }); });
    connect(bitBtn1_, &QPushButton::clicked, this, [this] { Guarded([this] { BitBtn1Click(); }); });
    // "Ответ" from anywhere in the window, without walking the Tab chain to it.
    for (const QKeySequence& keys :
         {QKeySequence(Qt::CTRL | Qt::Key_Return), QKeySequence(Qt::CTRL | Qt::Key_Enter)}) {
        auto* shortcut = new QShortcut(keys, this);
        connect(shortcut, &QShortcut::activated, this, [this] {
            if (bitBtn1_->isVisible() && bitBtn1_->isEnabled()) {
                bitBtn1_->animateClick();
            }
        });
    }

    for (int k = 0; k < 7; ++k) {
        auto* timer = new QTimer(this);
        timer->setObjectName(u"Timer"_s + QString::number(k + 1));
        timer->setTimerType(Qt::PreciseTimer);
        timer->setInterval(k < 5 ? 50 : 1);
        timers_[k] = timer;
    }
    for (int k = 0; k < 5; ++k) {
        connect(timers_[k], &QTimer::timeout, this,
                [this, k] { Guarded([this, k] { OptionTimerTimer(k + 1); }); });
    }
    connect(timers_[5], &QTimer::timeout, this, &TForm1::Timer6Timer);
    connect(timers_[6], &QTimer::timeout, this, &TForm1::Timer7Timer);
    slideFrame_ = new QTimer(this);
    slideFrame_->setSingleShot(true);
    slideFrame_->setInterval(kSlideFrameMs);
    // A frame after the text last moved it moves again, if it has stepped on since.
    connect(slideFrame_, &QTimer::timeout, this, [this] {
        if (label2_->x() != slideX_) {
            label2_->move(slideX_, 0);
            slideFrame_->start();
        }
    });

    connect(bitBtn2_, &QPushButton::clicked, this, [this] { Guarded([this] { BitBtn2Click(); }); });
    connect(bitBtn3_, &QPushButton::clicked, this, [this] { Guarded([this] { BitBtn3Click(); }); });
    connect(bitBtn4_, &QPushButton::clicked, this, [this] { Guarded([this] { BitBtn4Click(); }); });

    connect(webBrowser1_, &common::PageControl::navigateComplete, this,
            [this] { Guarded([this] { WebBrowser1NavigateComplete2(); }); });
    connect(bitBtn5_, &QPushButton::clicked, this, [this] { Guarded([this] { BitBtn5Click(); }); });
    connect(bitBtn6_, &QPushButton::clicked, this, [this] { Guarded([this] { BitBtn6Click(); }); });
    connect(bitBtn7_, &QPushButton::clicked, this, [this] { Guarded([this] { BitBtn7Click(); }); });

    connect(bitBtn8_, &QPushButton::clicked, this, [this] { Guarded([this] { BitBtn8Click(); }); });
}

void TForm1::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    if (activated_) {
        return;
    }
    activated_ = true;
    common::CentreOnScreen(*this);
    QMetaObject::invokeMethod(
        this, [this] { Guarded([this] { FormActivate(); }); }, Qt::QueuedConnection);
}

void TForm1::FormActivate() {
    auto test = StartTest(ownFolder_, recorderFactory_);
    const RunSettings limited = test.settings;
    files_ = std::move(test.files);
    recorder_ = std::move(test.recorder);
    recorder_->setWaitingObserver([this](bool waiting) { ShowWaiting(waiting); });
    run_ = std::make_unique<TestRun>(limited, *recorder_);

    const RegistrationRecord& student = run_->ReadRegistration();
    label5_->setText(NameLine(student));
    label7_->setText(student.Group);
    label9_->setText(student.NZ);
    setWindowTitle(WindowCaption(limited.nQuestionsTest));

    for (int k = 0; k < 5; ++k) {
        timers_[k]->setInterval(limited.delayItem);
    }

    try {
        if (!run_->AskFirstQuestion()) {
            label2_->setText(kNoQuestions);
            return;
        }
    } catch (const common::AppError& error) {
        label2_->setText(error.text());
        throw;
    }
    ShowQuestion();
}

void TForm1::ShowQuestion() {
    // A new question has no chosen option: a mark set while the old options went away goes too.
    UncheckOptions();
    const QuestionItem& item = run_->question();
    label4_->setText(QString::number(run_->askedCount()));
    // The page starts loading before the text slides: the engine works while the slide runs.
    const bool hasPage = run_->hasQuestionPage();
    if (hasPage) {
        webBrowser2_->navigate(item.pageFullName());
    } else {
        SetShown(panel12_, false);
    }
    switch (run_->textEntry()) {
    case TextEntry::AtOnce:
        setQuestionText(label2_, item.text);
        break;
    case TextEntry::SlideIn:
        slideX_ = panel2_->width();
        label2_->move(slideX_, 0);
        setQuestionText(label2_, item.text);
        timers_[6]->start();
        break;
    case TextEntry::SlideOutAndIn:
        timers_[5]->start();
        break;
    }
    layOutOptions(item.options, hasPage);
    timers_[0]->start();
}

void TForm1::setVerdict(const QString& text, const QColor& colour) {
    edit1_->setText(text);
    Fill(edit1_, QPalette::Base, colour);
}

void TForm1::RadioButtonClick(int option) {
    if (run_ && run_->Choose(option)) {
        setVerdict({}, kOlive);
    } else {
        UncheckOptions(); // a choice that does not count leaves no mark
    }
}

void TForm1::UncheckOptions() {
    for (QRadioButton* option : radioButtons_) {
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
    bitBtn1_->setEnabled(false);
    if (run_->awaitingFinish()) {
        FinishTest(); // the result could not be recorded before: once more
        return;
    }
    std::optional<AnswerStep> step;
    try {
        step = run_->Answer();
    } catch (const RecorderSessionEnded&) {
        throw; // the session is over: nothing can be answered again
    } catch (const common::AppError& error) {
        // Not recorded, so not counted: the answer, its option still marked, can be given again
        // once the fault has passed or been mended; a refused answer never.
        if (MayComeAgain(error)) {
            bitBtn1_->setEnabled(run_->buttons().answer);
        }
        throw;
    }
    if (!step) {
        return;
    }
    UncheckOptions();
    if (step->verdict.right) {
        setVerdict(u"          Верно"_s, kLime);
        edit3_->setText(PaddedCount(run_->rightCount()));
    } else {
        setVerdict(u"        Неверно"_s, kRed);
        edit2_->setText(PaddedCount(run_->wrongCount()));
    }
    if (step->last) {
        FinishTest();
    } else {
        timers_[0]->start();
    }
}

void TForm1::OptionTimerTimer(int k) {
    timers_[k - 1]->stop();
    QRadioButton* option = radioButtons_[k - 1];
    SetShown(option, !option->isVisible());
    if (k < 5) {
        timers_[k]->start();
        return;
    }
    // The chain ends: after a question was put on screen "Ответ" becomes usable; after an answer
    // the next question comes.
    const bool nextQuestion = run_->ChainEnded();
    bitBtn1_->setEnabled(run_->buttons().answer);
    if (nextQuestion) {
        ShowQuestion();
    }
}

void TForm1::Timer6Timer() {
    if (std::abs(slideX_) < label2_->width()) {
        moveSlidingText(slideX_ - run_->settings().speedShift);
        return;
    }
    timers_[5]->stop();
    slideFrame_->stop();
    slideX_ = panel2_->width();
    label2_->move(slideX_, 0);
    setQuestionText(label2_, run_->question().text);
    timers_[6]->start();
}

void TForm1::Timer7Timer() {
    if (slideX_ > 0) {
        moveSlidingText(slideX_ - run_->settings().speedShift);
        return;
    }
    timers_[6]->stop();
    slideFrame_->stop();
    slideX_ = 0;
    label2_->move(0, 0);
}

void TForm1::moveSlidingText(int x) {
    slideX_ = x;
    if (!slideFrame_->isActive()) {
        label2_->move(slideX_, 0); // the first step of a frame shows at once
        slideFrame_->start();
    }
}

void TForm1::WebBrowser2NavigateComplete2() {
    // A load that completes after the screen has moved to a question without a page shows nothing.
    if (run_ && run_->hasQuestionPage()) {
        SetShown(panel12_, true);
    }
}

void TForm1::FinishTest() {
    SetShown(panel12_, false);
    bitBtn1_->setEnabled(false);
    setVerdict({}, kOlive);

    const TestResult* finished = nullptr;
    try {
        finished = &run_->Finish();
    } catch (const RecorderSessionEnded&) {
        throw; // the session is over: the result cannot be given again
    } catch (const common::AppError& error) {
        if (!MayComeAgain(error)) {
            throw;
        }
        // The answers are kept by the recorder: "Ответ" records the result once more.
        bitBtn1_->setEnabled(run_->buttons().answer);
        throw common::AppError(error.kind(), error.text() + u"\n\n"_s + kResultNotRecorded);
    }
    const TestResult& result = *finished;
    label17_->setText(QString::number(result.rightCount));
    label19_->setText(QString::number(result.wrongCount));
    label21_->setText(QString::number(result.grade));
    // The options stay as they were, under the result panel, out of reach.
    for (QRadioButton* option : radioButtons_) {
        option->setEnabled(false);
    }
    SetShown(panel6_, true);
    panel6_->raise();
    panel7_->setVisible(result.passed);
    panel8_->setVisible(!result.passed);
    if (!result.accessError.isEmpty()) {
        throw common::AppError(common::AppError::Kind::System, result.accessError);
    }
}

void TForm1::BitBtn2Click() {
    if (!run_ || !run_->OpenReview()) {
        return;
    }
    SetShown(panel4_, true);
    panel4_->raise();
    SetShown(panel6_, false); // covered by the review
    ShowReviewItem();
}

void TForm1::ShowReviewItem() {
    const TestButtons buttons = run_->buttons();
    bitBtn5_->setEnabled(buttons.reviewPrevious);
    bitBtn6_->setEnabled(buttons.reviewNext);
    label26_->setText(QString::number(run_->reviewIndex()));
    const ReviewItem& item = run_->reviewItem();
    setQuestionText(label22_, item.text);
    label24_->setText(item.correctText);
    if (run_->hasReviewPage()) {
        webBrowser1_->navigate(item.pageFullName());
    } else {
        SetShown(panel11_, false);
    }
}

void TForm1::WebBrowser1NavigateComplete2() {
    if (run_ && run_->hasReviewPage()) {
        SetShown(panel11_, true);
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
    SetShown(panel4_, false);
    SetShown(panel6_, true);
}

void TForm1::BitBtn4Click() {
    if (!run_ || run_->phase() != TestPhase::Finished) {
        return;
    }
    statistics_->openRecorder(run_->resultSource());
    run_->OpenStatistics();
    SetShown(panel10_, true);
    panel10_->raise();
    SetShown(panel6_, false); // covered by the statistics
    dBGrid1_->scrollToBottom();
}

void TForm1::BitBtn8Click() {
    run_->CloseStatistics();
    SetShown(panel10_, false);
    SetShown(panel6_, true);
    statistics_->close();
}

void TForm1::BitBtn3Click() {
    close();
}

} // namespace knowledgetest
