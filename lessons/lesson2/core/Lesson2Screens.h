#pragma once

// Lesson 2's three problem screens as one constant table: Label5's caption, the statement lines,
// the given values with their slots, the pictures per box, the controls each problem shows and
// hides (the rest it leaves as they are) and the answer fields. The main window's showitems and
// showdata apply it. Every given box, picture and answer box carries the name a screen reader
// speaks for it on that problem: what the value or the symbol stands for. Beside it: the lesson's
// run parameters and its three solution windows.

#include "lessons/engine/core/LessonRun.h"
#include "lessons/engine/core/PictureTable.h"
#include "lessons/lesson2/core/Lesson2Check.h"

#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace lesson2 {

struct PictureLoad {
    std::string_view box;  // "Image1"
    std::string_view file; // "images/11.bmp"
    std::string_view name; // what its symbol stands for
};

struct GivenField {
    std::string_view field; // "Edit2"
    std::size_t slot;
    std::string_view name; // what the value is
};

struct AnswerField {
    std::string_view field; // "Edit5"
    std::string_view name;  // what is asked
};

struct ProblemScreen {
    std::string_view answerUnit;                 // Label5's caption
    std::span<const std::string_view> statement; // Memo1's lines
    std::span<const GivenField> givens;          // written with FormatGeneral, 3 digits
    std::span<const PictureLoad> pictures;       // loaded and shown in this order
    std::span<const std::string_view> shown;
    std::span<const std::string_view> hidden;
    std::span<const AnswerField> answerFields; // answer places 1, 2, ...
};

// Characters an answer box takes: a right answer must be typable in them within the tolerance.
inline constexpr int kAnswerBoxLength = 5;

// The screen of problem 1..3, or nullptr for any other number.
const ProblemScreen* FindProblemScreen(int problem);

// Memo1's text before the start.
std::span<const std::string_view> MemoBeforeStart();

struct GivenText {
    std::string_view field;
    std::string text;
    std::string_view name;
};

// The texts of the problem's given fields for a variant record; nothing for another number.
std::vector<GivenText> FillGivens(int problem, const VariantRecord& record, char separator);

// How lesson 2 runs: its answer fields (from the screens), Edit5 tested by "Ответить" and cleared
// on every move, the first answer of each problem cleared by the start, the given-value boxes
// disabled by the check (the answer boxes stay enabled) and the results window's heading Label1.
lessons::LessonParameters Lesson2Parameters();

// The solution window of problem 1..3 (forms 4..6) with its picture from the lesson's picture
// table; throws std::out_of_range for another number.
const lessons::pictures::SolutionWindowSpec& SolutionWindowOf(int problem);

} // namespace lesson2
