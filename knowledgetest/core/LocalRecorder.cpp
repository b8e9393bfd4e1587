#include "knowledgetest/core/LocalRecorder.h"

#include "common/core/AppError.h"
#include "knowledgetest/core/AccessFile.h"
#include "knowledgetest/core/ResultTableModel.h"
#include "knowledgetest/core/StatTables.h"

using namespace Qt::StringLiterals;

namespace knowledgetest {
namespace {

const QString kOpenFailed = u"Не удается открыть таблицу %1: %2"_s;

// A call the test's order refuses: nothing is done.
void RefuseWhen(const std::optional<SessionRefusal>& refusal, SessionRequest request) {
    if (refusal) {
        throw RecorderRefusal(RefusalText(request));
    }
}

} // namespace

LocalRecorder::LocalRecorder(TestFiles& files, const RunSettings& settings, std::uint32_t seed,
                             std::function<QDateTime()> clock, RecorderIdentity identity)
    : files_(files), bank_(files), nErrors_(settings.nErrors), clock_(std::move(clock)),
      session_(settings, seed), limits_{settings.maxAttempts, settings.attemptPause},
      identity_(std::move(identity)),
      tables_(files.fullName(TestFile::Answers), files.fullName(TestFile::Results)) {}

LocalRecorder::~LocalRecorder() {
    try {
        Abandon();
    } catch (const common::AppError&) {
        // Nothing left to tell it to: the attempt stays "running", still counted as begun.
    }
}

void LocalRecorder::Abandon() {
    if (attempt_ == 0 || result_ || abandoned_) {
        return;
    }
    abandoned_ = true;
    tables_.EndAttempt(attempt_, AttemptState::Abandoned, clock_());
}

RegistrationRecord LocalRecorder::Registration() {
    if (!registration_) {
        registration_ = ReadRegistration(files_);
    }
    return *registration_;
}

void LocalRecorder::BeginTest() {
    RefuseWhen(session_.OrderRefusal(SessionRequest::Begin), SessionRequest::Begin);
    // A begin whose access file could not be written has its attempt already: asked again, it
    // only writes the access file.
    if (attempt_ == 0) {
        BeginAttemptRow();
    }
    // An earlier pass never stands while this test runs, nor after it is abandoned.
    WriteAccessFile(files_.fullName(TestFile::Access), false, Registration(), clock_());
    session_.Begun();
}

void LocalRecorder::BeginAttemptRow() {
    const QString answers = files_.fullName(TestFile::Answers);
    // Another account must not change the registered student's access file nor record in their
    // name: the start is refused before the access file or any answer, and kept as a refused
    // attempt where the table takes it, so the teacher sees who tried.
    if (const QString registered = ReadRegisteredAccount(files_);
        !registered.isEmpty() && registered != identity_.account) {
        try {
            const BegunAttempt tried = BeginAttempt(
                answers, {Registration(), identity_.account, identity_.computer, clock_()}, {});
            EndAttempt(answers, tried.id, AttemptState::Refused, clock_());
        } catch (const common::AppError&) {
            // The refusal stands without its row.
        }
        throw RecorderRefusal(
            (u"Тест не будет записан: в файле регистрации указана учетная запись «"_s + registered +
             u"», а тест запущен из учетной записи «"_s + identity_.account + u"»."_s)
                .toStdString());
    }
    tables_.Check();
    // A refused start changes nothing else: an earlier pass stays where no test was begun.
    const BegunAttempt begun = tables_.BeginAttempt(
        {Registration(), identity_.account, identity_.computer, clock_()}, limits_);
    if (!begun.refusal.isEmpty()) {
        throw RecorderRefusal(begun.refusal);
    }
    attempt_ = begun.id;
}

qint32 LocalRecorder::DrawQuestion() {
    RefuseWhen(session_.QuestionRefusal(), SessionRequest::Question);
    return session_.Draw();
}

QuestionItem LocalRecorder::Question(qint32 number) {
    RefuseWhen(session_.QuestionRefusal(number), SessionRequest::Question);
    pending_ = bank_.Read(number);
    session_.Asked(number);
    return pending_->item;
}

AnswerVerdict LocalRecorder::Answer(const GivenAnswer& answer) {
    RefuseWhen(session_.AnswerRefusal(answer), SessionRequest::Answer);
    const bool right = IsRightAnswer(answer.chosen, pending_->rightOption);
    const QDateTime now = clock_();
    // Recorded first, counted after: an answer whose row could not be appended is not counted.
    tables_.AppendAnswer({now.date(), now.time(), Registration(), answer.ordinal, answer.number,
                          answer.chosen, right, attempt_});
    tally_.Count(right);
    session_.Answered();
    pending_.reset();
    return {right, tally_.right(), tally_.wrong()};
}

TestResult LocalRecorder::Finish() {
    RefuseWhen(session_.FinishRefusal(), SessionRequest::Finish);
    TestResult result{tally_.right(), tally_.wrong(), tally_.grade(), tally_.passed(nErrors_), {}};
    const QDateTime now = clock_();
    // A failed row leaves the test unfinished, its answers kept: the finish may be asked again.
    tables_.AppendResult({now.date(), now.time(), Registration(), result.rightCount,
                          result.wrongCount, result.grade, attempt_});
    result_ = result;
    session_.Finished();
    try {
        WriteAccessFile(files_.fullName(TestFile::Access), result.passed, Registration(), now);
    } catch (const common::AppError& error) {
        result.accessError = error.text();
    }
    if (attempt_ != 0) {
        try {
            tables_.EndAttempt(attempt_, AttemptState::Finished, now);
        } catch (const common::AppError& error) {
            // The result row stands; the attempt stays "running" and the student is told.
            if (result.accessError.isEmpty()) {
                result.accessError = error.text();
            }
        }
    }
    result_ = result;
    return result;
}

ReviewItem LocalRecorder::Review(qint32 number) {
    RefuseWhen(session_.ReviewRefusal(number), SessionRequest::Review);
    return bank_.Read(number).review();
}

qint32 LocalRecorder::ResultRowCount() {
    const QString location = files_.fullName(TestFile::Results);
    const TableConnection connection(location, TableConnection::Mode::ReadOnly, kOpenFailed,
                                     TableKind::ResultTable);
    const TableConnection::StepDeadline deadline(connection);
    // A count opens the view: its pages come from this snapshot until the next count.
    resultSnapshot_ = TakeResultSnapshot(connection, location);
    return resultSnapshot_->rows;
}

std::vector<QStringList> LocalRecorder::ResultRowRange(qint32 first, qint32 count) {
    const QString location = files_.fullName(TestFile::Results);
    const TableConnection connection(location, TableConnection::Mode::ReadOnly, kOpenFailed,
                                     TableKind::ResultTable);
    const TableConnection::StepDeadline deadline(connection);
    if (!resultSnapshot_) {
        resultSnapshot_ = TakeResultSnapshot(connection, location);
    }
    const int total = resultSnapshot_->rows;
    if (first < 0 || count < 0 || count > kMaxResultRowsPerRequest || first > total ||
        count > total - first) {
        // The request's fault, yet no refusal that ends the session: the view goes on.
        throw common::AppError(common::AppError::Kind::User,
                               "Регистратор теста отклонил запрос: таких строк нет в таблице "
                               "результатов");
    }
    std::vector<QStringList> rows;
    for (const QVariantList& values :
         ReadResultRange(connection, *resultSnapshot_, first, count, location)) {
        QStringList row;
        for (const QVariant& value : values) {
            row << value.toString();
        }
        rows.push_back(std::move(row));
    }
    if (static_cast<int>(rows.size()) != count) {
        // Rows of the snapshot are gone (deleted by someone else): a failure, not a refusal; a
        // new count sees the table as it is now.
        throw common::AppError(common::AppError::Kind::Retryable,
                               "Регистратор теста отклонил запрос: таких строк нет в таблице "
                               "результатов");
    }
    return rows;
}

} // namespace knowledgetest
