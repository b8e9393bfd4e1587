#pragma once

// Lesson 1's data layout and answer check: the 18 slots of a variant record and the six problems
// on attenuation, each producing the texts of its results row and solution window.

#include "lessons/engine/core/LabelText.h"
#include "lessons/engine/core/VariantFile.h"

#include <cstddef>
#include <span>

namespace lesson1 {

using VariantTable = lessons::VariantTable<18>;
using VariantRecord = VariantTable::Record;

// Slots of a record, addressed by number only (the file's order is not the screen's).
inline constexpr std::size_t P1_N2 = 0;
inline constexpr std::size_t P1_Delta = 1;
inline constexpr std::size_t P1_TgDelta = 2; // mantissa, units of 1e-11
inline constexpr std::size_t P2_Lambda1 = 3;
inline constexpr std::size_t P2_Lambda2 = 4;
inline constexpr std::size_t P2_Lambda3 = 5;
inline constexpr std::size_t P3_Delta = 6;
inline constexpr std::size_t P3_Nn = 7;
inline constexpr std::size_t P3_Yn = 8;
inline constexpr std::size_t P3_E0 = 9;  // mantissa, units of 1e8 N/m^2
inline constexpr std::size_t P3_Ec = 10; // mantissa, units of 1e10 N/m^2
inline constexpr std::size_t P4_Offset = 11;
inline constexpr std::size_t P5_Delta = 12;
inline constexpr std::size_t P5_N1 = 13;
inline constexpr std::size_t P5_Angle = 14;
inline constexpr std::size_t P6_Offset = 15;
inline constexpr std::size_t P6_N2 = 16;
inline constexpr std::size_t P6_Delta = 17;

inline constexpr int kProblemCount = 6;
inline constexpr int kAnswerPlaces = 3; // problem 2 uses all three, the others place 1

// Checks one problem (1..6) against its stored answers (kAnswerPlaces values). Returns false,
// producing nothing, when the skip rule skips it. Texts go to sink as they are produced; a
// floating-point fault throws common::AppError with its text after the texts produced before it.
bool CheckProblem(int problem, const VariantRecord& record, std::span<const double> answers,
                  char separator, const lessons::LabelSink& sink);

// The answer key of one problem (1..6): the same computation, with each answer place taken to be
// its own correct value, so nothing is skipped and every verdict is "Правильно!", a correct value
// of zero included (only a student's answer is judged by division). Texts and faults as above:
// a fault comes from a formula alone.
void KeyProblem(int problem, const VariantRecord& record, char separator,
                const lessons::LabelSink& sink);

} // namespace lesson1
