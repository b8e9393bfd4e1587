#include "lessons/engine/core/LessonRun.h"

#include "common/core/AppError.h"
#include "lessons/lesson1/core/Lesson1Screens.h"
#include "lessons/lesson2/core/Lesson2Screens.h"

#include <gtest/gtest.h>
#include <map>
#include <ostream>
#include <string>
#include <vector>

namespace {

using lessons::AnswerOutcome;
using lessons::ButtonStates;
using lessons::LessonParameters;
using lessons::LessonRun;

// The lessons' own parameters, so that every rule tested here is the rule the lessons run by.
LessonParameters LessonOne() {
    return lesson1::Lesson1Parameters();
}

LessonParameters LessonTwo() {
    return lesson2::Lesson2Parameters();
}

// Field texts as a student typed them.
struct Fields {
    std::map<std::string, std::string, std::less<>> texts;
    lessons::FieldTexts reader() const {
        return [this](std::string_view field) {
            const auto it = texts.find(field);
            return it == texts.end() ? std::string() : it->second;
        };
    }
};

void Start(LessonRun& run, int selectorIndex = 0) {
    run.begin(selectorIndex);
    run.markStarted();
}

void GoTo(LessonRun& run, int problem) {
    while (run.currentProblem() < problem) {
        run.next();
    }
    while (run.currentProblem() > problem) {
        run.previous();
    }
}

AnswerOutcome Answer(LessonRun& run, const std::string& text) {
    Fields f;
    f.texts["Edit2"] = text;
    if (run.currentProblem() == 2) {
        f.texts["Edit3"] = text;
        f.texts["Edit4"] = text;
    }
    return run.storeAnswer(f.reader(), ',');
}

// The buttons in every state of the run: start, previous, next, answer, check.
struct StateRow {
    const char* name;
    int problem; // 0: not started
    bool allAnswered;
    bool checked;
    ButtonStates expected;
};
// A row prints as its name, so that its CTest name stays the same from run to run.
void PrintTo(const StateRow& c, std::ostream* out) {
    *out << c.name;
}

class LessonRunStates : public ::testing::TestWithParam<StateRow> {};

TEST_P(LessonRunStates, ButtonsFollowTheStateTable) {
    const StateRow& row = GetParam();
    LessonRun run(LessonOne());
    if (row.problem > 0) {
        Start(run);
        if (row.allAnswered) {
            for (int p = 1; p <= 6; ++p) {
                GoTo(run, p);
                ASSERT_EQ(Answer(run, "1"), AnswerOutcome::Stored);
            }
        }
        if (row.checked) {
            run.finishCheck();
        }
        GoTo(run, row.problem);
    }
    EXPECT_EQ(run.buttons(), row.expected);
    EXPECT_EQ(run.currentProblem(), row.problem);
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(
    All, LessonRunStates,
    ::testing::Values(
        //        name                 problem answered checked  start  prev   next   answer check
        StateRow{"NotStarted",           0, false, false, {true,  false, false, true, false}},
        StateRow{"Problem1",             1, false, false, {false, false, true,  true, false}},
        StateRow{"Problem2",             2, false, false, {false, true,  true,  true, false}},
        StateRow{"Problem5",             5, false, false, {false, true,  true,  true, false}},
        StateRow{"Problem6",             6, false, false, {false, true,  false, true, false}},
        StateRow{"AllAnsweredOn1",       1, true,  false, {false, false, true,  true, true}},
        StateRow{"AllAnsweredOn6",       6, true,  false, {false, true,  false, true, true}},
        StateRow{"CheckedOn3",           3, true,  true,  {false, true,  true,  true, false}}),
    [](const auto& info) { return std::string(info.param.name); });
// clang-format on

TEST(LessonRun, BeginTakesTheVariantFromTheSelectorAndNeedsMarkStartedToLeaveNotStarted) {
    LessonRun run(LessonOne());
    run.begin(9); // the item "0"
    EXPECT_EQ(run.variantNumber(), 10);
    EXPECT_EQ(run.currentProblem(), 1);
    // The display of problem 1 failed: the run is not started yet, "Начать" stays enabled.
    EXPECT_EQ(run.buttons(), (ButtonStates{true, false, false, true, false}));
    run.next();
    EXPECT_EQ(run.currentProblem(), 1);
    run.markStarted();
    EXPECT_FALSE(run.buttons().start);
    EXPECT_THROW(LessonRun(LessonOne()).begin(10), std::out_of_range);
}

TEST(LessonRun, MovesStayWithinTheProblemsAndNameTheClearedField) {
    LessonRun run(LessonTwo());
    Start(run);
    EXPECT_EQ(run.previous(), "Edit5");
    EXPECT_EQ(run.currentProblem(), 1);
    run.next();
    run.next();
    run.next();
    EXPECT_EQ(run.currentProblem(), 3);
}

TEST(LessonRun, CheckIsEnabledOnlyWhenEveryProblemWasAnsweredInAnyOrder) {
    for (const std::vector<int>& order :
         {std::vector<int>{1, 2, 3, 4, 5, 6}, {6, 5, 4, 3, 2, 1}, {3, 1, 1, 6, 2, 2, 5, 4}}) {
        LessonRun run(LessonOne());
        Start(run);
        for (int problem : order) {
            EXPECT_FALSE(run.buttons().check);
            GoTo(run, problem);
            ASSERT_EQ(Answer(run, "1,5"), AnswerOutcome::Stored);
        }
        EXPECT_TRUE(run.buttons().check);
        EXPECT_EQ(run.answeredCount(), 6);
    }
}

TEST(LessonRun, EmptyTestedFieldsStoreNothing) {
    LessonRun run(LessonOne());
    Fields none;
    EXPECT_EQ(run.storeAnswer(none.reader(), ','), AnswerOutcome::Empty); // before the start
    Start(run);
    EXPECT_EQ(run.storeAnswer(none.reader(), ','), AnswerOutcome::Empty);
    EXPECT_FALSE(run.answered(1));
}

TEST(LessonRun, AnUnparsableFieldStopsTheStoreAndKeepsTheEarlierAnswers) {
    LessonRun run(LessonOne());
    Start(run);
    run.next();
    Fields f;
    f.texts = {{"Edit2", "0,5"}, {"Edit3", "abc"}, {"Edit4", "0,7"}};
    try {
        run.storeAnswer(f.reader(), ',');
        FAIL() << "no error";
    } catch (const common::AppError& error) {
        EXPECT_STREQ(error.what(), "'abc' is not a valid floating point value");
    }
    EXPECT_DOUBLE_EQ(run.answer(2, 1), 0.5);
    EXPECT_EQ(run.answer(2, 2), 0.0);
    EXPECT_EQ(run.answer(2, 3), 0.0);
    // The texts go with the values: the journal's recorder reads the stored ones again.
    EXPECT_EQ(run.answerTexts(2), (std::vector<std::string>{"0,5", "", ""}));
    EXPECT_FALSE(run.answered(2));
}

TEST(LessonRun, AHiddenFieldWithTextCountsAsAnAnswerSoAnEmptyEdit2FailsToConvert) {
    // Problem 2's Edit3 keeps its text on problem 3, where only Edit2 is an answer field.
    LessonRun run(LessonOne());
    Start(run);
    GoTo(run, 3);
    Fields f;
    f.texts = {{"Edit2", ""}, {"Edit3", "0,6"}};
    EXPECT_THROW(run.storeAnswer(f.reader(), ','), common::AppError);
    EXPECT_FALSE(run.answered(3));
}

TEST(LessonRun, LessonTwoTestsOnlyEdit5AndStopsAtAnEmptyEdit6) {
    LessonRun run(LessonTwo());
    Start(run);
    GoTo(run, 3);
    Fields f;
    f.texts = {{"Edit6", "1"}};
    EXPECT_EQ(run.storeAnswer(f.reader(), ','), AnswerOutcome::Empty);
    f.texts = {{"Edit5", "2"}, {"Edit6", ""}};
    EXPECT_THROW(run.storeAnswer(f.reader(), ','), common::AppError);
    EXPECT_EQ(run.answer(3, 1), 2.0);
    EXPECT_FALSE(run.answered(3));
    f.texts = {{"Edit5", "2"}, {"Edit6", "3"}, {"Edit7", "4"},
               {"Edit8", "5"}, {"Edit9", "6"}, {"Edit10", "7"}};
    EXPECT_EQ(run.storeAnswer(f.reader(), ','), AnswerOutcome::Stored);
    EXPECT_EQ(run.answers(3), (std::vector<double>{2, 3, 4, 5, 6, 7}));
    EXPECT_TRUE(run.answered(3));
}

TEST(LessonRun, StartClearsItsAnswersButNotTheMarks) {
    LessonParameters p = LessonOne();
    p.clearedAnswers = {{2, 1}};
    LessonRun run(p);
    run.begin(0);
    run.next(); // not started yet: stays on problem 1
    run.markStarted();
    run.next();
    ASSERT_EQ(Answer(run, "4"), AnswerOutcome::Stored);
    run.begin(3);
    EXPECT_EQ(run.answer(2, 1), 0.0);
    EXPECT_EQ(run.answer(2, 2), 4.0);
    EXPECT_TRUE(run.answered(2));
    EXPECT_EQ(run.variantNumber(), 4);
}

// A second start clears the answers the lesson shows again as empty fields: every answer of
// lesson 1, and the first answer of each of lesson 2's problems (problem 3's other five stay).
struct RestartRow {
    const char* name;
    LessonParameters (*parameters)();
    std::vector<std::vector<double>> afterRestart; // per problem, answer places 1..N
};
// A row prints as its name, so that its CTest name stays the same from run to run.
void PrintTo(const RestartRow& c, std::ostream* out) {
    *out << c.name;
}

class LessonRestart : public ::testing::TestWithParam<RestartRow> {};

TEST_P(LessonRestart, ClearsTheLessonsStartAnswers) {
    const RestartRow& row = GetParam();
    LessonRun run(row.parameters());
    Start(run);
    const LessonParameters& p = run.parameters();
    for (int problem = 1; problem <= p.problemCount; ++problem) {
        GoTo(run, problem);
        Fields f;
        for (const std::string& field : p.answerFields[static_cast<std::size_t>(problem - 1)]) {
            f.texts[field] = "7";
        }
        ASSERT_EQ(run.storeAnswer(f.reader(), ','), AnswerOutcome::Stored);
    }
    run.begin(0);
    for (int problem = 1; problem <= p.problemCount; ++problem) {
        EXPECT_EQ(run.answers(problem), row.afterRestart[static_cast<std::size_t>(problem - 1)])
            << "problem " << problem;
        std::vector<std::string> texts;
        for (const double value : row.afterRestart[static_cast<std::size_t>(problem - 1)]) {
            texts.push_back(value == 0 ? "" : "7");
        }
        EXPECT_EQ(run.answerTexts(problem), texts) << "problem " << problem;
        EXPECT_TRUE(run.answered(problem)); // the marks stay
    }
}

INSTANTIATE_TEST_SUITE_P(
    Lessons, LessonRestart,
    ::testing::Values(
        RestartRow{"LessonOne",
                   &LessonOne,
                   {{0, 0, 0}, {0, 0, 0}, {0, 0, 0}, {0, 0, 0}, {0, 0, 0}, {0, 0, 0}}},
        RestartRow{
            "LessonTwo", &LessonTwo, {{0, 0, 0, 0, 0, 0}, {0, 0, 0, 0, 0, 0}, {0, 7, 7, 7, 7, 7}}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(LessonRun, AnAnswerAfterTheCheckEnablesTheCheckAgainAndTheLastAnswerCounts) {
    LessonRun run(LessonOne());
    Start(run);
    for (int p = 1; p <= 6; ++p) {
        GoTo(run, p);
        Answer(run, "1");
    }
    run.finishCheck();
    EXPECT_FALSE(run.buttons().check);
    EXPECT_TRUE(run.checked());
    ASSERT_EQ(Answer(run, "2,25"), AnswerOutcome::Stored);
    EXPECT_TRUE(run.buttons().check);
    EXPECT_EQ(run.answer(6, 1), 2.25);
}

TEST(LessonRun, RefusesInconsistentParameters) {
    LessonParameters p = LessonOne();
    p.answerFields.pop_back();
    EXPECT_THROW(LessonRun{p}, std::invalid_argument);
    p = LessonOne();
    p.answerFields[1] = {"Edit2", "Edit3", "Edit4", "Edit5"};
    EXPECT_THROW(LessonRun{p}, std::invalid_argument);
}

TEST(LessonRun, TheResultsHeadingIsTheCaptionACommaABlankAndTheNameAsTyped) {
    EXPECT_EQ(lessons::ResultsHeading("ABC"), "Вот Ваш результат, ABC");
    EXPECT_EQ(lessons::ResultsHeading(""), "Вот Ваш результат, ");
    EXPECT_EQ(lessons::ResultsHeading(" Иванов  И.И. "), "Вот Ваш результат,  Иванов  И.И. ");
}

} // namespace
