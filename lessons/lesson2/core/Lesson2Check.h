#pragma once

// Lesson 2's data layout and answer check: the 13 slots of a variant record and the three
// problems on pulse broadening and dispersion, each producing the texts of its results row and
// solution window.

#include "lessons/engine/core/LabelText.h"
#include "lessons/engine/core/VariantFile.h"

#include <cstddef>
#include <span>

namespace lesson2 {

using VariantTable = lessons::VariantTable<13>;
using VariantRecord = VariantTable::Record;

// Slots of a record (lengths in km).
inline constexpr std::size_t p1Length = 0;
inline constexpr std::size_t p1CladdingIndex = 1;
inline constexpr std::size_t p1IndexDifference = 2; // core index = cladding index + this
inline constexpr std::size_t p2Length = 3;
inline constexpr std::size_t p3FibreDelta = 4;
inline constexpr std::size_t p3StepCoupling = 5;
inline constexpr std::size_t p3GradedCoupling = 6;
inline constexpr std::size_t p3StepLength1 = 7;
inline constexpr std::size_t p3StepLength2 = 8;
inline constexpr std::size_t p3StepLength3 = 9;
inline constexpr std::size_t p3GradedLength1 = 10;
inline constexpr std::size_t p3GradedLength2 = 11;
inline constexpr std::size_t p3GradedLength3 = 12;

inline constexpr int kProblemCount = 3;
inline constexpr int kAnswerPlaces = 6; // problem 3 uses all six, the others place 1

// Checks one problem (1..3) against its stored answers (kAnswerPlaces values). Returns false,
// producing nothing, when place 1 is 0.0. Texts go to sink as they are produced; a floating-point
// fault throws common::AppError with its text after the texts produced before it.
bool CheckProblem(int problem, const VariantRecord& record, std::span<const double> answers,
                  char separator, const lessons::LabelSink& sink);

// The answer key of one problem (1..3): the same computation with every answer place taken to be
// its own correct value; nothing is skipped. Texts and faults as above.
void KeyProblem(int problem, const VariantRecord& record, char separator,
                const lessons::LabelSink& sink);

} // namespace lesson2
