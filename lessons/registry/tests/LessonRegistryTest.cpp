// What the tools take on trust from every registered descriptor: a consistent variant file, a
// range column for every slot, and a reader and writer that agree.

#include "lessons/registry/LessonRegistry.h"

#include <algorithm>
#include <gtest/gtest.h>
#include <set>
#include <string>

namespace {

class RegisteredLesson : public testing::TestWithParam<const lessons::LessonDescriptor*> {};

TEST_P(RegisteredLesson, FileSizeIsTenRecordsOfItsSlots) {
    const lessons::LessonDescriptor& lesson = *GetParam();
    EXPECT_EQ(lesson.fileBytes, lessons::kVariantCount * lesson.slotCount * sizeof(double));
    EXPECT_GT(lesson.problems, 0);
    EXPECT_GT(lesson.answerPlaces, 0);
    EXPECT_FALSE(lesson.programs.empty());
    EXPECT_EQ(lessons::FindLesson(lesson.name), &lesson);
    // The journal and the package's folders name a lesson by its number: lessons/lessonN/.
    EXPECT_EQ(lesson.name, "lesson" + std::to_string(lesson.number));
    EXPECT_EQ(lessons::FindLesson(lesson.number), &lesson);
}

// The window runs by the parameters, the tools by the descriptor: they must tell one story.
TEST_P(RegisteredLesson, RunParametersAgreeWithTheDescriptor) {
    const lessons::LessonDescriptor& lesson = *GetParam();
    const lessons::LessonParameters parameters = lesson.parameters();
    EXPECT_EQ(parameters.problemCount, lesson.problems);
    EXPECT_EQ(parameters.answerPlaces, lesson.answerPlaces);
    ASSERT_EQ(parameters.answerFields.size(), static_cast<std::size_t>(lesson.problems));
    for (int problem = 1; problem <= lesson.problems; ++problem) {
        const auto& fields = parameters.answerFields[static_cast<std::size_t>(problem - 1)];
        EXPECT_FALSE(fields.empty()) << "problem " << problem;
        EXPECT_LE(fields.size(), static_cast<std::size_t>(lesson.answerPlaces))
            << "problem " << problem;
    }
    EXPECT_FALSE(lesson.givenFields(1).empty());
    EXPECT_TRUE(lesson.givenFields(lesson.problems + 1).empty());
}

// A student who types "1" into each answer field of every problem reaches "Проверка", and the
// answers the check gets are those typed: the run takes the lesson's parameters as they are.
TEST_P(RegisteredLesson, AStudentAnsweringEveryProblemReachesTheCheck) {
    const lessons::LessonDescriptor& lesson = *GetParam();
    lessons::LessonRun run(lesson.parameters());
    run.begin(0);
    run.markStarted();
    for (int problem = 1; problem <= lesson.problems; ++problem) {
        ASSERT_EQ(run.currentProblem(), problem);
        EXPECT_FALSE(run.buttons().check);
        const auto& fields = run.parameters().answerFields[static_cast<std::size_t>(problem - 1)];
        const lessons::FieldTexts typed = [&](std::string_view field) {
            return std::find(fields.begin(), fields.end(), field) != fields.end() ? std::string("1")
                                                                                  : std::string();
        };
        ASSERT_EQ(run.storeAnswer(typed, ','), lessons::AnswerOutcome::Stored)
            << "problem " << problem;
        EXPECT_EQ(run.answers(problem).at(0), 1.0) << "problem " << problem;
        if (problem < lesson.problems) {
            run.next();
        }
    }
    EXPECT_TRUE(run.buttons().check);
    EXPECT_EQ(run.answeredCount(), lesson.problems);
}

// A slot without a column would be drawn as 0 by `courseadmin variants generate` and never be
// range-checked; a column of a problem the lesson does not have would never be shown.
TEST_P(RegisteredLesson, EverySlotHasExactlyOneColumn) {
    const lessons::LessonDescriptor& lesson = *GetParam();
    std::multiset<std::size_t> slots;
    for (const lessons::VariantColumn& column : lesson.columns) {
        slots.insert(column.slot);
        EXPECT_GE(column.problem, 1) << column.symbol;
        EXPECT_LE(column.problem, lesson.problems) << column.symbol;
        EXPECT_LE(column.low, column.high) << column.symbol;
    }
    for (std::size_t slot = 0; slot < lesson.slotCount; ++slot) {
        EXPECT_EQ(slots.count(slot), 1u) << "slot " << slot;
    }
    EXPECT_EQ(slots.size(), lesson.slotCount);
}

TEST_P(RegisteredLesson, ImageReadsBackAsWritten) {
    const lessons::LessonDescriptor& lesson = *GetParam();
    lessons::SlotRecords records;
    for (int variant = 0; variant < lessons::kVariantCount; ++variant) {
        lessons::SlotRecord record;
        for (std::size_t slot = 0; slot < lesson.slotCount; ++slot) {
            record.push_back(variant * 100.0 + static_cast<double>(slot) + 0.25);
        }
        records.push_back(record);
    }
    const std::string image = lesson.image(records);
    ASSERT_EQ(image.size(), lesson.fileBytes);
    const std::string file = testing::TempDir() + std::string(lesson.name) + "-dano.dat";
    {
        std::FILE* out = std::fopen(file.c_str(), "wb");
        ASSERT_NE(out, nullptr);
        ASSERT_EQ(std::fwrite(image.data(), 1, image.size(), out), image.size());
        std::fclose(out);
    }
    EXPECT_EQ(lesson.read(file), records);
    std::remove(file.c_str());
}

TEST(LessonRegistry, NamesAreUniqueAndUnknownNamesAreNotFound) {
    std::set<std::string_view> names;
    for (const lessons::LessonDescriptor* lesson : lessons::Lessons()) {
        EXPECT_TRUE(names.insert(lesson->name).second) << lesson->name;
    }
    EXPECT_GE(names.size(), 2u);
    EXPECT_EQ(lessons::FindLesson("lesson"), nullptr);
    EXPECT_EQ(lessons::FindLesson(""), nullptr);
    EXPECT_EQ(lessons::FindLesson(0), nullptr);
}

INSTANTIATE_TEST_SUITE_P(Lessons, RegisteredLesson, testing::ValuesIn(lessons::Lessons()),
                         [](const testing::TestParamInfo<const lessons::LessonDescriptor*>& info) {
                             return std::string(info.param->name);
                         });

} // namespace
