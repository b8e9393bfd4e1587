#include "knowledgetest/core/LocalRecorder.h"

#include "common/core/AppError.h"
#include "knowledgetest/core/AccessFile.h"
#include "knowledgetest/core/ResultTableModel.h"
#include "knowledgetest/core/StatTables.h"
#include "knowledgetest/core/TestRun.h"

#include <algorithm>

using namespace Qt::StringLiterals;

namespace knowledgetest {
namespace {

const QString kOpenFailed = u"Не удается открыть таблицу %1: %2"_s;

[[noreturn]] void Refuse(const char* what) {
    throw RecorderRefusal(std::string("Регистратор теста отклонил ") + what);
}

} // namespace

void AnswerTally::Count(bool right) {
    ++answered_;
    if (right) {
        ++right_;
    }
}

int AnswerTally::grade() const {
    return GradeFor(right_, answered_);
}

bool AnswerTally::passed(qint32 nErrors) const {
    return PassedFor(wrong(), nErrors);
}

LocalRecorder::LocalRecorder(TestFiles& files, qint32 nErrors, std::function<QDateTime()> clock,
                             AttemptLimits limits, RecorderIdentity identity)
    : files_(files), bank_(files), nErrors_(nErrors), clock_(std::move(clock)), limits_(limits),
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
    if (attempt_ != 0) {
        Refuse("второе начало теста");
    }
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
    // An earlier pass never stands while this test runs, nor after it is abandoned.
    WriteAccessFile(files_.fullName(TestFile::Access), false, Registration(), clock_());
}

QuestionItem LocalRecorder::Question(qint32 number) {
    if (result_ || pending_ || number < 1 ||
        std::find(asked_.begin(), asked_.end(), number) != asked_.end()) {
        Refuse("вопрос не по порядку");
    }
    pending_ = bank_.Read(number);
    pendingNumber_ = number;
    return pending_->item;
}

AnswerVerdict LocalRecorder::Answer(const GivenAnswer& answer) {
    if (!pending_ || answer.number != pendingNumber_ || answer.ordinal != tally_.answered() + 1 ||
        answer.chosen < 0 || answer.chosen > 5) {
        Refuse("ответ не по порядку");
    }
    const bool right = IsRightAnswer(answer.chosen, pending_->rightOption);
    const QDateTime now = clock_();
    // Recorded first, counted after: an answer whose row could not be appended is not counted.
    tables_.AppendAnswer({now.date(), now.time(), Registration(), answer.ordinal, answer.number,
                          answer.chosen, right, attempt_});
    tally_.Count(right);
    asked_.push_back(answer.number);
    pending_.reset();
    return {right, tally_.right(), tally_.wrong()};
}

TestResult LocalRecorder::Finish() {
    // Asked again after its result row was stored (the reply was lost on its way), the finish
    // gives the same result and stores nothing more.
    if (result_) {
        return *result_;
    }
    if (pending_ || tally_.answered() == 0) {
        Refuse("окончание теста не по порядку");
    }
    TestResult result{tally_.right(), tally_.wrong(), tally_.grade(), tally_.passed(nErrors_), {}};
    const QDateTime now = clock_();
    // A failed row leaves the test unfinished, its answers kept: the finish may be asked again.
    tables_.AppendResult({now.date(), now.time(), Registration(), result.rightCount,
                          result.wrongCount, result.grade, attempt_});
    result_ = result;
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
    if (!result_ || std::find(asked_.begin(), asked_.end(), number) == asked_.end()) {
        Refuse("просмотр вопроса не по порядку");
    }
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
