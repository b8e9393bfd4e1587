#pragma once

// RecorderSession: the order of one test as the recorder keeps it, written here and nowhere
// else. The local recorder checks each of its calls against it, and the recorder's line server
// checks each request against the same session (its recorder's) to word the refusal of the
// protocol; the window's run only follows the order, it refuses nothing.
//
//   NotBegun --begin--> Begun --question--> Asked --answer--> Begun (the next question is due),
//   or, after the test's count of answers, all answered: --finish--> Finished.
//   Before the begin no question, answer or finish; after it no second begin; after the finish
//   only the review of an asked question and the statistics (the result table's rows).
//
// Every check is a pure function of the state; the steps (Begun, Asked, ...) are taken once the
// recorder has done the work, so a call whose files failed leaves the session as it was.

#include "knowledgetest/core/QuestionDraw.h"
#include "knowledgetest/core/TestRecorder.h"
#include "knowledgetest/core/TestSettings.h"

#include <QString>
#include <cstdint>
#include <optional>
#include <vector>

namespace knowledgetest {

// What a request of the window asks the recorder for.
enum class SessionRequest {
    Begin,
    Question,
    Answer,
    Finish,
    Review,
    Statistics, // the result table's row count and rows
    Other,      // the registration, a lesson's journal, any request the order does not name
};

// Why the session refuses a request.
enum class SessionRefusal {
    OutOfOrder,       // before the begin, a second begin, or after the finish
    QuestionNotDue,   // a question still unanswered, the test's count asked, none to draw, or a
                      // number already asked
    ChoiceOutOfRange, // an option other than 0 (none chosen) to 5
    AnswerOutOfOrder, // no question pending, or not the pending question or not its place
    TestNotOver,      // a finish before every question of the test has its answer
    ReviewOutOfOrder, // before the finish, or of a question not asked
};

class RecorderSession {
public:
    // settings: the questions drawn from and the test's count; seed: the draw's.
    RecorderSession(const RunSettings& settings, std::uint32_t seed);

    // The questions one test asks: nQuestionsTest, and one when that is 0 or less.
    qint32 questionsInTest() const;

    // Whether a request of this kind may come at this point at all.
    std::optional<SessionRefusal> OrderRefusal(SessionRequest request) const;
    // Whether a question may be drawn now, and whether it may be the one numbered number.
    std::optional<SessionRefusal> QuestionRefusal() const;
    std::optional<SessionRefusal> QuestionRefusal(qint32 number) const;
    std::optional<SessionRefusal> AnswerRefusal(const GivenAnswer& answer) const;
    std::optional<SessionRefusal> FinishRefusal() const;
    std::optional<SessionRefusal> ReviewRefusal(qint32 number) const;

    // The steps, each after its check passed and the recorder's work is done. A step out of
    // order is a programming error (std::logic_error).
    void Begun();
    // The number of the next question; the same again until it is asked (a question whose read
    // failed is drawn once, not again and again).
    qint32 Draw();
    void Asked(qint32 number);
    void Answered();
    void Finished();

    bool begun() const { return begun_; }
    bool finished() const { return finished_; }
    qint32 answered() const { return static_cast<qint32>(answered_.size()); }
    // The question asked and not yet answered.
    std::optional<qint32> pending() const { return pending_; }

private:
    RunSettings settings_;
    QuestionDraw draw_;
    std::optional<qint32> drawn_; // drawn and not yet asked
    std::optional<qint32> pending_;
    std::vector<qint32> answered_; // the numbers answered, in order
    bool begun_ = false;
    bool finished_ = false;
};

// The recorder's words for a refused call, as the local recorder throws them and the protocol
// sends them where it has none of its own: "Регистратор теста отклонил ..." naming the request.
QString RefusalText(SessionRequest request);

} // namespace knowledgetest
