#pragma once

// LocalRecorder: the TestRecorder that works on the test's files in the process it runs in (the
// recorder program, or the window's own process in tests), with that process's rights. A test is
// recorded only for the account that started it: a registration file that names another account
// is refused at the test's begin, before any row or change of the access file.

#include "knowledgetest/core/Grading.h"
#include "knowledgetest/core/QuestionBank.h"
#include "knowledgetest/core/RecorderIdentity.h"
#include "knowledgetest/core/RecorderSession.h"
#include "knowledgetest/core/ResultTableModel.h"
#include "knowledgetest/core/StatTables.h"
#include "knowledgetest/core/TestRecorder.h"
#include "knowledgetest/core/TestSettings.h"

#include <QDateTime>
#include <functional>
#include <optional>
#include <vector>

namespace knowledgetest {

// Each BeginTest is an attempt in the Attempts table beside the AnswerLog, with the identity's
// account and computer; its answer and result rows name it. A start over the limits is refused
// (RecorderRefusal, the row kept as refused); an attempt begun and not finished when the recorder
// goes is marked abandoned. Every call is checked against the test's order (RecorderSession):
// one out of order is refused with RecorderRefusal and changes nothing.
class LocalRecorder final : public TestRecorder {
public:
    // settings: the test's limits (questions, count, nErrors, attempts); seed: the question
    // draw's; clock: the local date and time the rows get; identity: who started the test (the
    // caller of this process, where it runs with its caller's rights).
    LocalRecorder(TestFiles& files, const RunSettings& settings, std::uint32_t seed,
                  std::function<QDateTime()> clock = &QDateTime::currentDateTime,
                  RecorderIdentity identity = CaptureRecorderIdentity());
    ~LocalRecorder() override;
    LocalRecorder(const LocalRecorder&) = delete;
    LocalRecorder& operator=(const LocalRecorder&) = delete;

    const RecorderIdentity& identity() const { return identity_; }
    // The order of this recorder's test, for the line server's words on a refusal.
    const RecorderSession& session() const { return session_; }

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

    // Marks an attempt begun and not finished abandoned (also done, errors ignored, at the end
    // of the recorder). Throws common::AppError when the table cannot be written.
    void Abandon();

private:
    // The attempt's row, after the account and the limits let the test begin.
    void BeginAttemptRow();

    TestFiles& files_;
    QuestionBank bank_;
    qint32 nErrors_;
    std::function<QDateTime()> clock_;
    std::optional<RegistrationRecord> registration_;
    RecorderSession session_;
    // The question asked and not yet answered, with its right option.
    std::optional<knowledgetest::Question> pending_;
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
