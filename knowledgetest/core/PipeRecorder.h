#pragma once

// PipeRecorder: the TestRecorder of the test's window, a recorder process (testrecorder) started
// as a child and spoken to over its standard input and output in the line protocol of
// RecorderProtocol.h. The window so never opens the question file, the registration file, the
// tables or the access file itself: in a protected install it could not.
//
// A request waits for its reply in a local event loop on the process's signals, so the window
// keeps drawing itself (the student's clicks and keys wait until the reply), and a request that
// takes longer than waitingAfterMs is announced to the waiting observer. A reply is taken only
// when it carries the pending request's number; an older one is dropped. "retry" throws
// common::AppError of Kind::Retryable (the call may come again); "refused", no reply within
// replyTimeoutMs, a recorder that ended or broke the protocol end the session:
// RecorderSessionEnded, the pipe is closed and never used again, and the text says what became of
// the test.

#include "knowledgetest/core/TestRecorder.h"

#include <QProcess>
#include <QString>
#include <QStringList>

namespace knowledgetest {

struct PipeTimes {
    int replyTimeoutMs = 60000; // a table append may wait up to its busy timeout for other writers
    int waitingAfterMs = 1000;  // then the window says that it waits
};

class PipeRecorder final : public TestRecorder {
public:
    // When the recorder's greeting is waited for: at once, or by AwaitGreeting (or the first
    // request), so that the recorder starts while the program does other work.
    enum class Greeting { Await, Later };

    // Starts program with arguments and greets it. Throws common::AppError naming the program
    // (with Greeting::Later, AwaitGreeting throws it).
    PipeRecorder(const QString& program, const QStringList& arguments, PipeTimes times = {},
                 Greeting greeting = Greeting::Await);
    // Closes the pipe: a recorder whose test is not finished ends without writing a pass.
    ~PipeRecorder() override;
    PipeRecorder(const PipeRecorder&) = delete;
    PipeRecorder& operator=(const PipeRecorder&) = delete;

    // Waits for the start and the greeting's reply, once. Throws common::AppError naming the
    // program when it did not start or speaks another version, or as a request does.
    void AwaitGreeting();

    RegistrationRecord Registration() override;
    void BeginTest() override;
    qint32 DrawQuestion() override;
    QuestionItem Question(qint32 number) override;
    AnswerVerdict Answer(const GivenAnswer& answer) override;
    TestResult Finish() override;
    ReviewItem Review(qint32 number) override;
    qint32 ResultRowCount() override;
    std::vector<QStringList> ResultRowRange(qint32 first, qint32 count) override;
    qint64 attempt() const override { return attempt_; }
    void setWaitingObserver(std::function<void(bool waiting)> observer) override;

    // A "journal" request of a lesson's window (the fields after its name); the values of the
    // reply, exactly count of them. Throws as every request does.
    QStringList Journal(const QStringList& fields, qsizetype count);

    // Why the session ended; empty while it goes on.
    const QString& endedBecause() const { return ended_; }

private:
    // What a request may have recorded, for the words on a session that ended during it.
    enum class Records { Nothing, Start, Answer, Result };

    // Sends one request and returns the reply's values after "ok" (exactly count of them).
    QStringList Request(const QStringList& request, qsizetype count, Records records);
    // Sends the request (none: the reply to the greeting is awaited) and returns the reply as
    // Request does.
    QStringList Exchange(const QStringList* request, qsizetype count, Records records);
    // The fields after the number of the next line that answers the pending request.
    QStringList ReadReply(Records records);
    // The next line from the recorder, waiting up to the deadline; nothing when none came.
    std::optional<QByteArray> WaitForLine(qint64 deadlineMs, Records records);
    // A refusal is the request's fault (Kind::User); any other end is the recorder's or the
    // pipe's (Kind::System).
    [[noreturn]] void EndSession(const QString& text,
                                 common::AppError::Kind kind = common::AppError::Kind::System);
    static QString Outcome(Records records);
    [[noreturn]] void ProtocolBroken(Records records);

    QString program_;
    PipeTimes times_;
    std::function<void(bool)> waiting_;
    qint32 sequence_ = 0;
    bool greetingPending_ = false;
    bool busy_ = false;
    QString ended_;
    common::AppError::Kind endedKind_ = common::AppError::Kind::System;
    qint64 attempt_ = 0;
    qint32 drawnNumber_ = 0;
    QuestionItem drawn_; // the question the recorder drew, until it is asked for
    QProcess process_;
};

} // namespace knowledgetest
