#pragma once

// Lesson 1's six problem screens as one constant table: statement, answer unit, symbol texts,
// given values with slot, scale and format, pictures per box, visible controls and answer fields.
// The main window's showitems and showdata apply it; the two editions differ only in the digits
// of the givens and in how the statement is split into lines. Beside it: the lesson's run
// parameters and its six solution windows.

#include "lessons/engine/core/LessonRun.h"
#include "lessons/engine/core/PictureTable.h"
#include "lessons/lesson1/core/Lesson1Check.h"

#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace lesson1 {

// The build-time choice between the student's program (lesson1) and the author's (lesson1author).
enum class LessonEdition { Student, Author };

enum class GivenFormat {
    General,      // FormatGeneral, 3 digits (student) or 4 (author)
    Exponent,     // FormatExponent(3, 2) in both editions
    TgDeltaFormat // FormatExponent(3, 2) for the student, (2, 2) for the author
};

struct Given {
    std::string_view field; // "Edit5"
    std::size_t slot;
    long double scale;
    GivenFormat format;
};

struct PictureLoad {
    std::string_view box;  // "Image1"
    std::string_view file; // "images/1.bmp"
};

// The name a screen reader speaks for a control on one problem: what the value, the answer or the
// symbol in a picture stands for.
struct SpokenName {
    std::string_view control; // "Edit5", "Image1"
    std::string_view name; // "Δ, относительная разность показателей преломления"
};

struct ProblemScreen {
    std::string_view heading;               // first line of the statement
    std::span<const std::string_view> body; // the statement's lines
    std::string_view unitLine;              // problems 4 to 6: a line of its own; else empty
    std::string_view answerUnit;            // Label5's caption; empty: left as it is
    std::string_view symbol;                // Label9; empty: hidden by the visibility
    std::string_view subscript;             // Label10
    std::span<const Given> givens;
    std::span<const PictureLoad> pictures;
    std::span<const std::string_view> visible; // the problem-dependent controls shown
    std::span<const std::string_view> answerFields;
    std::span<const SpokenName> names; // every given field, answer field and picture shown
};

inline constexpr int kFirstProblem = 1;

// The screen of problem 1..6, or nullptr for any other number.
const ProblemScreen* FindProblemScreen(int problem);

// Every problem-dependent control; those not in a problem's `visible` are hidden on it.
std::span<const std::string_view> ProblemControls();

// The lines Memo1 receives for the problem: the student edition every line as it stands; the
// author edition the heading, the statement joined by blanks into one line, then the unit line.
std::vector<std::string> StatementLines(const ProblemScreen& screen, LessonEdition edition);

// Memo1's text before the start, with its own spelling.
std::span<const std::string_view> MemoBeforeStart();

struct GivenText {
    std::string_view field;
    std::string text;
};

// The texts of the problem's given fields for a variant record; nothing for another number.
std::vector<GivenText> FillGivens(int problem, const VariantRecord& record, LessonEdition edition,
                                  char separator);

// How lesson 1 runs: its answer fields (from the screens), the fields "Ответить" tests and the
// check disables, Edit2 cleared on every move, every answer cleared by the start, and the results
// window's heading Label33.
lessons::LessonParameters Lesson1Parameters();

// The solution window of problem 1..6 (forms 4..9) with its picture from the lesson's picture
// table; throws std::out_of_range for another number.
const lessons::pictures::SolutionWindowSpec& SolutionWindowOf(int problem);

} // namespace lesson1
