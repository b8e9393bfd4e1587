// The order of a test as the recorder keeps it, alone: every request in every state of a test of
// two questions, accepted or refused with its reason; the draw; and steps taken out of order.

#include "knowledgetest/core/RecorderSession.h"

#include <array>
#include <gtest/gtest.h>
#include <optional>
#include <ostream>
#include <stdexcept>
#include <string>

using namespace knowledgetest;

namespace {

// SessionIn and DrawnNumbers both use this seed. That is what lets a separate QuestionDraw
// foretell the numbers a session draws, so the two must not get different seeds.
constexpr std::uint32_t kSeed = 9;

// The question count is an exclusive upper bound, so 5 gives the numbers 1 to 4. DrawnNumbers
// passes the same 5 to its draw, and the two must change together.
RunSettings TwoOfFour() {
    TestSettings settings;
    settings.nQuestions = 5; // questions 1..4
    settings.nQuestionsTest = 2;
    return ApplyLimits(settings);
}

// The order of the enumerators matters: SessionIn compares states with >=, so each must stand
// after the states a test passes through to reach it.
enum class State { NotBegun, Begun, Asked, Between, AllAnswered, Finished };
constexpr std::array kStates{State::NotBegun, State::Begun,       State::Asked,
                             State::Between,  State::AllAnswered, State::Finished};
const char* NameOf(State state) {
    switch (state) {
    case State::NotBegun:
        return "not begun";
    case State::Begun:
        return "begun";
    case State::Asked:
        return "first question asked";
    case State::Between:
        return "first answered";
    case State::AllAnswered:
        return "both answered";
    case State::Finished:
        return "finished";
    }
    // Every enumerator returns inside the switch; this line only gives the function a value on the
    // remaining path.
    return "?";
}

// A session brought to state by the steps a test takes.
RecorderSession SessionIn(State state) {
    RecorderSession session(TwoOfFour(), kSeed);
    // Runs a step when the wanted state is that step's state or a later one. For State::Between
    // the steps of Begun, Asked and Between run, and those of AllAnswered and Finished are
    // skipped.
    const auto take = [&](State reached, auto step) {
        if (state >= reached) {
            step();
        }
    };
    take(State::Begun, [&] { session.Begun(); });
    // Draw only names the question; it becomes pending through Asked, and Answered needs a pending
    // one.
    take(State::Asked, [&] { session.Asked(session.Draw()); });
    take(State::Between, [&] { session.Answered(); });
    take(State::AllAnswered, [&] {
        session.Asked(session.Draw());
        session.Answered();
    });
    take(State::Finished, [&] { session.Finished(); });
    return session;
}

// The numbers the session draws first and second, and one it never asks.
struct Numbers {
    qint32 first = 0;
    qint32 second = 0;
    qint32 never = 0;
};
// Repeats the session's draw outside the session, so the expected numbers don't come from the code
// under test.
Numbers DrawnNumbers() {
    QuestionDraw draw(kSeed);
    // Values in a braced list are evaluated left to right, so first does receive the first draw.
    Numbers n{draw.Next(5), draw.Next(5), 1};
    // Two numbers are taken, so the search stops at 3 at the latest, still within 1 to 4. With 1
    // and 2 drawn it goes 1, 2, 3.
    while (n.never == n.first || n.never == n.second) {
        ++n.never;
    }
    return n;
}

using Check = std::optional<SessionRefusal> (*)(const RecorderSession&, const Numbers&);
// The answer the window would give next: the pending question (the first drawn where none is
// pending) in the next place.
GivenAnswer NextAnswer(const RecorderSession& s, const Numbers& n, qint32 chosen) {
    // Places count from 1. After one answer with nothing pending this gives place 2 with the first
    // drawn question, which the session must refuse.
    return {s.answered() + 1, s.pending().value_or(n.first), chosen};
}

constexpr std::optional<SessionRefusal> ok = std::nullopt;
constexpr auto kOrder = SessionRefusal::OutOfOrder;
constexpr auto kNotDue = SessionRefusal::QuestionNotDue;
constexpr auto kChoice = SessionRefusal::ChoiceOutOfRange;
constexpr auto kAnswer = SessionRefusal::AnswerOutOfOrder;
constexpr auto kNotOver = SessionRefusal::TestNotOver;
constexpr auto kReview = SessionRefusal::ReviewOutOfOrder;

struct RequestCase {
    const char* name;
    // A plain function pointer, so the lambdas in the table can't capture anything; the drawn
    // numbers reach them as an argument.
    Check check;
    // In the order of kStates: not begun, begun, asked, first answered, both answered, finished.
    std::array<std::optional<SessionRefusal>, 6> expected;
};
// A row prints as its name, so that its CTest name stays the same from run to run.
void PrintTo(const RequestCase& c, std::ostream* out) {
    *out << c.name;
}

// The rows also fix which refusal wins when several apply. Outside a running test the order
// refusal comes first, even for option 6. Within it a bad option is reported before a missing
// question, as the "begun" column of answerOptionSix shows.
const RequestCase kRequests[] = {
    {"begin",
     [](const RecorderSession& s, const Numbers&) { return s.OrderRefusal(SessionRequest::Begin); },
     {ok, kOrder, kOrder, kOrder, kOrder, kOrder}},
    {"question",
     [](const RecorderSession& s, const Numbers&) { return s.QuestionRefusal(); },
     {kOrder, ok, kNotDue, ok, kNotDue, kOrder}},
    {"questionFirstDrawn",
     [](const RecorderSession& s, const Numbers& n) { return s.QuestionRefusal(n.first); },
     {kOrder, ok, kNotDue, kNotDue, kNotDue, kOrder}},
    {"questionNeverDrawn",
     [](const RecorderSession& s, const Numbers& n) { return s.QuestionRefusal(n.never); },
     {kOrder, ok, kNotDue, ok, kNotDue, kOrder}},
    {"questionZero",
     [](const RecorderSession& s, const Numbers&) { return s.QuestionRefusal(0); },
     {kOrder, kNotDue, kNotDue, kNotDue, kNotDue, kOrder}},
    {"answer",
     [](const RecorderSession& s, const Numbers& n) {
         return s.AnswerRefusal(NextAnswer(s, n, 3));
     },
     {kOrder, kAnswer, ok, kAnswer, kAnswer, kOrder}},
    {"answerNoneChosen",
     [](const RecorderSession& s, const Numbers& n) {
         // Option 0 stands for no choice and is accepted like a real option.
         return s.AnswerRefusal(NextAnswer(s, n, 0));
     },
     {kOrder, kAnswer, ok, kAnswer, kAnswer, kOrder}},
    {"answerAnotherQuestion",
     [](const RecorderSession& s, const Numbers& n) {
         return s.AnswerRefusal({s.answered() + 1, n.never, 3});
     },
     {kOrder, kAnswer, kAnswer, kAnswer, kAnswer, kOrder}},
    {"answerAnotherPlace",
     [](const RecorderSession& s, const Numbers& n) {
         GivenAnswer answer = NextAnswer(s, n, 3);
         // Only the place is wrong here: with the first question pending the answer says place 2
         // instead of 1, so the refusal can't come from the question number.
         ++answer.ordinal;
         return s.AnswerRefusal(answer);
     },
     {kOrder, kAnswer, kAnswer, kAnswer, kAnswer, kOrder}},
    {"answerOptionSix",
     [](const RecorderSession& s, const Numbers& n) {
         return s.AnswerRefusal(NextAnswer(s, n, 6));
     },
     {kOrder, kChoice, kChoice, kChoice, kChoice, kOrder}},
    {"answerOptionMinusOne",
     [](const RecorderSession& s, const Numbers& n) {
         return s.AnswerRefusal(NextAnswer(s, n, -1));
     },
     {kOrder, kChoice, kChoice, kChoice, kChoice, kOrder}},
    {"finish",
     [](const RecorderSession& s, const Numbers&) { return s.FinishRefusal(); },
     {kOrder, kNotOver, kNotOver, kNotOver, ok, kOrder}},
    {"reviewFirstDrawn",
     [](const RecorderSession& s, const Numbers& n) { return s.ReviewRefusal(n.first); },
     {kReview, kReview, kReview, kReview, kReview, ok}},
    {"reviewNeverDrawn",
     [](const RecorderSession& s, const Numbers& n) { return s.ReviewRefusal(n.never); },
     {kReview, kReview, kReview, kReview, kReview, kReview}},
    {"statistics",
     [](const RecorderSession& s, const Numbers&) {
         return s.OrderRefusal(SessionRequest::Statistics);
     },
     {ok, ok, ok, ok, ok, ok}},
    {"registrationJournalOrUnknown",
     [](const RecorderSession& s, const Numbers&) { return s.OrderRefusal(SessionRequest::Other); },
     {ok, ok, ok, ok, ok, kOrder}},
};

// Turns both sides of the comparison into text, so a failed check prints the refusal's number or
// "accepted".
std::string Shown(const std::optional<SessionRefusal>& refusal) {
    return refusal ? "refusal " + std::to_string(static_cast<int>(*refusal)) : "accepted";
}

class EveryState : public ::testing::TestWithParam<RequestCase> {};
TEST_P(EveryState, AcceptedOrRefusedWithItsReason) {
    const RequestCase& c = GetParam();
    const Numbers numbers = DrawnNumbers();
    for (std::size_t i = 0; i < kStates.size(); ++i) {
        // Each state gets a fresh session, and it is const because asking whether a request would
        // be refused must not change it.
        const RecorderSession session = SessionIn(kStates[i]);
        EXPECT_EQ(Shown(c.check(session, numbers)), Shown(c.expected[i])) << NameOf(kStates[i]);
    }
}
// The row's name becomes part of the test's name, so it must be unique and hold no spaces or
// punctuation.
INSTANTIATE_TEST_SUITE_P(Table, EveryState, ::testing::ValuesIn(kRequests),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(RecorderSession, TheRecorderDrawsEachQuestionOnceAndTheSameUntilItIsAsked) {
    const Numbers numbers = DrawnNumbers();
    RecorderSession session(TwoOfFour(), kSeed);
    session.Begun();
    EXPECT_EQ(session.Draw(), numbers.first);
    // Drawing again doesn't advance the order; only after Asked and Answered does the next draw
    // give the second number.
    EXPECT_EQ(session.Draw(), numbers.first); // its read failed: the same question again
    session.Asked(numbers.first);
    EXPECT_EQ(session.pending(), numbers.first);
    session.Answered();
    EXPECT_EQ(session.Draw(), numbers.second);
}

TEST(RecorderSession, ATestOfNoCountAsksOneQuestionAndNoQuestionsAskNone) {
    TestSettings settings;
    // A count of zero is raised to one by ApplyLimits, so a single answer is enough for the finish
    // to be accepted.
    settings.nQuestionsTest = 0;
    RecorderSession one(ApplyLimits(settings), kSeed);
    one.Begun();
    one.Asked(one.Draw());
    one.Answered();
    EXPECT_EQ(one.FinishRefusal(), std::nullopt);
    EXPECT_EQ(one.QuestionRefusal(), SessionRefusal::QuestionNotDue);

    // With an exclusive bound of 1 the range is empty. The request is refused as not due, while
    // calling Draw regardless throws.
    settings.nQuestions = 1; // no question can be drawn
    RecorderSession none(ApplyLimits(settings), kSeed);
    none.Begun();
    EXPECT_EQ(none.QuestionRefusal(), SessionRefusal::QuestionNotDue);
    EXPECT_THROW(none.Draw(), std::logic_error);
}

// The refusal methods return a reason for a bad request, whereas the steps themselves throw, so a
// caller has to check before it takes a step.
TEST(RecorderSession, AStepOutOfOrderIsAProgrammingError) {
    RecorderSession session(TwoOfFour(), kSeed);
    EXPECT_THROW(session.Draw(), std::logic_error); // not begun
    session.Begun();
    EXPECT_THROW(session.Begun(), std::logic_error);
    EXPECT_THROW(session.Answered(), std::logic_error); // nothing pending
    EXPECT_THROW(session.Finished(), std::logic_error); // nothing answered
    session.Asked(session.Draw());
    EXPECT_THROW(session.Asked(DrawnNumbers().never), std::logic_error); // one is pending
}

} // namespace
