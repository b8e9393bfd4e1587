#pragma once

// Lesson 2's pictures: the symbols beside the given values and the answers on the main screen,
// and the three worked solutions with a blank for every label of the solution windows. The program
// takes the labels' places from this table, the generator draws the pictures from it.

#include "lessons/engine/core/PictureTable.h"

namespace lesson2::pictures {

using lessons::pictures::Item;
using lessons::pictures::kSmall;
using lessons::pictures::kText;
using lessons::pictures::kTitle;
using lessons::pictures::Picture;
using lessons::pictures::Symbol;
using lessons::pictures::Text;

// A blank for a 13 px or a 16 px label whose text sits on the line with that baseline, right
// after the formula.
constexpr Item Slot13(std::string_view label, int x, int baseline, int width) {
    return lessons::pictures::BlankOnBaseline(label, x, baseline, width, 15, 20);
}
constexpr Item Slot16(std::string_view label, int x, int baseline, int width) {
    return lessons::pictures::BlankOnBaseline(label, x, baseline, width, 18, 24);
}
// The unit written after a blank.
constexpr Item UnitAfter(int x, int width, int baseline, std::string_view unit, int pixelSize) {
    return Text(x + width + 4, baseline, unit, pixelSize);
}

// Symbols of the main screen, each in a box of its own.
inline constexpr int kSymbolWidth = 100;
inline constexpr Item kLength[] = {Symbol("L =")};
inline constexpr Item kCladdingIndex[] = {Symbol("n_{2} =")};
inline constexpr Item kIndexDifference[] = {Symbol("n_{1} − n_{2} =")};
inline constexpr Item kFibreDelta[] = {Symbol("Δ =")};
inline constexpr Item kStepCoupling[] = {Symbol("L_{с ст} =")};
inline constexpr Item kGradedCoupling[] = {Symbol("L_{с гр} =")};
inline constexpr Item kStep1[] = {Symbol("τ_{ст1} =")};
inline constexpr Item kStep2[] = {Symbol("τ_{ст2} =")};
inline constexpr Item kStep3[] = {Symbol("τ_{ст3} =")};
inline constexpr Item kGraded1[] = {Symbol("τ_{гр1} =")};
inline constexpr Item kGraded2[] = {Symbol("τ_{гр2} =")};
inline constexpr Item kGraded3[] = {Symbol("τ_{гр3} =")};

// Problem 1: pulse broadening in the step-index cable ОК-50-2 against the graded-index ОКК-50-01.
inline constexpr Item kSolution1[] = {
    Text(20, 32, "Решение задачи №1", kTitle, true),
    Text(20, 70, "1. Показатель преломления сердцевины:", kSmall),
    Text(50, 98, "n_{1} = n_{2} + (n_{1} − n_{2}) =", kSmall),
    Slot13("Label1", 178, 98, 60),
    Text(20, 136, "2. Относительная разность показателей преломления:", kSmall),
    Text(50, 164, "Δ = (n_{1}^{2} − n_{2}^{2}) / (2 · n_{1}^{2}) =", kSmall),
    Slot13("Label2", 214, 164, 60),
    Text(20, 202, "3. Уширение импульсов в ступенчатом волокне кабеля ОК-50-2", kSmall),
    Text(36, 224, "(длина связи L_{с} = 5 км, скорость света c = 3 · 10^{5} км/с):", kSmall),
    Text(50, 254, "τ_{ст} = √(L · L_{с}) · Δ · n_{1} / c =", kSmall),
    Slot13("Label3", 214, 254, 60),
    UnitAfter(214, 60, 254, "мкс", kSmall),
    Text(20, 292, "4. Уширение импульсов в градиентном волокне кабеля ОКК-50-01:", kSmall),
    Text(50, 322, "τ_{гр} = Δ^{2} · n_{1} · L / (2c) =", kSmall),
    Slot13("Label4", 196, 322, 60),
    UnitAfter(196, 60, 322, "нс", kSmall),
    Text(20, 360, "5. Отношение уширений импульсов в двух кабелях:", kSmall),
    Text(50, 390, "τ_{ст} / τ_{гр} =", kSmall),
    Slot13("Label5", 112, 390, 60),
    UnitAfter(112, 60, 390, "раз", kSmall),
    Text(20, 440, "Ответ: в ступенчатом волокне импульсы уширяются во столько раз больше.", kSmall),
};

// Problem 2: the dispersion with a laser at 1,55 um and with an LED at 0,85 um.
inline constexpr Item kSolution2[] = {
    Text(20, 34, "Решение задачи №2", kTitle, true),
    Text(20, 72,
         "Линия длиной L (км); лазер: 1,55 мкм, Δλ = 1 нм; светодиод: 0,85 мкм, Δλ = 20 нм.",
         kSmall),
    Text(20, 106, "1. Материальная дисперсия:", kText),
    Text(60, 134, "лазер:  τ_{мат} = −18 · L / 1000 =", kText),
    Slot16("Label1", 272, 134, 160),
    Text(60, 164, "светодиод:  τ_{мат} = 20 · 104 · L / 1000 =", kText),
    Slot16("Label2", 334, 164, 160),
    Text(20, 202, "2. Волноводная дисперсия:", kText),
    Text(60, 230, "лазер:  τ_{вв} = 12 · L / 1000 =", kText),
    Slot16("Label3", 256, 230, 160),
    Text(60, 260, "светодиод:  τ_{вв} = 20 · 5 · L / 1000 =", kText),
    Slot16("Label4", 312, 260, 160),
    Text(20, 298, "3. Профильная дисперсия (на 0,85 мкм мала, принята равной нулю):", kText),
    Text(60, 326, "лазер:  τ_{пр} = 5,5 · L / 1000 =", kText),
    Slot16("Label5", 262, 326, 160),
    Text(60, 356, "светодиод:  τ_{пр} =", kText),
    Slot16("Label6", 186, 356, 160),
    Text(20, 394, "4. Результирующее уширение импульсов:", kText),
    Text(60, 422, "светодиод:  τ_{св} = τ_{мат} + τ_{вв} =", kText),
    Slot16("Label7", 262, 422, 160),
    Text(60, 452, "лазер:  τ_{л} = | τ_{мат} + τ_{вв} + τ_{пр} | =", kText),
    Slot16("Label8", 276, 452, 160),
    Text(20, 490, "5. Дисперсия возрастёт в", kText),
    Text(60, 520, "τ_{св} / τ_{л} =", kText),
    Slot16("Label9", 124, 520, 60),
    UnitAfter(124, 60, 520, "раз", kText),
    Text(20, 575, "Ответ: со светодиодом дисперсия больше, чем с лазером, в τ_{св} / τ_{л} раз.",
         kText),
};

// Problem 3: the broadening in a step-index and a graded-index multimode fibre.
inline constexpr Item kSolution3[] = {
    Text(20, 34, "Решение задачи №3", kTitle, true),
    Text(20, 72, "1. Ступенчатое ОВ (c = 3 · 10^{5} км/с, L_{с} — длина связи):", kText),
    Text(40, 100, "τ = Δ · L / c  при L < L_{с};    τ = Δ · √(L · L_{с}) / c  при L ≥ L_{с}",
         kSmall),
    Text(60, 134, "τ_{ст1} =", kText),
    Slot16("Label1", 104, 134, 54),
    UnitAfter(104, 54, 134, "нс", kText),
    Text(60, 164, "τ_{ст2} =", kText),
    Slot16("Label2", 104, 164, 54),
    UnitAfter(104, 54, 164, "нс", kText),
    Text(60, 194, "τ_{ст3} =", kText),
    Slot16("Label3", 104, 194, 54),
    UnitAfter(104, 54, 194, "нс", kText),
    Text(20, 244, "2. Градиентное ОВ:", kText),
    Text(40, 272,
         "τ = Δ^{3/2} · L / (2c)  при L < L_{с};    τ = Δ^{3/2} · √(L · L_{с}) / (2c)  при L ≥ "
         "L_{с}",
         kSmall),
    Text(60, 306, "τ_{гр1} =", kText),
    Slot16("Label4", 104, 306, 54),
    UnitAfter(104, 54, 306, "нс", kText),
    Text(60, 336, "τ_{гр2} =", kText),
    Slot16("Label5", 104, 336, 54),
    UnitAfter(104, 54, 336, "нс", kText),
    Text(60, 366, "τ_{гр3} =", kText),
    Slot16("Label6", 104, 366, 54),
    UnitAfter(104, 54, 366, "нс", kText),
    Text(20, 420, "Ответ: в градиентном ОВ импульсы уширяются во много раз меньше, чем", kText),
    Text(20, 446, "в ступенчатом ОВ той же длины.", kText),
};

inline constexpr Picture kPictures[] = {
    {"11.bmp", kSymbolWidth, 30, kLength},         {"12.bmp", kSymbolWidth, 30, kCladdingIndex},
    {"1.bmp", kSymbolWidth, 30, kIndexDifference}, {"33.bmp", kSymbolWidth, 30, kFibreDelta},
    {"31.bmp", kSymbolWidth, 30, kStepCoupling},   {"32.bmp", kSymbolWidth, 30, kGradedCoupling},
    {"311.bmp", kSymbolWidth, 30, kStep1},         {"312.bmp", kSymbolWidth, 30, kStep2},
    {"313.bmp", kSymbolWidth, 30, kStep3},         {"321.bmp", kSymbolWidth, 30, kGraded1},
    {"322.bmp", kSymbolWidth, 30, kGraded2},       {"323.bmp", kSymbolWidth, 30, kGraded3},
    {"решение№1.bmp", 696, 607, kSolution1},       {"решение№2.bmp", 696, 603, kSolution2},
    {"решение№3.bmp", 696, 480, kSolution3},
};

} // namespace lesson2::pictures
