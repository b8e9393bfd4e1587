#include "lessons/lesson2/core/Lesson2Variants.h"

#include <array>

namespace lesson2 {
namespace {

using namespace std::string_view_literals;

// Where the ranges come from. "Theory" is the course's own theory page
// (course/package/theory/theory.html), its section in brackets.
// - L of problem 1: an interstation line of a city network (ОКК cables, 1), from the 5 km
//   coupling length the problem takes (3.2) to 40 km.
// - n₂: silica cladding, textbook 1.444…1.453 for fused silica, the theory's example 1.46 (2.4).
// - n₁ − n₂: the theory's usual Δ = 0.003…0.02 (1) with Δ ≈ (n₁ − n₂)/n₁: 0.005…0.025.
// - L of problem 2: a trunk line of ОКЛ cable, "of great length" (1): 20…150 km.
// - Δ of problem 3: the theory's usual range 0.003…0.02 (1).
// - Coupling lengths: "about 5…7 km for step-index fibres, 10…15 km for graded-index" (3.2).
// - Line lengths of problem 3: from well below to about three times the coupling length, so that
//   both formulas of a fibre are used (3.2).
constexpr std::array<lessons::VariantColumn, 13> kColumns = {{
    {1, p1Length, "L"sv, "км"sv, "длина линии"sv, 5.0, 40.0, 1.0},
    {1, p1CladdingIndex, "n₂"sv, ""sv, "показатель преломления оболочки"sv, 1.445, 1.480, 0.001},
    {1, p1IndexDifference, "n₁ − n₂"sv, ""sv, "разность показателей преломления"sv, 0.005, 0.025,
     0.001},
    {2, p2Length, "L"sv, "км"sv, "длина линии"sv, 20.0, 150.0, 5.0},
    {3, p3FibreDelta, "Δ"sv, ""sv, "параметр волокна"sv, 0.003, 0.020, 0.001},
    {3, p3StepCoupling, "Lс ст"sv, "км"sv, "длина связи ступенчатого ОВ"sv, 5.0, 7.0, 0.5},
    {3, p3GradedCoupling, "Lс гр"sv, "км"sv, "длина связи градиентного ОВ"sv, 10.0, 15.0, 0.5},
    {3, p3StepLength1, "L₁ ст"sv, "км"sv, "длина линии 1 ступенчатого ОВ"sv, 0.5, 20.0, 0.5},
    {3, p3StepLength2, "L₂ ст"sv, "км"sv, "длина линии 2 ступенчатого ОВ"sv, 0.5, 20.0, 0.5},
    {3, p3StepLength3, "L₃ ст"sv, "км"sv, "длина линии 3 ступенчатого ОВ"sv, 0.5, 20.0, 0.5},
    {3, p3GradedLength1, "L₁ гр"sv, "км"sv, "длина линии 1 градиентного ОВ"sv, 1.0, 40.0, 0.5},
    {3, p3GradedLength2, "L₂ гр"sv, "км"sv, "длина линии 2 градиентного ОВ"sv, 1.0, 40.0, 0.5},
    {3, p3GradedLength3, "L₃ гр"sv, "км"sv, "длина линии 3 градиентного ОВ"sv, 1.0, 40.0, 0.5},
}};

constexpr int kCommonAnswer[] = {2};

bool UsesBothFormulas(double length1, double length2, double length3, double coupling) {
    return length1 < length2 && length2 < length3 && length1 < coupling && length3 >= coupling;
}

} // namespace

std::span<const lessons::VariantColumn> VariantColumns() {
    return kColumns;
}

bool IsFairVariant(const VariantRecord& r) {
    return UsesBothFormulas(r[p3StepLength1], r[p3StepLength2], r[p3StepLength3],
                            r[p3StepCoupling]) &&
           UsesBothFormulas(r[p3GradedLength1], r[p3GradedLength2], r[p3GradedLength3],
                            r[p3GradedCoupling]);
}

std::span<const int> ProblemsWithCommonAnswer() {
    return kCommonAnswer;
}

} // namespace lesson2
