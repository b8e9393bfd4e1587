/*
 * Judges a check by running the lesson's own check function on the typed texts, problem by
 * problem. JudgeCheck first refuses arguments out of range, and Judge relies on that when it
 * indexes records and answer places. The verdict is not the check function's return value: it is
 * picked out of the labels that the function writes through a sink. Lesson facts come from the
 * registry's descriptor.
 */
#include "lessons/journal/core/LessonJudging.h"

#include "common/core/AppError.h"
#include "lessons/engine/core/LabelText.h"
#include "lessons/engine/core/NumberFormat.h"
#include "lessons/engine/core/VariantFile.h"
#include "lessons/registry/LessonRegistry.h"

#include <optional>

namespace lessonjournal {
namespace {

// The check of one problem as the lesson's window runs it, with the verdict its results row gets.
CheckJudgement Judge(const lessons::LessonDescriptor& lesson,
                     const std::filesystem::path& variantFile, int variant,
                     const TypedAnswers& answers, char separator) {
    const int problemCount = lesson.problems;
    const int places = lesson.answerPlaces;
    // Variants count from 1 and records from 0, so variant 1 is at(0). JudgeCheck has already
    // refused a variant below 1, which would wrap round in the cast.
    const lessons::SlotRecord record =
        lesson.read(variantFile).at(static_cast<std::size_t>(variant - 1));
    CheckJudgement judgement;
    // Starting from NotChecked lets the early return after a fault leave the remaining problems
    // correctly marked.
    judgement.verdicts.assign(static_cast<std::size_t>(problemCount), Verdict::NotChecked);
    for (int problem = 1; problem <= problemCount; ++problem) {
        // Made anew for each problem, so a place left empty is 0 and never the previous problem's
        // value.
        std::vector<double> values(static_cast<std::size_t>(places), 0.0);
        if (static_cast<std::size_t>(problem) <= answers.size()) {
            const auto& texts = answers[static_cast<std::size_t>(problem - 1)];
            for (std::size_t place = 0; place < texts.size(); ++place) {
                if (!texts[place].empty()) {
                    // The index fits because JudgeCheck refuses more texts than the lesson has
                    // places. The parsing stands outside the try below, so an error from it
                    // reaches the caller instead of becoming a Fault verdict.
                    values[place] = lessons::ParseNumber(texts[place], separator);
                }
            }
        }
        Verdict& verdict = judgement.verdicts[static_cast<std::size_t>(problem - 1)];
        std::optional<bool> right;
        // Labels of other roles are ignored; if several verdict labels came, the last would count.
        const lessons::LabelSink sink = [&](const lessons::LabelText& text) {
            if (text.role == lessons::LabelRole::Verdict) {
                right = text.text == lessons::kVerdictRight;
            }
        };
        try {
            // A false result means the problem was skipped: it adds nothing to rightCount and the
            // loop goes on.
            if (!lesson.check(problem, record, values, separator, sink)) {
                verdict = Verdict::Skipped;
                continue;
            }
        } catch (const common::AppError& error) {
            // The window stops at the fault: the problems after it are never checked.
            verdict = Verdict::Fault;
            // With 4 problems, the first right and a fault in the second, the verdicts are Right,
            // Fault, NotChecked, NotChecked and rightCount stays 1.
            judgement.fault = error.what();
            return judgement;
        }
        // A check that ran but wrote no verdict label counts as Wrong.
        verdict = right.value_or(false) ? Verdict::Right : Verdict::Wrong;
        judgement.rightCount += verdict == Verdict::Right ? 1 : 0;
    }
    return judgement;
}

} // namespace

bool IsLesson(int lesson) {
    return lessons::FindLesson(lesson) != nullptr;
}

int ProblemCount(int lesson) {
    const lessons::LessonDescriptor* descriptor = lessons::FindLesson(lesson);
    return descriptor != nullptr ? descriptor->problems : 0;
}

int AnswerPlaces(int lesson) {
    const lessons::LessonDescriptor* descriptor = lessons::FindLesson(lesson);
    return descriptor != nullptr ? descriptor->answerPlaces : 0;
}

std::string VerdictText(Verdict verdict) {
    switch (verdict) {
    case Verdict::Right:
        return lessons::kVerdictRight;
    case Verdict::Wrong:
        return lessons::kVerdictWrong;
    case Verdict::Skipped:
        return "пропущена";
    case Verdict::Fault:
        return "ошибка вычисления";
    case Verdict::NotChecked:
        return "не проверена";
    }
    // Reached only by a value outside the enumerators, each of which returns above.
    return {};
}

CheckJudgement JudgeCheck(int lesson, const std::filesystem::path& variantFile, int variant,
                          const TypedAnswers& answers, char separator) {
    const lessons::LessonDescriptor* descriptor = lessons::FindLesson(lesson);
    if (descriptor == nullptr) {
        throw common::AppError(common::AppError::Kind::User,
                               "Нет практического занятия №" + std::to_string(lesson));
    }
    if (variant < 1 || variant > lessons::kVariantCount) {
        throw common::AppError(common::AppError::Kind::User,
                               "Нет варианта " + std::to_string(variant));
    }
    // Fewer problems or places than the lesson has are accepted, and the missing ones count as 0.
    // More are refused, since Judge would write past the end of values for an extra place.
    if (answers.size() > static_cast<std::size_t>(ProblemCount(lesson))) {
        throw common::AppError(common::AppError::Kind::User,
                               "В занятии №" + std::to_string(lesson) + " меньше задач");
    }
    for (const auto& texts : answers) {
        if (texts.size() > static_cast<std::size_t>(AnswerPlaces(lesson))) {
            throw common::AppError(common::AppError::Kind::User, "В задаче занятия №" +
                                                                     std::to_string(lesson) +
                                                                     " меньше ответов");
        }
    }
    return Judge(*descriptor, variantFile, variant, answers, separator);
}

} // namespace lessonjournal
