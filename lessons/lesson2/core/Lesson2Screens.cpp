#include "lessons/lesson2/core/Lesson2Screens.h"

#include "lessons/engine/core/NumberFormat.h"

namespace lesson2 {
namespace {

using namespace std::string_view_literals;

constexpr std::string_view kStatement1[] = {
    "Задача №1 "sv,
    "На межстанционной ВОЛС проложены два типа кабелей ОК-50-2 и ОКК-50-01. Определить, во "
    "сколько раз отличается уширение импульсов в этих кабелях?"sv};
constexpr std::string_view kStatement2[] = {
    "Задача №2"sv,
    "Определить, во сколько раз изменится величина дисперсии сигнала в ВОЛС построенной на "
    "основе кабеля ОКЛ-01, если заменить источник излучения с лазерного на светодиодный (с длиной "
    "волны 0,85 мкм)?"sv};
constexpr std::string_view kStatement3[] = {
    "Задача №3"sv,
    "Рассчитать уширение импульсов в многомодовом ступенчатом ОВ и многомодовом градиентном ОВ."sv,
    "Длина связи дана в км."sv};

constexpr std::string_view kMemoBeforeStart[] = {
    "Задача №1"sv,
    "На межстанционной ВОЛС проложены два типа кабелей ОК-50-2 и ОКК-50-01. Определить, во "
    "сколько раз "sv,
    "отличается уширение импульсов в этих кабелях."sv};

constexpr GivenField kGivens1[] = {
    {"Edit2", p1Length}, {"Edit3", p1CladdingIndex}, {"Edit4", p1IndexDifference}};
constexpr GivenField kGivens2[] = {{"Edit2", p2Length}};
constexpr GivenField kGivens3[] = {
    {"Edit2", p3FibreDelta},     {"Edit3", p3StepCoupling},   {"Edit4", p3GradedCoupling},
    {"Edit11", p3StepLength1},   {"Edit12", p3StepLength2},   {"Edit13", p3StepLength3},
    {"Edit14", p3GradedLength1}, {"Edit15", p3GradedLength2}, {"Edit16", p3GradedLength3}};

constexpr PictureLoad kPictures1[] = {
    {"Image1", "images/11.bmp"}, {"Image2", "images/12.bmp"}, {"Image3", "images/1.bmp"}};
constexpr PictureLoad kPictures2[] = {{"Image1", "images/11.bmp"}};
constexpr PictureLoad kPictures3[] = {
    {"Image1", "images/33.bmp"},  {"Image2", "images/31.bmp"},  {"Image3", "images/32.bmp"},
    {"Image4", "images/311.bmp"}, {"Image5", "images/312.bmp"}, {"Image6", "images/313.bmp"},
    {"Image7", "images/321.bmp"}, {"Image8", "images/322.bmp"}, {"Image9", "images/323.bmp"}};

constexpr std::string_view kShown1[] = {"Edit2", "Edit3", "Edit4", "Edit5", "Label5"};
constexpr std::string_view kHidden1[] = {"Image4", "Image5", "Image6", "Edit6",   "Edit7",
                                         "Label6", "Label7", "Label9", "Label10", "Label11"};

constexpr std::string_view kShown2[] = {"Edit2", "Edit5", "Label5"};
constexpr std::string_view kHidden2[] = {
    "Image2",  "Image3",  "Image4",  "Image5",  "Image6",  "Image7",  "Image8",  "Image9",
    "Edit3",   "Edit4",   "Edit6",   "Edit7",   "Edit8",   "Edit9",   "Edit10",  "Edit11",
    "Edit12",  "Edit13",  "Edit14",  "Edit15",  "Edit16",  "Label6",  "Label7",  "Label9",
    "Label10", "Label11", "Label12", "Label13", "Label14", "Label15", "Label16", "Label17",
    "Label18", "Label19", "Label20", "Label21"};

constexpr std::string_view kShown3[] = {
    "Edit2",   "Edit3",   "Edit4",   "Edit5",   "Edit6",   "Edit7",   "Edit8",   "Edit9",
    "Edit10",  "Edit11",  "Edit12",  "Edit13",  "Edit14",  "Edit15",  "Edit16",  "Label5",
    "Label6",  "Label7",  "Label9",  "Label10", "Label11", "Label12", "Label13", "Label14",
    "Label15", "Label16", "Label17", "Label18", "Label19", "Label20", "Label21"};

constexpr std::string_view kOneAnswer[] = {"Edit5"};
constexpr std::string_view kSixAnswers[] = {"Edit5", "Edit6", "Edit7", "Edit8", "Edit9", "Edit10"};

constexpr ProblemScreen kScreens[] = {
    {"раз", kStatement1, kGivens1, kPictures1, kShown1, kHidden1, kOneAnswer},
    {"раз", kStatement2, kGivens2, kPictures2, kShown2, kHidden2, kOneAnswer},
    {"нс", kStatement3, kGivens3, kPictures3, kShown3, {}, kSixAnswers},
};

} // namespace

const ProblemScreen* FindProblemScreen(int problem) {
    if (problem < 1 || problem > kProblemCount) {
        return nullptr;
    }
    return &kScreens[problem - 1];
}

std::span<const std::string_view> MemoBeforeStart() {
    return kMemoBeforeStart;
}

std::vector<GivenText> FillGivens(int problem, const VariantRecord& record, char separator) {
    std::vector<GivenText> texts;
    if (const ProblemScreen* screen = FindProblemScreen(problem)) {
        for (const GivenField& given : screen->givens) {
            texts.push_back(
                {given.field, lessons::FormatGeneral(record[given.slot], 3, separator)});
        }
    }
    return texts;
}

} // namespace lesson2
