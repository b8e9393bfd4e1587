#include "lessons/lesson1/core/Lesson1Variants.h"

#include <array>

namespace lesson1 {
namespace {

using namespace std::string_view_literals;

constexpr std::string_view kDelta = "относительная разность показателей преломления"sv;

// Where the ranges come from. "Theory" is the course's own theory page
// (course/package/theory/theory.html), its section in brackets.
// - Δ of problem 1: the fibre is not named; the theory's usual range 0.003…0.02 (1).
// - Δ of problems 3, 5 and 6: their cables (ОКК-50-01-4, ОКК-50-01, ОКС-50-01) carry 50/125
//   multimode fibre with a numerical aperture of about 0.2 (textbook: 0.17…0.24); with
//   NA = n₁√(2Δ) and n₁ ≈ 1.47 that is Δ = 0.007…0.013.
// - n₂ and n₁: silica glass, fluorine-doped cladding and germanium-doped core; fused silica's
//   textbook index is 1.444…1.453 between 1.55 and 0.85 µm and doped glass reaches about 1.49;
//   the theory's example n₂ = 1.46, n₁ ≈ 1.475 (2.4): n₂ 1.445…1.48, n₁ 1.455…1.49.
// - tg δ: "of the order of 10⁻¹¹" in the lesson, example 2·10⁻¹¹ (2.2): 1…5·10⁻¹¹.
// - λ₁, λ₂, λ₃: the three transparency windows at 0.85, 1.3 and 1.55 µm (2.4); the third
//   window's losses climb beyond 1.6 µm (2.2).
// - Nн: the theory gives no figure; the lesson's variants count 5…30 microbends.
// - Yн: microbends "of the order of micrometres" (2.5): 1…5 µm, stored in mm.
// - Eо: the Young's modulus of the polymer coating (2.5); textbook values of secondary acrylate
//   and polyamide coatings 10⁸…10⁹ N/m²: 2…8·10⁸.
// - Eс: silica glass, "about 7·10¹⁰ N/m²" (2.5); textbook 7.2…7.3·10¹⁰ for fused silica and a
//   little less for doped glass: 6.5…7.5·10¹⁰.
// - x: a splice of ОКК-10-01 with its 10 µm core, 1 µm giving 0.46 dB (2.6): 0.5…3 µm.
// - θ: well below the aperture angle θA = arcsin NA ≈ 10…14° of these fibres (2.6): 0.3…3°.
// - s: the gap of a connector of ОКС-50-01, 4a = 100 µm (2.6): 1…10 µm.
constexpr std::array<lessons::VariantColumn, 18> kColumns = {{
    {1, P1_Delta, "Δ"sv, ""sv, kDelta, 0.003, 0.020, 0.001},
    {1, P1_N2, "n₂"sv, ""sv, "показатель преломления оболочки"sv, 1.445, 1.480, 0.001},
    {1, P1_TgDelta, "tg δ"sv, "10⁻¹¹"sv, "тангенс угла диэлектрических потерь"sv, 1.0, 5.0, 0.1},
    {2, P2_Lambda1, "λ₁"sv, "мкм"sv, "первая длина волны"sv, 0.80, 0.90, 0.01},
    {2, P2_Lambda2, "λ₂"sv, "мкм"sv, "вторая длина волны"sv, 1.26, 1.36, 0.01},
    {2, P2_Lambda3, "λ₃"sv, "мкм"sv, "третья длина волны"sv, 1.45, 1.65, 0.01},
    {3, P3_Delta, "Δ"sv, ""sv, kDelta, 0.007, 0.013, 0.001},
    {3, P3_Nn, "Nн"sv, ""sv, "число микроизгибов"sv, 5.0, 30.0, 1.0},
    {3, P3_Yn, "Yн"sv, "мм"sv, "высота микроизгибов"sv, 0.001, 0.005, 0.0005},
    {3, P3_E0, "Eо"sv, "10⁸ Н/м²"sv, "модуль упругости оболочки"sv, 2.0, 8.0, 0.5},
    {3, P3_Ec, "Eс"sv, "10¹⁰ Н/м²"sv, "модуль упругости сердцевины"sv, 6.5, 7.5, 0.1},
    {4, P4_Offset, "x"sv, "мкм"sv, "радиальное смещение торцов"sv, 0.5, 3.0, 0.1},
    {5, P5_Delta, "Δ"sv, ""sv, kDelta, 0.007, 0.013, 0.001},
    {5, P5_N1, "n₁"sv, ""sv, "показатель преломления сердцевины"sv, 1.455, 1.490, 0.001},
    {5, P5_Angle, "θ"sv, "градусы"sv, "угловое смещение торцов"sv, 0.3, 3.0, 0.1},
    {6, P6_Delta, "Δ"sv, ""sv, kDelta, 0.007, 0.013, 0.001},
    {6, P6_N2, "n₂"sv, ""sv, "показатель преломления оболочки"sv, 1.445, 1.480, 0.001},
    {6, P6_Offset, "s"sv, "мкм"sv, "осевое смещение торцов"sv, 1.0, 10.0, 0.5},
}};

} // namespace

std::span<const lessons::VariantColumn> VariantColumns() {
    return kColumns;
}

bool IsFairVariant(const VariantRecord& record) {
    return record[P2_Lambda1] < record[P2_Lambda2] && record[P2_Lambda2] < record[P2_Lambda3];
}

std::span<const int> ProblemsWithCommonAnswer() {
    return {};
}

} // namespace lesson1
