#include "lessons/lesson2/core/Lesson2Screens.h"

#include "lessons/engine/core/NumberFormat.h"
#include "lessons/lesson2/core/Lesson2Pictures.h"

#include <array>
#include <stdexcept>
#include <string>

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

constexpr std::string_view kLength = "Длина линии L, км";
constexpr std::string_view kCladdingIndex = "Показатель преломления оболочки n2";
constexpr std::string_view kIndexDifference = "Разность показателей преломления n1 − n2";
constexpr std::string_view kFibreDelta = "Параметр волокна Δ";
constexpr std::string_view kStepCoupling = "Длина связи ступенчатого ОВ, км";
constexpr std::string_view kGradedCoupling = "Длина связи градиентного ОВ, км";

constexpr GivenField kGivens1[] = {{"Edit2", p1Length, kLength},
                                   {"Edit3", p1CladdingIndex, kCladdingIndex},
                                   {"Edit4", p1IndexDifference, kIndexDifference}};
constexpr GivenField kGivens2[] = {{"Edit2", p2Length, kLength}};
constexpr GivenField kGivens3[] = {
    {"Edit2", p3FibreDelta, kFibreDelta},
    {"Edit3", p3StepCoupling, kStepCoupling},
    {"Edit4", p3GradedCoupling, kGradedCoupling},
    {"Edit11", p3StepLength1, "Длина линии 1 ступенчатого ОВ, км"},
    {"Edit12", p3StepLength2, "Длина линии 2 ступенчатого ОВ, км"},
    {"Edit13", p3StepLength3, "Длина линии 3 ступенчатого ОВ, км"},
    {"Edit14", p3GradedLength1, "Длина линии 1 градиентного ОВ, км"},
    {"Edit15", p3GradedLength2, "Длина линии 2 градиентного ОВ, км"},
    {"Edit16", p3GradedLength3, "Длина линии 3 градиентного ОВ, км"}};

constexpr std::string_view kStep1 = "Уширение импульсов в ступенчатом ОВ на длине 1, нс";
constexpr std::string_view kStep2 = "Уширение импульсов в ступенчатом ОВ на длине 2, нс";
constexpr std::string_view kStep3 = "Уширение импульсов в ступенчатом ОВ на длине 3, нс";
constexpr std::string_view kGraded1 = "Уширение импульсов в градиентном ОВ на длине 1, нс";
constexpr std::string_view kGraded2 = "Уширение импульсов в градиентном ОВ на длине 2, нс";
constexpr std::string_view kGraded3 = "Уширение импульсов в градиентном ОВ на длине 3, нс";

constexpr PictureLoad kPictures1[] = {{"Image1", "images/11.bmp", kLength},
                                      {"Image2", "images/12.bmp", kCladdingIndex},
                                      {"Image3", "images/1.bmp", kIndexDifference}};
constexpr PictureLoad kPictures2[] = {{"Image1", "images/11.bmp", kLength}};
constexpr PictureLoad kPictures3[] = {
    {"Image1", "images/33.bmp", kFibreDelta},     {"Image2", "images/31.bmp", kStepCoupling},
    {"Image3", "images/32.bmp", kGradedCoupling}, {"Image4", "images/311.bmp", kStep1},
    {"Image5", "images/312.bmp", kStep2},         {"Image6", "images/313.bmp", kStep3},
    {"Image7", "images/321.bmp", kGraded1},       {"Image8", "images/322.bmp", kGraded2},
    {"Image9", "images/323.bmp", kGraded3}};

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

constexpr AnswerField kAnswer1[] = {
    {"Edit5", "Ответ: во сколько раз отличается уширение импульсов в кабелях"}};
constexpr AnswerField kAnswer2[] = {{"Edit5", "Ответ: во сколько раз изменится дисперсия"}};
constexpr AnswerField kAnswers3[] = {{"Edit5", kStep1},   {"Edit6", kStep2},
                                     {"Edit7", kStep3},   {"Edit8", kGraded1},
                                     {"Edit9", kGraded2}, {"Edit10", kGraded3}};

constexpr ProblemScreen kScreens[] = {
    {"раз", kStatement1, kGivens1, kPictures1, kShown1, kHidden1, kAnswer1},
    {"раз", kStatement2, kGivens2, kPictures2, kShown2, kHidden2, kAnswer2},
    {"нс", kStatement3, kGivens3, kPictures3, kShown3, {}, kAnswers3},
};

const lessons::pictures::Picture& SolutionPicture(int problem) {
    const std::string file = "решение№" + std::to_string(problem) + ".bmp";
    const lessons::pictures::Picture* picture =
        lessons::pictures::FindPicture(pictures::kPictures, file);
    if (picture == nullptr) {
        throw std::logic_error("lesson 2's picture table has no " + file);
    }
    return *picture;
}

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
            texts.push_back({given.field, lessons::FormatGeneral(record[given.slot], 3, separator),
                             given.name});
        }
    }
    return texts;
}

lessons::LessonParameters Lesson2Parameters() {
    lessons::LessonParameters p;
    p.problemCount = kProblemCount;
    p.answerPlaces = kAnswerPlaces;
    for (const ProblemScreen& screen : kScreens) {
        std::vector<std::string> fields;
        for (const AnswerField& answer : screen.answerFields) {
            fields.emplace_back(answer.field);
        }
        p.answerFields.push_back(fields);
    }
    p.testedFields = {"Edit5"};
    p.clearedField = "Edit5";
    p.clearedAnswers = {{1, 1}, {2, 1}, {3, 1}};
    p.disabledAfterCheck = {"Edit2", "Edit3", "Edit4"};
    p.headingLabel = "Label1";
    return p;
}

const lessons::pictures::SolutionWindowSpec& SolutionWindowOf(int problem) {
    using lessons::pictures::SolutionWindowSpec;
    static const std::array<SolutionWindowSpec, 3> kWindows = {{
        {"Правильное решение задачи №1.", 607, 13, &SolutionPicture(1)},
        {"Правильное решение задачи №2", 603, 16, &SolutionPicture(2)},
        {"Правильное решение задачи №3", 480, 16, &SolutionPicture(3)},
    }};
    if (problem < 1 || problem > static_cast<int>(kWindows.size())) {
        throw std::out_of_range("lesson 2 has solution windows for problems 1..3");
    }
    return kWindows[static_cast<std::size_t>(problem - 1)];
}

} // namespace lesson2
