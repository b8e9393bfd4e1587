#include "lessons/lesson1/core/Lesson1Descriptor.h"

#include "lessons/lesson1/core/Lesson1Check.h"
#include "lessons/lesson1/core/Lesson1Pictures.h"
#include "lessons/lesson1/core/Lesson1Screens.h"
#include "lessons/lesson1/core/Lesson1Variants.h"

namespace lesson1 {
namespace {

using namespace lessons::describe;

// A card names givens and answers as the screen reader does, the control's name where it has
// none.
lessons::CardProblem Card(int problem, const lessons::SlotRecord& record, char separator) {
    const ProblemScreen& screen = *FindProblemScreen(problem);
    const auto spoken = [&](std::string_view control) {
        for (const SpokenName& name : screen.names) {
            if (name.control == control) {
                return std::string(name.name);
            }
        }
        return std::string(control);
    };
    lessons::CardProblem card;
    card.statement = StatementLines(screen, LessonEdition::Student);
    for (const GivenText& given :
         FillGivens(problem, ToRecord<VariantTable>(record), LessonEdition::Student, separator)) {
        card.givens.emplace_back(spoken(given.field), given.text);
    }
    for (const std::string_view field : screen.answerFields) {
        card.asked.push_back(spoken(field));
    }
    return card;
}

constexpr std::string_view kPrograms[] = {"lesson1", "lesson1author"};

} // namespace

const lessons::LessonDescriptor& Descriptor() {
    static const lessons::LessonDescriptor descriptor{
        .name = "lesson1",
        .number = 1,
        .title = "Практическое занятие №1",
        .spokenName = "занятие 1",
        .fileBytes = VariantTable::kBytes,
        .slotCount = VariantRecord().size(),
        .problems = kProblemCount,
        .answerPlaces = kAnswerPlaces,
        .answerBoxLength = 0,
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
        .parameters = &Lesson1Parameters,
        .givenFields = &GivenFields<&FindProblemScreen>,
    };
    return descriptor;
}

} // namespace lesson1
