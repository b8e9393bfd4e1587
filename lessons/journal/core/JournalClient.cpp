/*
 * Turns one finished check into a flat list of texts and hands it to a recorder that is created on
 * the first Record and kept for later checks. A common::AppError on the way comes back as a
 * message for the student, and an empty text means success. Whether the recorder outlives a
 * failure depends on the kind of error.
 */
#include "lessons/journal/core/JournalClient.h"

#include "common/core/AppError.h"
#include "knowledgetest/core/PipeRecorder.h"
#include "lessons/journal/core/JournalSettings.h"

#include <utility>

using namespace Qt::StringLiterals;

namespace lessonjournal {

JournalClient::JournalClient(int lesson, QString program, QStringList arguments, QString table)
    : lesson_(lesson), program_(std::move(program)), arguments_(std::move(arguments)),
      table_(std::move(table)) {}

// Defined here, where PipeRecorder is complete: the header only declares it, and unique_ptr needs
// the full type to delete it.
JournalClient::~JournalClient() = default;

QString JournalClient::Record(const JournalCheck& check) {
    QStringList fields{QString::number(lesson_), QString::number(check.variant),
                       QString(QChar::fromLatin1(check.separator)), check.student};
    // LessonJournalService refuses any other number of fields, so an answer missing from
    // check.answers still goes out as an empty text. A lesson with 3 problems of 2 places always
    // gives 4 + 3 * 2 = 10 fields.
    for (int problem = 0; problem < ProblemCount(lesson_); ++problem) {
        for (int place = 0; place < AnswerPlaces(lesson_); ++place) {
            const auto p = static_cast<std::size_t>(problem);
            const auto q = static_cast<std::size_t>(place);
            fields << (p < check.answers.size() && q < check.answers[p].size()
                           ? QString::fromStdString(check.answers[p][q])
                           : QString());
        }
    }
    try {
        if (!recorder_) {
            recorder_ = std::make_unique<knowledgetest::PipeRecorder>(program_, arguments_);
        }
        // The reply holds the right count, the day's attempt and one verdict per problem, hence 2
        // + ProblemCount texts.
        recorder_->Journal(fields, 2 + ProblemCount(lesson_));
        return {};
    } catch (const common::AppError& error) {
        // A session that ended is never Retryable: the next check starts a new recorder.
        if (error.kind() != common::AppError::Kind::Retryable) {
            recorder_.reset();
        }
        return u"Результат проверки не записан в журнал занятия "_s + table_ + u": "_s +
               error.text();
    }
}

std::unique_ptr<JournalClient> JournalClientFor(int lesson, const QString& lessonFolder) {
    const QString setting = JournalSetting(lessonFolder);
    if (setting.isEmpty()) {
        return nullptr;
    }
    // The package's layout: <course>/lessons/lessonN/ and <course>/test/testrecorder.
    return std::make_unique<JournalClient>(lesson, lessonFolder + u"../../test/testrecorder"_s,
                                           QStringList(), setting);
}

} // namespace lessonjournal
