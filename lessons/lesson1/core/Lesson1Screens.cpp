#include "lessons/lesson1/core/Lesson1Screens.h"

#include "lessons/engine/core/NumberFormat.h"
#include "lessons/lesson1/core/Lesson1Pictures.h"

#include <array>
#include <stdexcept>
#include <string>

namespace lesson1 {
namespace {

using namespace std::string_view_literals;
using enum GivenFormat;

constexpr std::string_view kBody1[] = {
    "Определить, на сколько изменятся собственные потери в оптическом волокне, если передача "
    "сигналов будет"sv,
    "осуществляться не в третьем, а в первом окне прозрачности."sv};
constexpr std::string_view kBody2[] = {
    "Определить, какое дополнительное затухание следует ожидать в кварцевом оптическом волокне, "
    "если по нему"sv,
    "хотят передать сигналы с длинами волн (смотри ниже):"sv};
constexpr std::string_view kBody3[] = {
    "Определить, какое дополнительное затухание следует ожидать в кварцевом оптическом волокне, "
    "если при"sv,
    "изготовлении кабеля ОКК-50-01-4 возникли дополнительные микроизгибы."sv};
constexpr std::string_view kBody4[] = {
    "При сращивании строительных длин оптического каабеля ОКК-10-01 в одном из волокон "
    "произошло"sv,
    "радиальное смещение торцов. Определить возникшие при этом дополнительные потери."sv};
constexpr std::string_view kBody5[] = {
    "При соединении световодного шнура в кроссовом оптическом шкафу к линейному оптическому "
    "кабелю"sv,
    "ОКК-50-01, произошло угловое смещение торцов волокна. Определить возникшие при этом "
    "дополнительные"sv,
    "потери."sv};
constexpr std::string_view kBody6[] = {
    "С течением времени в разъемном соединителе станционного оптического кабеля ОКС-50-01 "
    "произошло осевое"sv,
    "смещение торцов одного оптического волокна. Определить возникшие при этом дополнительные "
    "потери."sv};

constexpr std::string_view kMemoBeforeStart[] = {
    "Задача №1"sv,
    "Определить, на сколько изменятся собственные потери в оптическом волокне, если передача "
    "сигналов будет"sv,
    "осуществляться не в третьтем, а в первом окне проозрачности."sv};

constexpr Given kGivens1[] = {{"Edit5", P1_Delta, 1.0L, General},
                              {"Edit6", P1_N2, 1.0L, General},
                              {"Edit7", P1_TgDelta, 1e-11L, TgDeltaFormat}};
constexpr Given kGivens2[] = {{"Edit5", P2_Lambda1, 1.0L, General},
                              {"Edit6", P2_Lambda2, 1.0L, General},
                              {"Edit7", P2_Lambda3, 1.0L, General}};
constexpr Given kGivens3[] = {{"Edit5", P3_Delta, 1.0L, General},
                              {"Edit6", P3_Nn, 1.0L, General},
                              {"Edit7", P3_Yn, 1.0L, General},
                              {"Edit9", P3_E0, 1e8L, Exponent},
                              {"Edit11", P3_Ec, 1e10L, Exponent}};
constexpr Given kGivens4[] = {{"Edit5", P4_Offset, 1.0L, General}};
constexpr Given kGivens5[] = {{"Edit5", P5_Delta, 1.0L, General},
                              {"Edit6", P5_N1, 1.0L, General},
                              {"Edit7", P5_Angle, 1.0L, General}};
constexpr Given kGivens6[] = {{"Edit5", P6_Delta, 1.0L, General},
                              {"Edit6", P6_N2, 1.0L, General},
                              {"Edit7", P6_Offset, 1.0L, General}};

constexpr PictureLoad kPictures1[] = {
    {"Image1", "images/1.bmp"}, {"Image2", "images/11.bmp"}, {"Image3", "images/12.bmp"}};
constexpr PictureLoad kPictures2[] = {{"Image1", "images/211.bmp"}, {"Image6", "images/231.bmp"},
                                      {"Image2", "images/221.bmp"}, {"Image3", "images/21.bmp"},
                                      {"Image4", "images/22.bmp"},  {"Image5", "images/23.bmp"}};
constexpr PictureLoad kPictures3[] = {
    {"Image1", "images/1.bmp"}, {"Image2", "images/31.bmp"}, {"Image3", "images/32.bmp"}};
constexpr PictureLoad kPictures4[] = {{"Image1", "images/42.bmp"}, {"Image3", "images/41.bmp"}};
constexpr PictureLoad kPictures5[] = {
    {"Image1", "images/1.bmp"}, {"Image2", "images/52.bmp"}, {"Image3", "images/51.bmp"}};
// Image1 keeps images/1.bmp from problem 5, the only way into problem 6.
constexpr PictureLoad kPictures6[] = {{"Image2", "images/62.bmp"}, {"Image3", "images/61.bmp"}};

constexpr std::string_view kControls[] = {
    "Image1"sv, "Edit5"sv,   "Label9"sv,  "Label10"sv, "Image6"sv,  "Edit6"sv,
    "Image2"sv, "Edit7"sv,   "Label11"sv, "Label12"sv, "Label13"sv, "Label16"sv,
    "Edit9"sv,  "Label14"sv, "Label15"sv, "Label17"sv, "Edit11"sv,  "Image3"sv,
    "Image4"sv, "Edit3"sv,   "Label6"sv,  "Image5"sv,  "Edit4"sv,   "Label7"sv};

constexpr std::string_view kVisible1[] = {"Image1"sv, "Edit5"sv,  "Label9"sv, "Label10"sv,
                                          "Edit6"sv,  "Image2"sv, "Edit7"sv,  "Image3"sv};
constexpr std::string_view kVisible2[] = {"Image1"sv, "Edit5"sv,  "Image6"sv, "Edit6"sv, "Image2"sv,
                                          "Edit7"sv,  "Image3"sv, "Image4"sv, "Edit3"sv, "Label6"sv,
                                          "Image5"sv, "Edit4"sv,  "Label7"sv};
constexpr std::string_view kVisible3[] = {
    "Image1"sv,  "Edit5"sv,   "Label9"sv,  "Label10"sv, "Edit6"sv,   "Image2"sv,
    "Edit7"sv,   "Label11"sv, "Label12"sv, "Label13"sv, "Label16"sv, "Edit9"sv,
    "Label14"sv, "Label15"sv, "Label17"sv, "Edit11"sv,  "Image3"sv};
constexpr std::string_view kVisible4[] = {"Image1"sv, "Edit5"sv, "Image3"sv};
constexpr std::string_view kVisible56[] = {"Image1"sv, "Edit5"sv,  "Label9"sv, "Label10"sv,
                                           "Edit6"sv,  "Image2"sv, "Edit7"sv,  "Image3"sv};

constexpr std::string_view kOneAnswer[] = {"Edit2"sv};
constexpr std::string_view kThreeAnswers[] = {"Edit2"sv, "Edit3"sv, "Edit4"sv};

constexpr std::string_view kDelta = "Δ, относительная разность показателей преломления"sv;

constexpr SpokenName kNames1[] = {{"Image1"sv, "Δ"sv},
                                  {"Edit5"sv, kDelta},
                                  {"Edit6"sv, "n₂, показатель преломления оболочки"sv},
                                  {"Image2"sv, "tg δ"sv},
                                  {"Edit7"sv, "tg δ, тангенс угла диэлектрических потерь"sv},
                                  {"Image3"sv, "Δα"sv},
                                  {"Edit2"sv, "Δα, изменение собственных потерь, дБ/км"sv}};
constexpr SpokenName kNames2[] = {
    {"Image1"sv, "λ₁"sv}, {"Edit5"sv, "λ₁, первая длина волны, мкм"sv},
    {"Image6"sv, "λ₂"sv}, {"Edit6"sv, "λ₂, вторая длина волны, мкм"sv},
    {"Image2"sv, "λ₃"sv}, {"Edit7"sv, "λ₃, третья длина волны, мкм"sv},
    {"Image3"sv, "α₁"sv}, {"Edit2"sv, "α₁, дополнительное затухание на длине волны λ₁, дБ/км"sv},
    {"Image4"sv, "α₂"sv}, {"Edit3"sv, "α₂, дополнительное затухание на длине волны λ₂, дБ/км"sv},
    {"Image5"sv, "α₃"sv}, {"Edit4"sv, "α₃, дополнительное затухание на длине волны λ₃, дБ/км"sv}};
constexpr SpokenName kNames3[] = {
    {"Image1"sv, "Δ"sv},
    {"Edit5"sv, kDelta},
    {"Edit6"sv, "Nн, число микроизгибов"sv},
    {"Image2"sv, "Yн"sv},
    {"Edit7"sv, "Yн, высота микроизгибов, мм"sv},
    {"Edit9"sv, "Eо, модуль упругости оболочки, Н/м²"sv},
    {"Edit11"sv, "Eс, модуль упругости сердцевины, Н/м²"sv},
    {"Image3"sv, "αмк"sv},
    {"Edit2"sv, "αмк, дополнительное затухание на микроизгибах, дБ/км"sv}};
constexpr SpokenName kNames4[] = {
    {"Image1"sv, "x"sv},
    {"Edit5"sv, "x, радиальное смещение торцов, мкм"sv},
    {"Image3"sv, "αр"sv},
    {"Edit2"sv, "αр, потери из-за радиального смещения торцов, дБ"sv}};
constexpr SpokenName kNames5[] = {{"Image1"sv, "Δ"sv},
                                  {"Edit5"sv, kDelta},
                                  {"Edit6"sv, "n₁, показатель преломления сердцевины"sv},
                                  {"Image2"sv, "θ"sv},
                                  {"Edit7"sv, "θ, угловое смещение торцов, градусы"sv},
                                  {"Image3"sv, "αу"sv},
                                  {"Edit2"sv, "αу, потери из-за углового смещения торцов, дБ"sv}};
constexpr SpokenName kNames6[] = {{"Image1"sv, "Δ"sv},
                                  {"Edit5"sv, kDelta},
                                  {"Edit6"sv, "n₂, показатель преломления оболочки"sv},
                                  {"Image2"sv, "s"sv},
                                  {"Edit7"sv, "s, осевое смещение торцов, мкм"sv},
                                  {"Image3"sv, "αо"sv},
                                  {"Edit2"sv, "αо, потери из-за осевого смещения торцов, дБ"sv}};

constexpr std::array<ProblemScreen, 6> kScreens = {{
    {"Задача №1 "sv, kBody1, ""sv, "дБ/км"sv, "n="sv, "2"sv, kGivens1, kPictures1, kVisible1,
     kOneAnswer, kNames1},
    {"Задача №2"sv, kBody2, ""sv, ""sv, ""sv, ""sv, kGivens2, kPictures2, kVisible2, kThreeAnswers,
     kNames2},
    {"Задача №3"sv, kBody3, ""sv, "дБ/км"sv, "N="sv, "н"sv, kGivens3, kPictures3, kVisible3,
     kOneAnswer, kNames3},
    {"Задача №4"sv, kBody4, "Смещение торцов дано в мкм."sv, "дБ"sv, ""sv, ""sv, kGivens4,
     kPictures4, kVisible4, kOneAnswer, kNames4},
    {"Задача №5"sv, kBody5, "Угловое смещение дано в градусах."sv, "дБ"sv, "n="sv, "1"sv, kGivens5,
     kPictures5, kVisible56, kOneAnswer, kNames5},
    {"Задача №6"sv, kBody6, "Осевое смещение дано в мкм."sv, "дБ"sv, "n="sv, "2"sv, kGivens6,
     kPictures6, kVisible56, kOneAnswer, kNames6},
}};

std::string FormatGiven(long double value, GivenFormat format, LessonEdition edition,
                        char separator) {
    const bool author = edition == LessonEdition::Author;
    switch (format) {
    case General:
        return lessons::FormatGeneral(value, author ? 4 : 3, separator);
    case Exponent:
        return lessons::FormatExponent(value, 3, 2, separator);
    case TgDeltaFormat:
        return lessons::FormatExponent(value, author ? 2 : 3, 2, separator);
    }
    return {};
}

const lessons::pictures::Picture& SolutionPicture(int problem) {
    const std::string file = "решение№" + std::to_string(problem) + ".bmp";
    const lessons::pictures::Picture* picture =
        lessons::pictures::FindPicture(pictures::kPictures, file);
    if (picture == nullptr) {
        throw std::logic_error("lesson 1's picture table has no " + file);
    }
    return *picture;
}

} // namespace

const ProblemScreen* FindProblemScreen(int problem) {
    if (problem < 1 || problem > static_cast<int>(kScreens.size())) {
        return nullptr;
    }
    return &kScreens[static_cast<std::size_t>(problem - 1)];
}

std::span<const std::string_view> ProblemControls() {
    return kControls;
}

std::span<const std::string_view> MemoBeforeStart() {
    return kMemoBeforeStart;
}

std::vector<std::string> StatementLines(const ProblemScreen& screen, LessonEdition edition) {
    std::vector<std::string> lines{std::string(screen.heading)};
    if (edition == LessonEdition::Student) {
        for (const auto line : screen.body) {
            lines.emplace_back(line);
        }
    } else {
        std::string joined;
        for (const auto line : screen.body) {
            if (!joined.empty()) {
                joined += ' ';
            }
            joined += line;
        }
        lines.push_back(joined);
    }
    if (!screen.unitLine.empty()) {
        lines.emplace_back(screen.unitLine);
    }
    return lines;
}

std::vector<GivenText> FillGivens(int problem, const VariantRecord& record, LessonEdition edition,
                                  char separator) {
    std::vector<GivenText> texts;
    if (const ProblemScreen* screen = FindProblemScreen(problem)) {
        for (const Given& given : screen->givens) {
            const long double value = static_cast<long double>(record.at(given.slot)) * given.scale;
            texts.push_back({given.field, FormatGiven(value, given.format, edition, separator)});
        }
    }
    return texts;
}

lessons::LessonParameters Lesson1Parameters() {
    lessons::LessonParameters p;
    p.problemCount = kProblemCount;
    p.answerPlaces = kAnswerPlaces;
    for (const ProblemScreen& screen : kScreens) {
        std::vector<std::string> fields;
        for (const auto field : screen.answerFields) {
            fields.emplace_back(field);
        }
        p.answerFields.push_back(fields);
    }
    p.testedFields = {"Edit2", "Edit3", "Edit4"};
    p.clearedField = "Edit2";
    p.clearedAnswers = {{1, 1}, {2, 1}, {2, 2}, {2, 3}, {3, 1}, {4, 1}, {5, 1}, {6, 1}};
    p.disabledAfterCheck = {"Edit2", "Edit3", "Edit4"};
    p.headingLabel = "Label33";
    return p;
}

const lessons::pictures::SolutionWindowSpec& SolutionWindowOf(int problem) {
    using lessons::pictures::SolutionWindowSpec;
    static const std::array<SolutionWindowSpec, 6> kWindows = {{
        {"Правильное решение задачи №1.", 607, 13, &SolutionPicture(1)},
        {"Правильное решение задачи №2", 480, 16, &SolutionPicture(2)},
        {"Правильное решение задачи №3", 480, 16, &SolutionPicture(3)},
        {"Правильное решение задачи №4", 480, 16, &SolutionPicture(4)},
        {"Правильное решение задачи №5", 480, 16, &SolutionPicture(5)},
        {"Правильное решение задачи №6", 506, 16, &SolutionPicture(6)},
    }};
    if (problem < 1 || problem > static_cast<int>(kWindows.size())) {
        throw std::out_of_range("lesson 1 has solution windows for problems 1..6");
    }
    return kWindows[static_cast<std::size_t>(problem - 1)];
}

} // namespace lesson1
