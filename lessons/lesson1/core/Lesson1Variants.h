#pragma once

// Lesson 1's givens as a teacher edits them: one column per slot of a variant record in the order
// of the problem screens, each with its plausible range, and the rule a fair new variant keeps.

#include "lessons/engine/core/VariantColumns.h"
#include "lessons/lesson1/core/Lesson1Check.h"

#include <span>

namespace lesson1 {

// Every slot once, problem by problem, each problem's givens in the order of its screen.
std::span<const lessons::VariantColumn> VariantColumns();

// What the ranges alone do not say: problem 2's three wavelengths lie in the first, second and
// third transparency window, in that order.
bool IsFairVariant(const VariantRecord& record);

// Problems whose correct answer is the same in every variant (none in this lesson).
std::span<const int> ProblemsWithCommonAnswer();

} // namespace lesson1
