#pragma once

// TestRun: the one test a program run holds, as a state machine. The window tells it what the
// student and the timers did and asks it what to show; the files, the judging and the counting are
// behind the TestRecorder it is given (knowledgetest/core/TestRecorder.h), so the run never holds
// a right option; the recorder draws the questions, keeps the order of the test and refuses what
// breaks it (RecorderSession.h). The phases here are what the window shows.
//
//   NotStarted --AskFirstQuestion--> QuestionShown --ChainEnded--> OptionsShown
//   OptionsShown --Answer--> Answered; then ChainEnded asks for the next one (-> QuestionShown),
//   or, after the last question, Finish --> Finished
//   Finished <--> Review (OpenReview / CloseReview), Finished <--> Statistics
//
// QuestionShown: the five options appear one by one (the option chain); OptionsShown: all are
// shown and "Ответ" is usable; Answered: the verdict is given and, unless the test is over, the
// options disappear one by one. An answer that could not be recorded leaves OptionsShown as it was;
// a result that could not be recorded leaves Answered with "Ответ" usable to record it again.

#include "knowledgetest/core/QuestionBank.h"
#include "knowledgetest/core/TestRecorder.h"
#include "knowledgetest/core/TestSettings.h"

#include <QString>
#include <optional>
#include <vector>

namespace knowledgetest {

enum class TestPhase {
    NotStarted,
    QuestionShown,
    OptionsShown,
    Answered,
    Finished,
    Review,
    Statistics
};

// How the text of the question just put on screen comes in.
enum class TextEntry {
    AtOnce,        // no slide (SpeedShift 0)
    SlideIn,       // the run's first question: it enters from the right
    SlideOutAndIn, // the old text leaves to the left first, then the new one enters
};

// Which of the window's buttons are usable.
struct TestButtons {
    bool answer = false;         // "Ответ"
    bool reviewPrevious = false; // "<" of the review
    bool reviewNext = false;     // ">" of the review
    bool operator==(const TestButtons&) const = default;
};

// What "Ответ" did.
struct AnswerStep {
    AnswerVerdict verdict;
    bool last = false; // the test is over: Finish comes next, no option chain runs
};

class TestRun {
public:
    TestRun(const RunSettings& settings, TestRecorder& recorder);

    const RunSettings& settings() const { return settings_; }
    TestPhase phase() const { return phase_; }
    TestButtons buttons() const;

    // The start: the student, read once (kept for the run).
    const RegistrationRecord& ReadRegistration();
    const RegistrationRecord& registration() const { return registration_; }

    // Checks the tables and puts the first question on screen; false when the settings leave no
    // question to ask. Throws common::AppError when a table cannot take rows: nothing is asked.
    bool AskFirstQuestion();

    // The question on screen, its ordinal (askedCount) and its number in the question file.
    const QuestionItem& question() const { return question_; }
    qint32 askedCount() const { return static_cast<qint32>(asked_.size()); }
    qint32 currentQuestion() const { return currentQuestion_; }
    // The number the recorder drew at position 1..askedCount().
    qint32 drawnQuestion(qint32 position) const { return asked_.at(position - 1); }
    TextEntry textEntry() const { return textEntry_; }
    bool hasQuestionPage() const;

    // The student clicked option 1..5. Returns whether it counts (the verdict field is then
    // emptied); after the last answer a click changes nothing.
    bool Choose(qint32 option);
    qint32 chosenOption() const { return chosenOption_; }

    // The option chain has run. After a question was put on screen the options are now all shown;
    // after an answer with more questions to come the next question is drawn and put on screen
    // (returns true: show it and start the chain again).
    bool ChainEnded();

    // "Ответ" while the options are shown: the recorder judges and records the chosen option.
    // Nothing otherwise. Throws common::AppError when the answer could not be recorded: it is not
    // counted and can be given again.
    std::optional<AnswerStep> Answer();
    qint32 rightCount() const { return rightCount_; }
    qint32 wrongCount() const { return wrongCount_; }

    // After the last answer: grade and record the test. Throws common::AppError when the result
    // could not be recorded: the run stays Answered, "Ответ" becomes usable again and Finish may
    // be called again until the result is stored. The result's accessError says whether the
    // access file was written.
    const TestResult& Finish();
    // The last answer is recorded and the result is not yet: Finish is what comes next.
    bool awaitingFinish() const { return phase_ == TestPhase::Answered && last_; }
    const TestResult& result() const { return result_; }

    // The review of the asked questions, from the result panel (Open* return false and change
    // nothing unless the result panel is what is shown). Each move reads the item shown.
    bool OpenReview();
    void ReviewNext();
    void ReviewPrevious();
    void CloseReview();
    qint32 reviewIndex() const { return reviewIndex_; }
    const ReviewItem& reviewItem() const { return reviewItem_; }
    bool hasReviewPage() const;

    // The statistics view, from the result panel, and the result table's file it shows.
    bool OpenStatistics();
    // The recorder, for the statistics view's pages of the result table.
    TestRecorder& resultSource() const { return recorder_; }
    void CloseStatistics();

private:
    void LoadQuestion();
    void ShowReviewItem(qint32 index);

    RunSettings settings_;
    TestRecorder& recorder_;
    std::vector<qint32> asked_; // the numbers the recorder drew, in the order asked
    TestPhase phase_ = TestPhase::NotStarted;
    RegistrationRecord registration_;
    QuestionItem question_;
    qint32 currentQuestion_ = 0;
    TextEntry textEntry_ = TextEntry::AtOnce;
    qint32 chosenOption_ = 0;
    qint32 rightCount_ = 0;
    qint32 wrongCount_ = 0;
    bool last_ = false;
    bool finishFailed_ = false;
    TestResult result_;
    qint32 reviewIndex_ = 0;
    ReviewItem reviewItem_;
};

// A counter as the counter fields show it: three blanks before a count below 10, two from 10 on.
QString PaddedCount(qint32 count);

} // namespace knowledgetest
