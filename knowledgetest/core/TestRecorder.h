#pragma once

// TestRecorder: the side of the knowledge test that holds its files (the question file, the
// registration file, the two tables and the access file) and alone judges, counts and records.
// The run (TestRun) asks it for what the student sees and hands it every answer; it never sees a
// right option before the test is finished, only the verdict on the answer just given.
//
// Every call is one request with one reply and every value is plain data, so the recorder can live
// in another process behind a pipe. The order of the calls in one test:
//
//   Registration, BeginTest, then per question: DrawQuestion, Question(number), Answer(...);
//   after the last answer: Finish; then any number of Review(number) for the asked numbers.
//
// A recorder refuses a call out of this order (RecorderSession.h: a question before the begin, an
// answer with no question pending, a second answer to one question, a finish before the last
// answer, anything but the review and the statistics after the finish) with RecorderRefusal,
// records nothing and keeps its state. Any other common::AppError leaves the state as it was too:
// the call may come again, and its kind says whether that can help (Retryable: a busy table, a
// lost server).

#include "common/core/AppError.h"
#include "knowledgetest/core/QuestionBank.h"

#include <QString>
#include <QStringList>
#include <functional>
#include <string>
#include <vector>

namespace knowledgetest {

// A call the recorder's rules refuse (out of order, out of range, over a limit of attempts): the
// request is at fault (Kind::User), no retry can help, and a recorder behind a pipe ends the
// session on it.
class RecorderRefusal : public common::AppError {
public:
    explicit RecorderRefusal(const QString& text) : AppError(Kind::User, text) {}
    explicit RecorderRefusal(const std::string& text) : AppError(Kind::User, text) {}
};

// The session with the recorder is over (a refusal: Kind::User; no reply in time, the recorder
// gone: Kind::System): no further call reaches it, so it is never Kind::Retryable. The text says
// what became of the test.
class RecorderSessionEnded : public common::AppError {
public:
    RecorderSessionEnded(Kind kind, const QString& text) : AppError(kind, text) {}
};

// One answer as the student gave it.
struct GivenAnswer {
    qint32 ordinal = 0; // 1..nQuestionsTest: the question's place in this test
    qint32 number = 0;  // the question's number in the question file
    qint32 chosen = 0;  // 1..5, 0 when no option was chosen
};

// The verdict on one answer and the counters after it.
struct AnswerVerdict {
    bool right = false;
    qint32 rightCount = 0;
    qint32 wrongCount = 0;
};

// The finished test as recorded.
struct TestResult {
    qint32 rightCount = 0;
    qint32 wrongCount = 0;
    int grade = 1;
    bool passed = false;
    // Empty when the access file was written; else the writer's error, naming the file. The
    // result row is recorded either way.
    QString accessError;
};

// The most rows one ResultRowRange call returns.
inline constexpr qint32 kMaxResultRowsPerRequest = 1000;

class TestRecorder {
public:
    virtual ~TestRecorder() = default;

    // The student as the registration file names them (empty texts for what it lacks).
    virtual RegistrationRecord Registration() = 0;

    // Before the first question: both tables can take rows, and the access file is set to "not
    // passed", so that an abandoned test leaves no earlier pass standing. Throws common::AppError
    // naming the file and the fault.
    virtual void BeginTest() = 0;

    // The number of the next question, drawn by the recorder (a window never picks the questions
    // it is asked); Question is then asked for it.
    virtual qint32 DrawQuestion() = 0;

    // The question as shown, without its right option; it becomes the one pending an answer.
    virtual QuestionItem Question(qint32 number) = 0;

    // Judges the answer to the pending question, appends its row and counts it. Throws
    // common::AppError when the row cannot be appended: nothing is counted and the question
    // stays pending.
    virtual AnswerVerdict Answer(const GivenAnswer& answer) = 0;

    // Grades the test, appends the result row and writes the access file (the verdict and whose
    // result it is). Throws common::AppError
    // when the result row cannot be appended (then the access file is not written either).
    virtual TestResult Finish() = 0;

    // An asked question as the review shows it, its right option's text included.
    virtual ReviewItem Review(qint32 number) = 0;

    // The result table as the statistics view reads it, in pages (the window cannot open the
    // table itself in a protected install, and a department's table is too large to send whole).
    // The number of its rows:
    virtual qint32 ResultRowCount() = 0;
    // Rows first .. first + count - 1, oldest first (row 0 is the oldest), each field as text in
    // the table's order. Throws common::AppError when the range is not inside the table or longer
    // than kMaxResultRowsPerRequest.
    virtual std::vector<QStringList> ResultRowRange(qint32 first, qint32 count) = 0;

    // The identifier of the attempt BeginTest began; 0 before that, or where none is kept.
    virtual qint64 attempt() const { return 0; }

    // Called with true when a call has waited long enough that the window should say so, and
    // with false when that call ends; a recorder that never waits never calls it.
    virtual void setWaitingObserver(std::function<void(bool waiting)> observer) {
        static_cast<void>(observer);
    }
};

} // namespace knowledgetest
