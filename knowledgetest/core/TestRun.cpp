/*
 * Moves one test through its phases, turning clicks and timer ends into recorder calls and keeping
 * what the window shows. The public steps check phase_ first and do nothing in a wrong phase.
 * Steps that need the recorder call it before they change phase_, so an exception leaves the phase
 * where it was and the step can be tried again.
 */
#include "knowledgetest/core/TestRun.h"

using namespace Qt::StringLiterals;

namespace knowledgetest {

// The settings are copied, but the recorder is held by reference and must outlive the run.
TestRun::TestRun(const RunSettings& settings, TestRecorder& recorder)
    : settings_(settings), recorder_(recorder) {}

TestButtons TestRun::buttons() const {
    TestButtons b;
    // The second case is the retry: the last answer is in, but Finish threw, so the same button
    // now serves to record the result.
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
    // Without questions the recorder is not touched at all.
    if (phase_ != TestPhase::NotStarted || !settings_.hasQuestions) {
        return false;
    }
    // No question is asked into a test that could not record it.
    recorder_.BeginTest();
    LoadQuestion();
    return true;
}

void TestRun::LoadQuestion() {
    // Read before the number is appended below; afterwards the count is at least 1.
    const bool first = askedCount() == 0;
    const qint32 number = recorder_.DrawQuestion();
    question_ = recorder_.Question(number);
    currentQuestion_ = number;
    asked_.push_back(number);
    // A choice made for the previous question, even while its options were disappearing, must not
    // carry over; 0 is sent if nothing is clicked.
    chosenOption_ = 0;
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

// One timer event with two meanings, told apart by the phase. After the last answer it does
// nothing, since Finish comes next.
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
    // The question was appended when loaded, so the count is also its ordinal: 3 for the third.
    // The counters are copied from the verdict, not added up here.
    step.verdict = recorder_.Answer({askedCount(), currentQuestion_, chosenOption_});
    rightCount_ = step.verdict.rightCount;
    wrongCount_ = step.verdict.wrongCount;
    last_ = askedCount() >= settings_.nQuestionsTest;
    step.last = last_;
    phase_ = TestPhase::Answered;
    return step;
}

const TestResult& TestRun::Finish() {
    // Once the result is stored, a further call returns it without recording it twice.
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
    reviewItem_ = recorder_.Review(drawnQuestion(index));
}

bool TestRun::OpenReview() {
    if (phase_ != TestPhase::Finished) {
        return false;
    }
    // The item is read before the phase changes, so a failed read leaves the result panel showing.
    ShowReviewItem(1);
    phase_ = TestPhase::Review;
    return true;
}

void TestRun::ReviewNext() {
    // Stops at the last asked question, with no wrap to the first.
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
    // An open review must be closed first, as only the result panel leads here.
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
    // Keeps one- and two-digit counts at four characters: "   7" and "  12".
    return (count < 10 ? u"   "_s : u"  "_s) + QString::number(count);
}

} // namespace knowledgetest
