#pragma once

// LocalRecorder: the TestRecorder that works on the test's files in the process it runs in (the
// recorder program, or the window's own process in tests), with that process's rights. A test is
// recorded only for the account that started it: a registration file that names another account
// is refused at the test's begin, before any row or change of the access file.

#include "knowledgetest/core/QuestionBank.h"
#include "knowledgetest/core/RecorderIdentity.h"
#include "knowledgetest/core/ResultTableModel.h"
#include "knowledgetest/core/StatTables.h"
#include "knowledgetest/core/TestRecorder.h"
#include "knowledgetest/core/TestSettings.h"

#include <QDateTime>
#include <functional>
#include <optional>
#include <vector>

namespace knowledgetest {

// The counters of a test: right and wrong answers so far.
class AnswerTally {
public:
    void Count(bool right);
    qint32 answered() const { return answered_; }
    qint32 right() const { return right_; }
    qint32 wrong() const { return answered_ - right_; }
    int grade() const;
    bool passed(qint32 nErrors) const;

private:
    qint32 answered_ = 0;
    qint32 right_ = 0;
};

// Each BeginTest is an attempt in the Attempts table beside the AnswerLog, with the identity's
// account and computer; its answer and result rows name it. A start over the limits is refused
// (RecorderRefusal, the row kept as refused); an attempt begun and not finished when the recorder
// goes is marked abandoned.
class LocalRecorder final : public TestRecorder {
public:
    // clock: the local date and time the rows get; identity: who started the test (the caller
    // of this process, where it runs with its caller's rights).
    LocalRecorder(TestFiles& files, qint32 nErrors,
                  std::function<QDateTime()> clock = &QDateTime::currentDateTime,
                  AttemptLimits limits = {}, RecorderIdentity identity = CaptureRecorderIdentity());
    ~LocalRecorder() override;
    LocalRecorder(const LocalRecorder&) = delete;
    LocalRecorder& operator=(const LocalRecorder&) = delete;

    const RecorderIdentity& identity() const { return identity_; }

    RegistrationRecord Registration() override;
    void BeginTest() override;
    QuestionItem Question(qint32 number) override;
    AnswerVerdict Answer(const GivenAnswer& answer) override;
    TestResult Finish() override;
    ReviewItem Review(qint32 number) override;
    qint32 ResultRowCount() override;
    std::vector<QStringList> ResultRowRange(qint32 first, qint32 count) override;
    qint64 attempt() const override { return attempt_; }

    // Marks an attempt begun and not finished abandoned (also done, errors ignored, at the end
    // of the recorder). Throws common::AppError when the table cannot be written.
    void Abandon();

private:
    TestFiles& files_;
    QuestionBank bank_;
    qint32 nErrors_;
    std::function<QDateTime()> clock_;
    std::optional<RegistrationRecord> registration_;
    // The question asked and not yet answered, with its right option.
    std::optional<knowledgetest::Question> pending_;
    qint32 pendingNumber_ = 0;
    std::vector<qint32> asked_; // numbers answered, in order
    AnswerTally tally_;
    AttemptLimits limits_;
    RecorderIdentity identity_;
    qint64 attempt_ = 0; // the attempt begun, 0 before the start
    bool abandoned_ = false;
    // The tables of this test, a server's connection kept from the start to the result row.
    AttemptTables tables_;
    // Set once the result row is stored; a finish asked again gives this same result.
    std::optional<TestResult> result_;
    // The result table as the statistics view last counted it; its pages are read from it.
    std::optional<ResultSnapshot> resultSnapshot_;
};

} // namespace knowledgetest
