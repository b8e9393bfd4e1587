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
    throw common::AppError(std::string("Регистратор теста отклонил ") + what);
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

LocalRecorder::LocalRecorder(TestFiles& files, qint32 nErrors, RecorderIdentity identity,
                             std::function<QDateTime()> clock)
    : files_(files), bank_(files), nErrors_(nErrors), identity_(std::move(identity)),
      clock_(std::move(clock)) {}

RegistrationRecord LocalRecorder::Registration() {
    if (!registration_) {
        registration_ = ReadRegistration(files_);
    }
    return *registration_;
}

void LocalRecorder::BeginTest() {
    // Another account must not change the registered student's access file nor record in their
    // name; the refusal comes before anything is touched.
    if (const QString registered = ReadRegisteredAccount(files_);
        !registered.isEmpty() && registered != identity_.account) {
        throw common::AppError(
            (u"Тест не будет записан: в файле регистрации указана учетная запись «"_s + registered +
             u"», а тест запущен из учетной записи «"_s + identity_.account + u"»."_s)
                .toStdString());
    }
    CheckTableFile(TableKind::AnswerLog, files_.fullName(TestFile::Answers));
    CheckTableFile(TableKind::ResultTable, files_.fullName(TestFile::Results));
    // An earlier pass never stands while this test runs, nor after it is abandoned.
    WriteAccessFile(files_.fullName(TestFile::Access), false, Registration(), clock_());
}

QuestionItem LocalRecorder::Question(qint32 number) {
    if (finished_ || pending_ || number < 1 ||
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
    AppendAnswer(files_.fullName(TestFile::Answers),
                 {now.date(), now.time(), Registration(), answer.ordinal, answer.number,
                  answer.chosen, right});
    tally_.Count(right);
    asked_.push_back(answer.number);
    pending_.reset();
    return {right, tally_.right(), tally_.wrong()};
}

TestResult LocalRecorder::Finish() {
    if (finished_ || pending_ || tally_.answered() == 0) {
        Refuse("окончание теста не по порядку");
    }
    TestResult result{tally_.right(), tally_.wrong(), tally_.grade(), tally_.passed(nErrors_), {}};
    const QDateTime now = clock_();
    AppendResult(files_.fullName(TestFile::Results),
                 {now.date(), now.time(), Registration(), result.rightCount, result.wrongCount,
                  result.grade});
    finished_ = true;
    try {
        WriteAccessFile(files_.fullName(TestFile::Access), result.passed, Registration(), now);
    } catch (const common::AppError& error) {
        result.accessError = QString::fromUtf8(error.what());
    }
    return result;
}

ReviewItem LocalRecorder::Review(qint32 number) {
    if (!finished_ || std::find(asked_.begin(), asked_.end(), number) == asked_.end()) {
        Refuse("просмотр вопроса не по порядку");
    }
    return bank_.Read(number).review();
}

qint32 LocalRecorder::ResultRowCount() {
    const QString location = files_.fullName(TestFile::Results);
    const TableConnection connection(location, TableConnection::Mode::ReadOnly, kOpenFailed,
                                     TableKind::ResultTable);
    return CountResultRows(connection, location);
}

std::vector<QStringList> LocalRecorder::ResultRowRange(qint32 first, qint32 count) {
    const QString location = files_.fullName(TestFile::Results);
    const TableConnection connection(location, TableConnection::Mode::ReadOnly, kOpenFailed,
                                     TableKind::ResultTable);
    const int total = CountResultRows(connection, location);
    if (first < 0 || count < 0 || count > kMaxResultRowsPerRequest || first > total ||
        count > total - first) {
        Refuse("запрос строк за пределами таблицы результатов");
    }
    std::vector<QStringList> rows;
    for (const QVariantList& values : ReadResultRange(connection, first, count, total)) {
        QStringList row;
        for (const QVariant& value : values) {
            row << value.toString();
        }
        rows.push_back(std::move(row));
    }
    return rows;
}

} // namespace knowledgetest
