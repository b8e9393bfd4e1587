#pragma once

// Lesson 2's givens as a teacher edits them: one column per slot of a variant record in the order
// of the problem screens, each with its plausible range, and the rule a fair new variant keeps.

#include "lessons/engine/core/VariantColumns.h"
#include "lessons/lesson2/core/Lesson2Check.h"

#include <span>

namespace lesson2 {

// Every slot once, problem by problem, each problem's givens in the order of its screen.
std::span<const lessons::VariantColumn> VariantColumns();

// Problem 3 of a fair variant uses both formulas of each fibre: its three line lengths grow, the
// first lies below the fibre's coupling length and the third at or beyond it.
bool IsFairVariant(const VariantRecord& record);

// Problems whose correct answer is the same in every variant: problem 2's line length cancels out
// of its ratio.
std::span<const int> ProblemsWithCommonAnswer();

} // namespace lesson2
