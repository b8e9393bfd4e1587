#pragma once

// The recorder's own judging of one check of a practical lesson: the answers as the student typed
// them, read with the lessons' number rule and checked with the lesson's own check against the
// variant file the recorder reads itself. Whatever a lesson's window says about the answers is
// never taken: the verdicts come from here alone.

#include <filesystem>
#include <string>
#include <vector>

namespace lessonjournal {

// Whether a lesson of the registry has that number (1 for lesson1).
bool IsLesson(int lesson);
// The problems and answer places of the lesson numbered lesson; 0 for a number of no lesson.
int ProblemCount(int lesson);
int AnswerPlaces(int lesson);

enum class Verdict {
    Right,     // "Правильно!"
    Wrong,     // "Неправильно!"
    Skipped,   // the lesson's skip rule skipped the problem: the results row stays empty
    Fault,     // a floating-point fault in the problem's formulas stopped the check
    NotChecked // after a fault: the window's check never reached the problem
};

// The text a verdict has in the journal.
std::string VerdictText(Verdict verdict);

struct CheckJudgement {
    std::vector<Verdict> verdicts; // per problem 1..ProblemCount
    int rightCount = 0;
    std::string fault; // the fault's text when a problem's formulas failed, else empty
};

// The answers typed for one check: per problem, per answer place, the text that "Ответить" took
// from the field. An empty text is a place never answered, which the lesson keeps as 0.
using TypedAnswers = std::vector<std::vector<std::string>>;

// Judges a check of the lesson numbered lesson in variant (1..10) against the variant file. Throws
// common::AppError in Russian for a lesson or variant out of range, more problems or places than
// the lesson has, or a text the number rule does not take (no window stores such a text).
CheckJudgement JudgeCheck(int lesson, const std::filesystem::path& variantFile, int variant,
                          const TypedAnswers& answers, char separator);

} // namespace lessonjournal
