#include "lessons/lesson1/core/Lesson1Screens.h"

#include "common/core/AppError.h"
#include "lessons/lesson1/core/VariantEditor.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <map>
#include <ostream>
#include <set>
#include <string>
#include <unistd.h>

namespace {

using lesson1::LessonEdition;

struct GivenCase {
    const char* name;
    int problem;
    std::size_t slot;
    double value;
    LessonEdition edition;
    char separator;
    std::string_view field;
    std::string expected;
};
// A row prints as its name, so that its CTest name stays the same from run to run.
void PrintTo(const GivenCase& c, std::ostream* out) {
    *out << c.name;
}

class FillGivensTest : public ::testing::TestWithParam<GivenCase> {};

TEST_P(FillGivensTest, WritesTheSlotScaledInItsFormat) {
    const GivenCase& c = GetParam();
    lesson1::VariantRecord record{};
    record[c.slot] = c.value;
    const auto texts = lesson1::FillGivens(c.problem, record, c.edition, c.separator);
    const auto it =
        std::find_if(texts.begin(), texts.end(), [&](const auto& t) { return t.field == c.field; });
    ASSERT_NE(it, texts.end());
    EXPECT_EQ(it->text, c.expected);
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(
    Lesson1, FillGivensTest,
    ::testing::Values(
        GivenCase{"TgDeltaStudent", 1, lesson1::P1_TgDelta, 2.0, LessonEdition::Student, ',', "Edit7", "2,00E-11"},
        GivenCase{"TgDeltaAuthor", 1, lesson1::P1_TgDelta, 2.0, LessonEdition::Author, ',', "Edit7", "2,0E-11"},
        GivenCase{"N2Student", 1, lesson1::P1_N2, 1.4675, LessonEdition::Student, ',', "Edit6", "1,47"},
        GivenCase{"N2Author", 1, lesson1::P1_N2, 1.4675, LessonEdition::Author, '.', "Edit6", "1.468"},
        GivenCase{"SmallFixed", 2, lesson1::P2_Lambda1, 0.00012, LessonEdition::Student, ',', "Edit5", "0,00012"},
        GivenCase{"SmallScientific", 2, lesson1::P2_Lambda3, 0.000012, LessonEdition::Student, ',', "Edit7", "1,2E-5"},
        GivenCase{"E0", 3, lesson1::P3_E0, 5.0, LessonEdition::Author, ',', "Edit9", "5,00E+08"},
        GivenCase{"Ec", 3, lesson1::P3_Ec, 7.0, LessonEdition::Student, ',', "Edit11", "7,00E+10"},
        GivenCase{"Problem6ReversedSlots", 6, lesson1::P6_Delta, 0.008, LessonEdition::Student, ',', "Edit5", "0,008"},
        GivenCase{"Problem6Offset", 6, lesson1::P6_Offset, 4.0, LessonEdition::Student, ',', "Edit7", "4"}),
    [](const auto& info) { return std::string(info.param.name); });
// clang-format on

TEST(ProblemScreen, OnlyProblems1To6HaveScreensAndGivens) {
    const lesson1::VariantRecord record{};
    for (int problem : {0, 7, -1}) {
        EXPECT_EQ(lesson1::FindProblemScreen(problem), nullptr);
        EXPECT_TRUE(lesson1::FillGivens(problem, record, LessonEdition::Student, ',').empty());
    }
    const auto zeros = lesson1::FillGivens(1, record, LessonEdition::Student, ',');
    ASSERT_EQ(zeros.size(), 3u);
    EXPECT_EQ(zeros[0].text, "0");
    EXPECT_EQ(zeros[2].text, "0,00E+00");
}

TEST(ProblemScreen, VisibleControlsAreProblemControlsAndProblem6LooksLikeProblem5) {
    const auto controls = lesson1::ProblemControls();
    const std::set<std::string_view> all(controls.begin(), controls.end());
    for (int problem = 1; problem <= 6; ++problem) {
        for (const auto name : lesson1::FindProblemScreen(problem)->visible) {
            EXPECT_TRUE(all.count(name)) << problem << " " << name;
        }
    }
    const auto five = lesson1::FindProblemScreen(5)->visible;
    const auto six = lesson1::FindProblemScreen(6)->visible;
    EXPECT_TRUE(std::equal(five.begin(), five.end(), six.begin(), six.end()));
    EXPECT_EQ(lesson1::FindProblemScreen(2)->answerFields.size(), 3u);
}

TEST(ProblemScreen, TheAuthorEditionJoinsTheStatementIntoOneLine) {
    const auto& screen = *lesson1::FindProblemScreen(5);
    const auto student = lesson1::StatementLines(screen, LessonEdition::Student);
    const auto author = lesson1::StatementLines(screen, LessonEdition::Author);
    ASSERT_EQ(student.size(), 5u);
    ASSERT_EQ(author.size(), 3u);
    EXPECT_EQ(author[0], "Задача №5");
    EXPECT_EQ(author[1], student[1] + " " + student[2] + " " + student[3]);
    EXPECT_EQ(author[2], "Угловое смещение дано в градусах.");
    EXPECT_EQ(student[4], author[2]);
    EXPECT_EQ(lesson1::StatementLines(*lesson1::FindProblemScreen(1), LessonEdition::Student)[0],
              "Задача №1 ");
}

struct EditorTest : ::testing::Test {
    // CTest runs each case as its own process, side by side: one file per process.
    std::filesystem::path file = std::filesystem::temp_directory_path() /
                                 ("lesson1-editor-dano-" + std::to_string(::getpid()) + ".dat");
    void SetUp() override {
        lesson1::VariantTable table;
        table.setValue(1, lesson1::P1_N2, 1.4675);
        table.setValue(1, lesson1::P1_TgDelta, 2.0);
        std::ofstream(file, std::ios::binary | std::ios::trunc)
            .write(reinterpret_cast<const char*>(&table.records), sizeof table.records);
    }
    void TearDown() override { std::filesystem::remove(file); }
};

TEST_F(EditorTest, LoadShowsThreeDigitsAndAStoreKeepsOnlyThose) {
    lesson1::VariantEditor editor;
    EXPECT_EQ(editor.variantCaption(), "Вариант №1");
    EXPECT_FALSE(editor.storeEnabled());
    std::map<std::string, std::string, std::less<>> fields;
    for (const auto& [name, text] : editor.load(file, ',')) {
        fields[std::string(name)] = text;
    }
    EXPECT_EQ(fields.at("Edit2"), "1,47");
    EXPECT_EQ(fields.at("Edit3"), "2"); // the mantissa itself, no scaling
    EXPECT_EQ(fields.size(), 18u);
    editor.store([&](std::string_view name) { return fields.find(name)->second; }, ',');
    EXPECT_EQ(editor.table().value(1, lesson1::P1_N2), 1.47);
    EXPECT_EQ(editor.variant(), 2);
}

TEST_F(EditorTest, FieldOrderFollowsTheScreenAndCoversEverySlot) {
    std::set<std::size_t> covered;
    for (const auto& f : lesson1::kEditorFields) {
        covered.insert(f.slot);
    }
    EXPECT_EQ(covered.size(), 18u);
    EXPECT_EQ(lesson1::kEditorFields[3].field, "Edit9");
    EXPECT_EQ(lesson1::kEditorFields[17].slot, lesson1::P6_Offset);
    lesson1::VariantEditor editor;
    editor.store([](std::string_view) { return std::string("1"); }, ','); // never loaded
    EXPECT_EQ(editor.variant(), 0);
    EXPECT_EQ(editor.table().value(1, lesson1::P1_N2), 0.0);
}

} // namespace
