#pragma once

// Lesson 1's pictures: the symbols beside the given values and the answers on the main screen,
// and the six worked solutions with a blank for every label of the solution windows. The program
// takes the labels' places from this table (lesson1::SolutionWindowOf), the generator draws the
// pictures from it.

#include "lessons/engine/core/PictureTable.h"

namespace lesson1::pictures {

using lessons::pictures::Item;
using lessons::pictures::kSmall;
using lessons::pictures::kText;
using lessons::pictures::kTitle;
using lessons::pictures::Picture;
using lessons::pictures::Symbol;
using lessons::pictures::Text;

// A blank for a 13 px or a 16 px label whose text sits on the line with that baseline.
constexpr Item Slot13(std::string_view label, int x, int baseline, int width) {
    return lessons::pictures::BlankOnBaseline(label, x, baseline, width, 13, 20);
}
constexpr Item Slot16(std::string_view label, int x, int baseline, int width) {
    return lessons::pictures::BlankOnBaseline(label, x, baseline, width, 16, 24);
}

// Symbols of the main screen, each in a box of its own.
inline constexpr Item kDelta[] = {Symbol("Δ =")};
inline constexpr Item kTgDelta[] = {Symbol("tg δ =")};
inline constexpr Item kDeltaAlpha[] = {Symbol("Δα =")};
inline constexpr Item kLambda1[] = {Symbol("λ_{1} =")};
inline constexpr Item kLambda2[] = {Symbol("λ_{2} =")};
inline constexpr Item kLambda3[] = {Symbol("λ_{3} =")};
inline constexpr Item kAlpha1[] = {Symbol("α_{1} =")};
inline constexpr Item kAlpha2[] = {Symbol("α_{2} =")};
inline constexpr Item kAlpha3[] = {Symbol("α_{3} =")};
inline constexpr Item kYn[] = {Symbol("Y_{н} =")};
inline constexpr Item kAlphaMicro[] = {Symbol("α_{мк} =")};
inline constexpr Item kRadialOffset[] = {Symbol("x =")};
inline constexpr Item kAlphaRadial[] = {Symbol("α_{р} =")};
inline constexpr Item kAngle[] = {Symbol("θ =")};
inline constexpr Item kAlphaAngle[] = {Symbol("α_{у} =")};
inline constexpr Item kAxialOffset[] = {Symbol("s =")};
inline constexpr Item kAlphaAxial[] = {Symbol("α_{о} =")};

// Problem 1: the change of the intrinsic losses from the third to the first window.
inline constexpr Item kSolution1[] = {
    Text(20, 32, "Решение задачи №1", kTitle, true),
    Text(20, 72, "1. Показатель преломления сердцевины волокна:", kSmall),
    Text(50, 100, "n_{1} = n_{2} / √(1 − 2Δ) =", kSmall),
    Slot13("Label1", 184, 100, 90),
    Text(20, 140,
         "2. Потери на поглощение в диэлектрике (λ в км):  α_{д} = 8,69 · π · n_{1} · tg δ / λ",
         kSmall),
    Text(50, 170, "в третьем окне, λ = 1,55 мкм:   α_{д3} =", kSmall),
    Slot13("Label2", 286, 170, 56),
    Text(344, 170, "дБ/км", kSmall),
    Text(50, 200, "в первом окне, λ = 0,85 мкм:   α_{д1} = α_{д3} · 1,55 / 0,85 =", kSmall),
    Slot13("Label3", 390, 200, 56),
    Text(448, 200, "дБ/км", kSmall),
    Text(20, 240,
         "3. Потери на рэлеевское рассеяние:  α_{р} = K_{р} / λ^{4},  K_{р} = 0,8 мкм^{4}·дБ/км",
         kSmall),
    Text(50, 270, "α_{р3} = 0,8 / 1,55^{4} = 0,139 дБ/км;     α_{р1} = 0,8 / 0,85^{4} = 1,53 дБ/км",
         kSmall),
    Text(20, 310, "4. Собственные потери в третьем и первом окнах:", kSmall),
    Text(50, 340, "α_{3} = α_{р3} + α_{д3} = 0,139 +", kSmall),
    Slot13("Label4", 200, 340, 220),
    Text(50, 370, "α_{1} = α_{р1} + α_{д1} = 1,53 +", kSmall),
    Slot13("Label5", 200, 370, 220),
    Text(20, 410,
         "5. Изменение собственных потерь при переходе из третьего окна в первое:", kSmall),
    Text(50, 440, "Δα = α_{1} − α_{3} =", kSmall),
    Slot13("Label6", 146, 440, 56),
    Text(204, 440, "дБ/км", kSmall),
    Text(20, 490, "Ответ: собственные потери возрастут на Δα.", kSmall),
};

// Problem 2: the additional loss at three wavelengths.
inline constexpr Item kSolution2[] = {
    Text(20, 34, "Решение задачи №2", kTitle, true),
    Text(20, 80,
         "Дополнительное затухание (инфракрасное поглощение) на длине волны λ (мкм):", kText),
    Text(60, 120, "α = 0,9 · exp(−0,8 / λ),  дБ/км", kText),
    Text(60, 180, "α_{1} = 0,9 · exp(−0,8 / λ_{1}) =", kText),
    Slot16("Label1", 242, 180, 200),
    Text(60, 230, "α_{2} = 0,9 · exp(−0,8 / λ_{2}) =", kText),
    Slot16("Label2", 242, 230, 200),
    Text(60, 280, "α_{3} = 0,9 · exp(−0,8 / λ_{3}) =", kText),
    Slot16("Label3", 242, 280, 200),
    Text(20, 340,
         "Ответ: инфракрасное поглощение на длинах волн λ_{1}, λ_{2}, λ_{3} добавит к затуханию",
         kText),
    Text(20, 366, "волокна α_{1}, α_{2}, α_{3}; чем больше длина волны, тем больше эта добавка.",
         kText),
};

// Problem 3: the additional loss from microbends.
inline constexpr Item kSolution3[] = {
    Text(20, 34, "Решение задачи №3", kTitle, true),
    Text(20, 80, "Дополнительное затухание на микроизгибах:", kText),
    Text(60, 130,
         "α_{мк} = 0,9 · N_{н} · (10^{3} · Y_{н})^{2} / (5^{10} · Δ^{3}) · (E_{о} / E_{с})^{3/2}",
         kText),
    Text(20, 180, "где N_{н} — число микроизгибов, Y_{н} — их высота (мм), E_{о} и E_{с} — модули",
         kText),
    Text(20, 206, "упругости защитного покрытия и кварцевого стекла волокна (Н/м^{2}).", kText),
    Text(60, 260, "α_{мк} =", kText),
    Slot16("Label1", 104, 260, 220),
    Text(20, 320, "Ответ: из-за микроизгибов затухание волокна в кабеле возрастет на α_{мк}.",
         kText),
};

// Problem 4: the radial offset in a splice of a fibre with a 10 um core.
inline constexpr Item kSolution4[] = {
    Text(20, 34, "Решение задачи №4", kTitle, true),
    Text(20, 80, "Потери из-за радиального смещения x (мкм) торцов волокон с диаметром", kText),
    Text(20, 106, "сердцевины d = 10 мкм:", kText),
    Text(60, 160, "α_{р} = 10 · lg( d / (d − x) ) = 10 · lg( 10 / (10 − x) ) =", kText),
    Slot16("Label1", 412, 160, 150),
    Text(20, 220, "Ответ: радиальное смещение торцов вносит дополнительные потери α_{р}.", kText),
};

// Problem 5: the angular offset in a connection.
inline constexpr Item kSolution5[] = {
    Text(20, 34, "Решение задачи №5", kTitle, true),
    Text(20, 80, "1. Показатель преломления оболочки:", kText),
    Text(60, 110, "n_{2} = n_{1} · √(1 − 2Δ) =", kText),
    Slot16("Label1", 208, 110, 100),
    Text(20, 155, "2. Числовая апертура:", kText),
    Text(60, 185, "NA = √(n_{1}^{2} − n_{2}^{2}) =", kText),
    Slot16("Label2", 208, 185, 100),
    Text(20, 230, "3. Апертурный угол:", kText),
    Text(60, 260, "θ_{A} = arcsin(NA) · 180 / 3,14 =", kText),
    Slot16("Label3", 274, 260, 44),
    Text(320, 260, "°", kText),
    Text(20, 305, "4. Потери из-за углового смещения θ торцов:", kText),
    Text(60, 335, "α_{у} = 10 · lg( θ_{A} / (θ_{A} − θ) ) =", kText),
    Slot16("Label4", 260, 335, 56),
    Text(318, 335, "дБ", kText),
    Text(20, 395, "Ответ: угловое смещение торцов вносит дополнительные потери α_{у}.", kText),
};

// Problem 6: the axial offset in a connector.
inline constexpr Item kSolution6[] = {
    Text(20, 34, "Решение задачи №6", kTitle, true),
    Text(20, 80, "1. Показатель преломления сердцевины:", kText),
    Text(60, 110, "n_{1} = √( n_{2}^{2} / (1 − 2Δ) ) =", kText),
    Slot16("Label1", 234, 110, 100),
    Text(20, 155, "2. Числовая апертура:", kText),
    Text(60, 185, "NA = √(n_{1}^{2} − n_{2}^{2}) =", kText),
    Slot16("Label2", 202, 185, 100),
    Text(20, 230, "3. Апертурный угол:", kText),
    Text(60, 260, "θ = arcsin(NA) · 180 / 3,14 =", kText),
    Slot16("Label3", 262, 260, 44),
    Text(308, 260, "°", kText),
    Text(20, 305, "4. Потери из-за осевого смещения s (мкм) торцов:", kText),
    Text(60, 335, "α_{о} = 10 · lg( 100 / (100 − s · tg θ) ) =", kText),
    Slot16("Label4", 318, 335, 160),
    Text(20, 395, "Ответ: осевое смещение торцов вносит дополнительные потери α_{о}.", kText),
};

inline constexpr Picture kPictures[] = {
    {"1.bmp", 80, 30, kDelta},
    {"11.bmp", 80, 30, kTgDelta},
    {"12.bmp", 80, 30, kDeltaAlpha},
    {"211.bmp", 80, 30, kLambda1},
    {"231.bmp", 80, 30, kLambda2},
    {"221.bmp", 80, 30, kLambda3},
    {"21.bmp", 80, 30, kAlpha1},
    {"22.bmp", 80, 30, kAlpha2},
    {"23.bmp", 80, 30, kAlpha3},
    {"31.bmp", 80, 30, kYn},
    {"32.bmp", 80, 30, kAlphaMicro},
    {"42.bmp", 80, 30, kRadialOffset},
    {"41.bmp", 80, 30, kAlphaRadial},
    {"52.bmp", 80, 30, kAngle},
    {"51.bmp", 80, 30, kAlphaAngle},
    {"62.bmp", 80, 30, kAxialOffset},
    {"61.bmp", 80, 30, kAlphaAxial},
    {"решение№1.bmp", 696, 607, kSolution1},
    {"решение№2.bmp", 696, 480, kSolution2},
    {"решение№3.bmp", 696, 480, kSolution3},
    {"решение№4.bmp", 696, 480, kSolution4},
    {"решение№5.bmp", 696, 480, kSolution5},
    {"решение№6.bmp", 696, 506, kSolution6},
};

} // namespace lesson1::pictures
