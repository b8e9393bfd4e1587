#include "knowledgetest/core/TestRun.h"

#include <QDateTime>

using namespace Qt::StringLiterals;

namespace knowledgetest {

qint32 QuestionDraw::Next(qint32 limit) {
    std::uniform_int_distribution<qint32> draw(0, limit - 2);
    qint32 number = 0;
    do {
        number = draw(generator_) + 1;
    } while (IsDrawn(number));
    ++count_;
    drawn_[count_] = number;
    return number;
}

bool QuestionDraw::IsDrawn(qint32 number) const {
    for (qint32 i = 1; i <= count_; ++i) {
        if (drawn_[i] == number) {
            return true;
        }
    }
    return false;
}

TestRun::TestRun(const RunSettings& settings, TestRecorder& recorder, std::uint32_t seed)
    : settings_(settings), recorder_(recorder), draw_(seed) {}

std::uint32_t TestRun::SeedFromClock() {
    return static_cast<std::uint32_t>(
        QDateTime::currentDateTimeUtc().time().msecsSinceStartOfDay());
}

TestButtons TestRun::buttons() const {
    TestButtons b;
    b.answer = phase_ == TestPhase::OptionsShown ||
               (phase_ == TestPhase::Answered && last_ && finishFailed_);
    if (phase_ == TestPhase::Review) {
        b.reviewPrevious = reviewIndex_ > 1;
        b.reviewNext = reviewIndex_ < askedCount();
    }
    return b;
}

const RegistrationRecord& TestRun::ReadRegistration() {
    registration_ = recorder_.Registration();
    return registration_;
}

bool TestRun::AskFirstQuestion() {
    if (phase_ != TestPhase::NotStarted || !settings_.hasQuestions) {
        return false;
    }
    // No question is asked into a test that could not record it.
    recorder_.BeginTest();
    LoadQuestion();
    return true;
}

void TestRun::LoadQuestion() {
    const bool first = askedCount() == 0;
    currentQuestion_ = recorder_.DrawQuestion(draw_.Next(settings_.nQuestions));
    draw_.ReplaceLast(currentQuestion_);
    chosenOption_ = 0;
    question_ = recorder_.Question(currentQuestion_);
    textEntry_ = settings_.speedShift == 0 ? TextEntry::AtOnce
                 : first                   ? TextEntry::SlideIn
                                           : TextEntry::SlideOutAndIn;
    phase_ = TestPhase::QuestionShown;
}

bool TestRun::hasQuestionPage() const {
    // From the last answer on the question's page is gone.
    const bool onScreen = phase_ == TestPhase::QuestionShown || phase_ == TestPhase::OptionsShown ||
                          (phase_ == TestPhase::Answered && !last_);
    return onScreen && !question_.pageFile.isEmpty();
}

bool TestRun::Choose(qint32 option) {
    if (phase_ != TestPhase::QuestionShown && phase_ != TestPhase::OptionsShown &&
        phase_ != TestPhase::Answered) {
        return false;
    }
    chosenOption_ = option;
    return true;
}

bool TestRun::ChainEnded() {
    if (phase_ == TestPhase::QuestionShown) {
        phase_ = TestPhase::OptionsShown;
    } else if (phase_ == TestPhase::Answered && !last_) {
        LoadQuestion();
        return true;
    }
    return false;
}

std::optional<AnswerStep> TestRun::Answer() {
    if (phase_ != TestPhase::OptionsShown) {
        return std::nullopt;
    }
    AnswerStep step;
    step.verdict = recorder_.Answer({askedCount(), currentQuestion_, chosenOption_});
    rightCount_ = step.verdict.rightCount;
    wrongCount_ = step.verdict.wrongCount;
    last_ = askedCount() >= settings_.nQuestionsTest;
    step.last = last_;
    phase_ = TestPhase::Answered;
    return step;
}

const TestResult& TestRun::Finish() {
    if (phase_ == TestPhase::Answered && last_) {
        finishFailed_ = true; // until the recorder says the result is stored
        result_ = recorder_.Finish();
        finishFailed_ = false;
        phase_ = TestPhase::Finished;
    }
    return result_;
}

void TestRun::ShowReviewItem(qint32 index) {
    reviewIndex_ = index;
    reviewItem_ = recorder_.Review(draw_.at(index));
}

bool TestRun::OpenReview() {
    if (phase_ != TestPhase::Finished) {
        return false;
    }
    ShowReviewItem(1);
    phase_ = TestPhase::Review;
    return true;
}

void TestRun::ReviewNext() {
    if (phase_ == TestPhase::Review && reviewIndex_ < askedCount()) {
        ShowReviewItem(reviewIndex_ + 1);
    }
}

void TestRun::ReviewPrevious() {
    if (phase_ == TestPhase::Review && reviewIndex_ > 1) {
        ShowReviewItem(reviewIndex_ - 1);
    }
}

void TestRun::CloseReview() {
    if (phase_ == TestPhase::Review) {
        phase_ = TestPhase::Finished;
    }
}

bool TestRun::hasReviewPage() const {
    return phase_ == TestPhase::Review && !reviewItem_.pageFile.isEmpty();
}

bool TestRun::OpenStatistics() {
    if (phase_ != TestPhase::Finished) {
        return false;
    }
    phase_ = TestPhase::Statistics;
    return true;
}

void TestRun::CloseStatistics() {
    if (phase_ == TestPhase::Statistics) {
        phase_ = TestPhase::Finished;
    }
}

QString PaddedCount(qint32 count) {
    return (count < 10 ? u"   "_s : u"  "_s) + QString::number(count);
}

double GradeValueFor(qint32 right, qint32 asked) {
    return 5.0 * static_cast<double>(right) / static_cast<double>(asked);
}

int GradeFor(qint32 right, qint32 asked) {
    const double value = GradeValueFor(right, asked);
    for (int grade = 1; grade < 5; ++grade) {
        if (value < grade + 0.5) {
            return grade;
        }
    }
    return 5;
}

} // namespace knowledgetest
