#include "lessons/lesson2/core/Lesson2Descriptor.h"

#include "lessons/lesson2/core/Lesson2Check.h"
#include "lessons/lesson2/core/Lesson2Pictures.h"
#include "lessons/lesson2/core/Lesson2Screens.h"
#include "lessons/lesson2/core/Lesson2Variants.h"

namespace lesson2 {
namespace {

using namespace lessons::describe;

lessons::CardProblem Card(int problem, const lessons::SlotRecord& record, char separator) {
    const ProblemScreen& screen = *FindProblemScreen(problem);
    lessons::CardProblem card;
    for (const std::string_view line : screen.statement) {
        card.statement.emplace_back(line);
    }
    for (const GivenText& given : FillGivens(problem, ToRecord<VariantTable>(record), separator)) {
        card.givens.emplace_back(std::string(given.name), given.text);
    }
    // The screen reader's names of problems 1 and 2 begin with "Ответ: ", which a card's "Найти:"
    // already says.
    constexpr std::string_view kAnswerPrefix = "Ответ: ";
    for (const AnswerField& answer : screen.answerFields) {
        std::string_view name = answer.name;
        if (name.starts_with(kAnswerPrefix)) {
            name.remove_prefix(kAnswerPrefix.size());
        }
        card.asked.emplace_back(name);
    }
    return card;
}

constexpr std::string_view kPrograms[] = {"lesson2"};

} // namespace

const lessons::LessonDescriptor& Descriptor() {
    static const lessons::LessonDescriptor descriptor{
        .name = "lesson2",
        .number = 2,
        .title = "Практическое занятие №2",
        .spokenName = "занятие 2",
        .fileBytes = VariantTable::kBytes,
        .slotCount = VariantRecord().size(),
        .problems = kProblemCount,
        .answerPlaces = kAnswerPlaces,
        .answerBoxLength = kAnswerBoxLength,
        .programs = kPrograms,
        .columns = VariantColumns(),
        .problemsWithCommonAnswer = ProblemsWithCommonAnswer(),
        .isFair = &FairOf<VariantTable, &IsFairVariant>,
        .key = &KeyOf<VariantTable, &KeyProblem>,
        .check = &CheckOf<VariantTable, &CheckProblem>,
        .card = &Card,
        .read = &Read<VariantTable>,
        .image = &Image<VariantTable>,
        .pictures = &Pictures<&FindProblemScreen, kProblemCount, pictures::kPictures>,
        .pictureTable = pictures::kPictures,
        .parameters = &Lesson2Parameters,
        .givenFields = &GivenFields<&FindProblemScreen>,
    };
    return descriptor;
}

} // namespace lesson2
