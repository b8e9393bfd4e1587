// The run's rules with a recorder that keeps everything in memory: the phases and buttons of the
// question screen, the order record -> judge -> next, the review cursor and the statistics view.

#include "knowledgetest/core/TestRun.h"

#include "common/core/AppError.h"
#include "knowledgetest/core/Grading.h"
#include "knowledgetest/core/QuestionDraw.h"

#include <functional>
#include <gtest/gtest.h>
#include <ostream>

using namespace Qt::StringLiterals;
using namespace knowledgetest;

namespace {

// Goes through ApplyLimits, so a run gets limited counts and not the raw numbers: a bank of 1, for
// instance, has no questions.
RunSettings Settings(qint32 nQuestions, qint32 nQuestionsTest, qint32 speedShift = 0) {
    TestSettings s;
    s.nQuestions = nQuestions;
    s.nQuestionsTest = nQuestionsTest;
    s.speedShift = speedShift;
    return ApplyLimits(s);
}

// Question N reads "Вопрос N", has a page when N is even and option N % 5 + 1 is right. A flag
// makes the next row append fail.
class FakeRecorder final : public TestRecorder {
public:
    RegistrationRecord Registration() override { return {u"Иванов"_s, {}, {}, u"ОК-21"_s, {}}; }
    // The 30 is fixed here and does not follow the settings, which is why the runs that do ask
    // questions are built with a bank of 30.
    qint32 DrawQuestion() override { return draw.Next(30); }
    void BeginTest() override {
        // Counted before the throw, so a check that fails is counted too.
        ++tableChecks;
        if (tablesFail) {
            throw common::AppError(common::AppError::Kind::System, "no table");
        }
    }
    QuestionItem Question(qint32 number) override {
        // Kept in order of reading, so a test can tell that a question was read once, or not at
        // all.
        asked.push_back(number);
        QuestionItem item;
        item.text = u"Вопрос "_s + QString::number(number);
        if (number % 2 == 0) {
            item.pageFile = u"p.html"_s;
        }
        return item;
    }
    AnswerVerdict Answer(const GivenAnswer& answer) override {
        // Thrown before anything is stored: a failed append leaves the answers and the tally as
        // they were, and the same answer can be given again.
        if (appendFails) {
            throw common::AppError(common::AppError::Kind::Retryable, "no row");
        }
        answers.push_back(answer);
        // Question 7 has 7 % 5 + 1 = 3 as its right option. The result is between 1 and 5, so 0,
        // which stands for no choice, is not right for any question.
        const bool right = IsRightAnswer(answer.chosen, answer.number % 5 + 1);
        tally.Count(right);
        return {right, tally.right(), tally.wrong()};
    }
    TestResult Finish() override {
        // The same flag makes the result fail, again before finishes is raised, so finishes counts
        // only results that were recorded.
        if (appendFails) {
            throw common::AppError(common::AppError::Kind::Retryable, "no result");
        }
        ++finishes;
        return {tally.right(), tally.wrong(), tally.grade(), tally.passed(4), {}};
    }
    ReviewItem Review(qint32 number) override {
        reviewed.push_back(number);
        return {u"Вопрос "_s + QString::number(number),
                u"верный"_s,
                number % 2 == 0 ? u"p.html"_s : QString(),
                {}};
    }
    qint32 ResultRowCount() override { return 1; }
    std::vector<QStringList> ResultRowRange(qint32, qint32) override {
        // The time is the second value of the row; the statistics test reads it back at index 1.
        return {{u"2026-12-21"_s, u"09:00:00"_s}};
    }

    QuestionDraw draw{5};
    AnswerTally tally;
    int tableChecks = 0;
    int finishes = 0;
    bool tablesFail = false;
    bool appendFails = false;
    std::vector<qint32> asked;
    std::vector<GivenAnswer> answers;
    std::vector<qint32> reviewed;
};

// Must keep the same formula as FakeRecorder::Answer, or the tests would take wrong answers for
// right ones.
int RightOf(const TestRun& run) {
    return run.currentQuestion() % 5 + 1;
}

// Takes the question on screen to the point where "Ответ" is usable.
void ShowOptions(TestRun& run) {
    EXPECT_EQ(run.phase(), TestPhase::QuestionShown);
    // False means that the chain led to no new question; here it only moved the phase from
    // QuestionShown to OptionsShown. After an answer the same call returns true and brings the
    // next question.
    EXPECT_FALSE(run.ChainEnded());
    EXPECT_EQ(run.phase(), TestPhase::OptionsShown);
}

// Answers every question, right when right(ordinal) says so, and finishes the test.
void TakeTest(TestRun& run, const std::function<bool(int)>& right) {
    // A failed ASSERT leaves this helper and not the calling test, which then goes on with an
    // unfinished run.
    ASSERT_TRUE(run.AskFirstQuestion());
    // The loop has no bound of its own and relies on the run to report the last answer.
    for (int ordinal = 1;; ++ordinal) {
        ShowOptions(run);
        // The wrong choice is the next option round the circle: 3 gives 4 and 5 gives 1, so it is
        // a real option and differs from the right one.
        run.Choose(right(ordinal) ? RightOf(run) : RightOf(run) % 5 + 1);
        const auto step = run.Answer();
        ASSERT_TRUE(step);
        // Must come before ChainEnded, which returns false after the last answer and would fail
        // the check below.
        if (step->last) {
            break;
        }
        ASSERT_TRUE(run.ChainEnded());
    }
    run.Finish();
    ASSERT_EQ(run.phase(), TestPhase::Finished);
}

TEST(TestRun, QuestionScreenPhasesButtonsAndTheRecorderCalls) {
    FakeRecorder recorder;
    TestRun run(Settings(30, 2), recorder);
    EXPECT_EQ(run.phase(), TestPhase::NotStarted);
    EXPECT_EQ(run.buttons(), TestButtons{});
    EXPECT_EQ(run.ReadRegistration().Family, u"Иванов"_s);
    EXPECT_FALSE(run.Answer()); // nothing asked yet

    ASSERT_TRUE(run.AskFirstQuestion());
    // The tables are checked once, when the test starts.
    EXPECT_EQ(recorder.tableChecks, 1);
    EXPECT_EQ(run.askedCount(), 1);
    // Exactly one question was read, the one on screen; the next is not fetched ahead.
    EXPECT_EQ(recorder.asked, std::vector<qint32>{run.currentQuestion()});
    EXPECT_EQ(run.question().text, u"Вопрос "_s + QString::number(run.currentQuestion()));
    EXPECT_FALSE(run.buttons().answer); // the options are still appearing
    // A press that comes too early gives an empty step and does not reach the recorder.
    EXPECT_FALSE(run.Answer());
    EXPECT_TRUE(recorder.answers.empty());

    // An option clicked while they appear counts.
    EXPECT_TRUE(run.Choose(3));
    ShowOptions(run);
    EXPECT_TRUE(run.buttons().answer);
    EXPECT_EQ(run.chosenOption(), 3);
    // Replaces the 3 chosen before: the choice stays open until the answer is given.
    run.Choose(RightOf(run));
    const qint32 first = run.currentQuestion();
    const auto step = run.Answer();
    ASSERT_TRUE(step);
    EXPECT_TRUE(step->verdict.right);
    EXPECT_FALSE(step->last);
    EXPECT_EQ(run.rightCount(), 1);
    EXPECT_EQ(run.wrongCount(), 0);
    EXPECT_EQ(run.phase(), TestPhase::Answered);
    EXPECT_FALSE(run.buttons().answer);
    EXPECT_FALSE(run.Answer()); // a second press while the options disappear
    ASSERT_EQ(recorder.answers.size(), 1u);
    EXPECT_EQ(recorder.answers[0].ordinal, 1);
    EXPECT_EQ(recorder.answers[0].number, first);

    // The chain has hidden the options: the next question, no option chosen for it yet.
    EXPECT_TRUE(run.ChainEnded());
    EXPECT_EQ(run.askedCount(), 2);
    // A question that was drawn is not asked again at the next step.
    EXPECT_NE(run.currentQuestion(), first);
    EXPECT_EQ(run.chosenOption(), 0);
    ShowOptions(run);
    const auto last = run.Answer(); // none chosen: recorded as 0
    ASSERT_TRUE(last);
    EXPECT_FALSE(last->verdict.right);
    EXPECT_TRUE(last->last);
    EXPECT_EQ(recorder.answers[1].chosen, 0);
    EXPECT_EQ(run.wrongCount(), 1);
    // The last answer ends the test at once: no chain, no further question.
    EXPECT_FALSE(run.ChainEnded());
    EXPECT_EQ(recorder.asked.size(), 2u);

    // One right and one wrong answer out of two give the grade 3.
    EXPECT_EQ(run.Finish().grade, 3);
    EXPECT_EQ(run.phase(), TestPhase::Finished);
    EXPECT_EQ(run.buttons(), TestButtons{});
    EXPECT_FALSE(run.Choose(2)); // a click after the end changes nothing
    // A second Finish is harmless to the record: the recorder is not called again and its count
    // stays at 1.
    run.Finish();
    EXPECT_EQ(recorder.finishes, 1);
}

TEST(TestRun, AnAnswerThatCannotBeRecordedIsNotCountedAndCanBeGivenAgain) {
    FakeRecorder recorder;
    TestRun run(Settings(30, 3), recorder);
    ASSERT_TRUE(run.AskFirstQuestion());
    ShowOptions(run);
    run.Choose(RightOf(run));
    recorder.appendFails = true;
    // The fault passes through the run to the caller, and the checks below show that the run's own
    // state did not move: same phase, same choice, no count.
    EXPECT_THROW(run.Answer(), common::AppError);
    EXPECT_EQ(run.phase(), TestPhase::OptionsShown);
    EXPECT_TRUE(run.buttons().answer);
    EXPECT_EQ(run.rightCount(), 0);
    EXPECT_EQ(run.chosenOption(), RightOf(run)); // still marked
    recorder.appendFails = false;
    // Given again without a new choice. Only one row exists afterwards, so the failed attempt left
    // none behind.
    ASSERT_TRUE(run.Answer());
    EXPECT_EQ(run.rightCount(), 1);
    EXPECT_EQ(recorder.answers.size(), 1u);
}

TEST(TestRun, AResultThatCannotBeRecordedLeavesTheTestUnfinished) {
    FakeRecorder recorder;
    TestRun run(Settings(30, 1), recorder);
    ASSERT_TRUE(run.AskFirstQuestion());
    ShowOptions(run);
    ASSERT_TRUE(run.Answer());
    // Set after the last answer has been recorded, so only the writing of the result fails.
    recorder.appendFails = true;
    EXPECT_THROW(run.Finish(), common::AppError);
    // The phase stays Answered, and since the review and the statistics open only from Finished,
    // both are refused.
    EXPECT_EQ(run.phase(), TestPhase::Answered);
    EXPECT_FALSE(run.OpenReview());
    EXPECT_FALSE(run.OpenStatistics());
    EXPECT_FALSE(run.hasQuestionPage());
}

TEST(TestRun, StartWithoutQuestionsOrWithoutTables) {
    FakeRecorder recorder;
    // A bank of 1 leaves no question to draw, so the start is refused with false, without an
    // exception and before the tables are checked.
    TestRun none(Settings(1, 10), recorder);
    EXPECT_FALSE(none.AskFirstQuestion());
    EXPECT_EQ(recorder.tableChecks, 0);
    EXPECT_EQ(none.phase(), TestPhase::NotStarted);

    recorder.tablesFail = true;
    TestRun noTables(Settings(30, 10), recorder);
    // The table check comes before the first question is read, and its fault leaves the run as if
    // it had not been started.
    EXPECT_THROW(noTables.AskFirstQuestion(), common::AppError);
    EXPECT_TRUE(recorder.asked.empty()); // nothing asked into a test that could not record it
    EXPECT_EQ(noTables.phase(), TestPhase::NotStarted);
}

TEST(TestRun, ZeroOrFewerAskedEndsWithTheFirstAnswer) {
    // ApplyLimits passes 0 and -3 on unchanged. One question is still asked, and its answer, the
    // first, already reaches such a count.
    for (const qint32 asked : {0, -3}) {
        FakeRecorder recorder;
        TestRun run(Settings(30, asked), recorder);
        ASSERT_TRUE(run.AskFirstQuestion());
        ShowOptions(run);
        EXPECT_TRUE(run.Answer()->last);
    }
}

TEST(TestRun, TextComesInAtOnceOrSlides) {
    FakeRecorder recorder;
    TestRun still(Settings(30, 3), recorder);
    // The only difference from the other run is a speedShift of 4 instead of 0, so that value
    // alone decides between sliding and not. Sharing the recorder does no harm, as only the way
    // the text comes in is compared.
    TestRun sliding(Settings(30, 3, 4), recorder);
    for (TestRun* run : {&still, &sliding}) {
        ASSERT_TRUE(run->AskFirstQuestion());
    }
    EXPECT_EQ(still.textEntry(), TextEntry::AtOnce);
    // The first question has no earlier text to move out of the way, so it only slides in; the
    // later ones slide the old text out first.
    EXPECT_EQ(sliding.textEntry(), TextEntry::SlideIn);
    // Two rounds of three questions: a third answer would be the last, and ChainEnded would then
    // return false.
    for (int i = 0; i < 2; ++i) {
        for (TestRun* run : {&still, &sliding}) {
            ShowOptions(*run);
            ASSERT_TRUE(run->Answer());
            ASSERT_TRUE(run->ChainEnded());
        }
        EXPECT_EQ(still.textEntry(), TextEntry::AtOnce);
        EXPECT_EQ(sliding.textEntry(), TextEntry::SlideOutAndIn);
    }
}

TEST(TestRun, QuestionPageOnlyWhileTheQuestionIsOnScreen) {
    FakeRecorder recorder;
    TestRun run(Settings(30, 10), recorder);
    ASSERT_TRUE(run.AskFirstQuestion());
    // Both kinds of question must turn up among the ten, or one half of the rule would go untested
    // without notice.
    bool sawPage = false, sawNone = false;
    for (int i = 1; i <= 10; ++i) {
        const bool even = run.currentQuestion() % 2 == 0;
        EXPECT_EQ(run.hasQuestionPage(), even);
        (even ? sawPage : sawNone) = true;
        ShowOptions(run);
        const auto step = run.Answer();
        if (!step->last) {
            EXPECT_EQ(run.hasQuestionPage(), even); // still there while the options disappear
            run.ChainEnded();
        }
    }
    EXPECT_TRUE(sawPage && sawNone);
    // The page is gone as soon as the last answer is given, before Finish is called.
    EXPECT_FALSE(run.hasQuestionPage());
    run.Finish();
    EXPECT_FALSE(run.hasQuestionPage());
}

struct ReviewCase {
    const char* name;
    // With one question there is no step at all, with two each question is an end, and with ten
    // there are questions in between.
    qint32 asked;
};
// A row prints as its name, so that its CTest name stays the same from run to run.
void PrintTo(const ReviewCase& c, std::ostream* out) {
    *out << c.name;
}
class Review : public ::testing::TestWithParam<ReviewCase> {};
TEST_P(Review, CursorAndButtonsWalkTheAskedQuestionsInOrder) {
    const qint32 asked = GetParam().asked;
    FakeRecorder recorder;
    TestRun run(Settings(30, asked), recorder);
    TakeTest(run, [](int) { return true; });
    EXPECT_TRUE(recorder.reviewed.empty()); // nothing reviewed before it is opened

    for (int opening = 0; opening < 2; ++opening) { // reopened, it starts at the first again
        ASSERT_TRUE(run.OpenReview());
        EXPECT_EQ(run.phase(), TestPhase::Review);
        EXPECT_EQ(run.reviewIndex(), 1);
        // The flags are answer, back and forward. The extra parentheses keep the commas inside the
        // braces from splitting the macro's arguments.
        EXPECT_EQ((run.buttons()), (TestButtons{false, false, asked > 1}));
        for (qint32 i = 2; i <= asked; ++i) {
            run.ReviewNext();
            EXPECT_EQ(run.reviewIndex(), i);
            EXPECT_EQ((run.buttons()), (TestButtons{false, true, i < asked}));
            // The page follows the question that was drawn at this place, not the place itself: it
            // is there when the drawn number is even.
            EXPECT_EQ(run.hasReviewPage(), run.drawnQuestion(i) % 2 == 0);
        }
        run.ReviewNext(); // at the end: nothing moves
        EXPECT_EQ(run.reviewIndex(), asked);
        for (qint32 i = asked - 1; i >= 1; --i) {
            run.ReviewPrevious();
            EXPECT_EQ(run.reviewIndex(), i);
            // Forward is always on here, since each place reached on the way back is before the
            // last one.
            EXPECT_EQ((run.buttons()), (TestButtons{false, i > 1, true}));
        }
        // A step back from the first question does not move the cursor.
        run.ReviewPrevious();
        EXPECT_EQ(run.reviewIndex(), 1);
        EXPECT_EQ(run.reviewItem().text, u"Вопрос "_s + QString::number(run.drawnQuestion(1)));
        EXPECT_FALSE(run.OpenStatistics()); // the review covers the result panel's buttons
        run.CloseReview();
        EXPECT_EQ(run.phase(), TestPhase::Finished);
        // Closing drops the page of the reviewed question, even when its number is even.
        EXPECT_FALSE(run.hasReviewPage());
    }
    // Every step read the item it shows, in the order of the walk.
    std::vector<qint32> walk;
    // Steps refused at either end read nothing and so are not in the list. With two questions one
    // opening reads first, second, first, which makes six reads for both openings.
    for (int opening = 0; opening < 2; ++opening) {
        walk.push_back(run.drawnQuestion(1));
        for (qint32 i = 2; i <= asked; ++i) {
            walk.push_back(run.drawnQuestion(i));
        }
        for (qint32 i = asked - 1; i >= 1; --i) {
            walk.push_back(run.drawnQuestion(i));
        }
    }
    EXPECT_EQ(recorder.reviewed, walk);
}
INSTANTIATE_TEST_SUITE_P(Table, Review,
                         ::testing::Values(ReviewCase{"one", 1}, ReviewCase{"two", 2},
                                           ReviewCase{"ten", 10}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(TestRun, StatisticsAndReviewAreOpenedOnlyFromTheResultPanel) {
    FakeRecorder recorder;
    TestRun run(Settings(30, 2), recorder);
    EXPECT_FALSE(run.OpenReview());
    EXPECT_FALSE(run.OpenStatistics());
    // Only the first answer is right, so the counts of right and wrong are one each.
    TakeTest(run, [](int ordinal) { return ordinal == 1; });
    EXPECT_EQ(run.result().rightCount, 1);
    EXPECT_EQ(run.result().wrongCount, 1);
    ASSERT_TRUE(run.OpenStatistics());
    EXPECT_EQ(run.phase(), TestPhase::Statistics);
    ASSERT_EQ(run.resultSource().ResultRowCount(), 1);
    // The row is the recorder's own, which shows that the run hands its recorder on as the source
    // of the statistics.
    EXPECT_EQ(run.resultSource().ResultRowRange(0, 1).at(0).value(1), u"09:00:00"_s);
    // The review is refused while the statistics are open; they must be closed first to return to
    // Finished.
    EXPECT_FALSE(run.OpenReview());
    run.CloseStatistics();
    EXPECT_EQ(run.phase(), TestPhase::Finished);
    EXPECT_TRUE(run.OpenReview());
}

struct PaddedCase {
    qint32 count;
    const char16_t* text;
};
// A row prints as its name, so that its CTest name stays the same from run to run.
void PrintTo(const PaddedCase& c, std::ostream* out) {
    *out << "Count" << c.count;
}
class PaddedCount : public ::testing::TestWithParam<PaddedCase> {};
TEST_P(PaddedCount, ShowsTheCountWithItsBlanks) {
    // The namespace is needed: inside this test the plain name PaddedCount means the fixture
    // class, which hides the function.
    EXPECT_EQ(knowledgetest::PaddedCount(GetParam().count), QString::fromUtf16(GetParam().text));
}
// Counts are set to the right in four places: 9 gets three blanks and 50 gets two. The row names
// come from PrintTo, as in Count10.
INSTANTIATE_TEST_SUITE_P(Counts, PaddedCount,
                         ::testing::Values(PaddedCase{0, u"   0"}, PaddedCase{9, u"   9"},
                                           PaddedCase{10, u"  10"}, PaddedCase{50, u"  50"}),
                         [](const auto& info) { return ::testing::PrintToString(info.param); });

struct LimitCase {
    const char* name;
    qint32 nQuestions, nQuestionsTest, speedShift, delayItem;
    bool hasQuestions;
    // What ApplyLimits must give for the settings above. When hasQuestions is false, asked is not
    // compared and its value in the row means nothing.
    qint32 asked, shift, delay;
};
// A row prints as its name, so that its CTest name stays the same from run to run.
void PrintTo(const LimitCase& c, std::ostream* out) {
    *out << c.name;
}
class Limits : public ::testing::TestWithParam<LimitCase> {};
TEST_P(Limits, SettingsBeyondTheLimits) {
    const LimitCase& c = GetParam();
    TestSettings s;
    s.nQuestions = c.nQuestions;
    s.nQuestionsTest = c.nQuestionsTest;
    s.speedShift = c.speedShift;
    s.delayItem = c.delayItem;
    const RunSettings r = ApplyLimits(s);
    EXPECT_EQ(r.hasQuestions, c.hasQuestions);
    // Without questions the number to ask is left open, so a change to it there does not fail the
    // test.
    if (c.hasQuestions) {
        EXPECT_EQ(r.nQuestionsTest, c.asked);
    }
    EXPECT_EQ(r.speedShift, c.shift);
    EXPECT_EQ(r.delayItem, c.delay);
}
// A bank of N gives N - 1 questions: 8 allows 7 of the 10 wanted, 2 allows one, and 1 or less
// none. Above that stands a limit of 50, so 80 out of 200 becomes 50. Zero and negative numbers to
// ask pass through unchanged. A shift below 0 becomes 0, and a delay below 1 becomes 1, so -20 and
// 0 both give 1.
INSTANTIATE_TEST_SUITE_P(
    Table, Limits,
    ::testing::Values(LimitCase{"defaults", 30, 10, 0, 50, true, 10, 0, 50},
                      LimitCase{"over50", 200, 80, 4, 1, true, 50, 4, 1},
                      LimitCase{"overBank", 8, 10, 0, 50, true, 7, 0, 50},
                      LimitCase{"zeroAsked", 30, 0, 0, 50, true, 0, 0, 50},
                      LimitCase{"negativeAsked", 30, -3, 0, 50, true, -3, 0, 50},
                      LimitCase{"oneNumber", 2, 10, 0, 50, true, 1, 0, 50},
                      LimitCase{"noQuestions", 1, 10, 0, 50, false, 0, 0, 50},
                      LimitCase{"negativeBank", -5, 10, 0, 50, false, 0, 0, 50},
                      LimitCase{"negativeSpeeds", 30, 10, -7, -20, true, 10, 0, 1},
                      LimitCase{"zeroDelay", 30, 10, 0, 0, true, 10, 0, 1}),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace
