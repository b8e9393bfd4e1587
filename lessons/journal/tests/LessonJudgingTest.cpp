#include "lessons/journal/core/LessonJudging.h"

#include "common/core/AppError.h"
#include "knowledgetest/core/StatTables.h"
#include "lessons/engine/core/NumberFormat.h"
#include "lessons/lesson1/core/Lesson1Check.h"
#include "lessons/lesson2/core/Lesson2Check.h"
#include "lessons/registry/LessonRegistry.h"

#include <QTemporaryDir>
#include <fstream>
#include <gtest/gtest.h>
#include <vector>

namespace {

using lessonjournal::Verdict;

// A record whose every problem of lesson 1 computes.
lesson1::VariantRecord Lesson1Record() {
    return {1.46, 0.01, 2.0, 0.85, 1.3,  1.55, 0.003, 2.0,  0.001,
            5.0,  7.0,  1.0, 0.01, 1.48, 1.0,  10.0,  1.46, 0.01};
}

lesson2::VariantRecord Lesson2Record() {
    return {2.0, 1.46, 0.01, 3.0, 0.01, 1.0, 2.0, 0.5, 1.5, 3.0, 0.5, 1.5, 3.0};
}

template <typename Table>
std::string WriteVariantFile(const QTemporaryDir& dir, int variant,
                             const typename Table::Record& record) {
    Table table;
    table.records.at(static_cast<std::size_t>(variant - 1)) = record;
    const std::string path = dir.filePath(QStringLiteral("dano.dat")).toStdString();
    std::ofstream(path, std::ios::binary)
        .write(std::string(Table::kBytes, '\0').data(), Table::kBytes);
    lessons::WriteVariantTable(table, path);
    return path;
}

// The lesson's own key: the texts of the correct answers as the results window shows them.
template <typename Key, typename Record>
std::vector<std::string> KeyTexts(Key key, int problem, const Record& record) {
    std::vector<std::string> texts;
    key(problem, record, ',', [&](const lessons::LabelText& text) {
        if (text.role == lessons::LabelRole::CorrectAnswer) {
            texts.push_back(text.text);
        }
    });
    return texts;
}

// The same value ten times larger, in the same notation.
std::string Wrong(const std::string& text) {
    return lessons::FormatGeneral(lessons::ParseNumber(text, ',') * 10, 6, ',');
}

TEST(LessonJudging, Lesson1KeyIsRightAndATenfoldAnswerWrong) {
    const QTemporaryDir dir;
    const auto record = Lesson1Record();
    const auto file = WriteVariantFile<lesson1::VariantTable>(dir, 7, record);
    lessonjournal::TypedAnswers answers;
    for (int problem = 1; problem <= 6; ++problem) {
        answers.push_back(KeyTexts(&lesson1::KeyProblem, problem, record));
    }
    answers[1][2] = Wrong(answers[1][2]); // problem 2: one of its three places wrong
    answers[4][0] = Wrong(answers[4][0]);
    answers[5] = {""}; // never answered: skipped
    const auto judged = lessonjournal::JudgeCheck(1, file, 7, answers, ',');
    EXPECT_EQ(judged.verdicts, (std::vector{Verdict::Right, Verdict::Wrong, Verdict::Right,
                                            Verdict::Right, Verdict::Wrong, Verdict::Skipped}));
    EXPECT_EQ(judged.rightCount, 3);
    EXPECT_EQ(judged.fault, "");
    // Another variant of the same file holds zeros: nothing there is right.
    const auto other = lessonjournal::JudgeCheck(1, file, 6, answers, ',');
    EXPECT_EQ(other.rightCount, 0);
}

TEST(LessonJudging, Lesson2WithTheLocaleSeparator) {
    const QTemporaryDir dir;
    const auto record = Lesson2Record();
    const auto file = WriteVariantFile<lesson2::VariantTable>(dir, 10, record);
    lessonjournal::TypedAnswers answers;
    for (int problem = 1; problem <= 3; ++problem) {
        auto texts = KeyTexts(&lesson2::KeyProblem, problem, record);
        for (auto& text : texts) {
            std::replace(text.begin(), text.end(), ',', '.');
        }
        answers.push_back(texts);
    }
    const auto withPoint = lessonjournal::JudgeCheck(2, file, 10, answers, '.');
    EXPECT_EQ(withPoint.verdicts, (std::vector{Verdict::Right, Verdict::Right, Verdict::Right}));
    EXPECT_EQ(withPoint.rightCount, 3);
    // The same texts under a comma locale are no numbers: such a message is refused.
    EXPECT_THROW(lessonjournal::JudgeCheck(2, file, 10, answers, ','), common::AppError);
}

TEST(LessonJudging, AFaultStopsTheCheckAsTheWindowDoes) {
    const QTemporaryDir dir;
    auto record = Lesson1Record();
    record[lesson1::P1_Delta] = 0.5; // problem 1's formulas divide by zero
    const auto file = WriteVariantFile<lesson1::VariantTable>(dir, 1, record);
    const lessonjournal::TypedAnswers answers(6, {"1", "1", "1"});
    const auto judged = lessonjournal::JudgeCheck(1, file, 1, answers, ',');
    ASSERT_EQ(judged.verdicts.size(), 6U);
    EXPECT_EQ(judged.verdicts,
              (std::vector{Verdict::Fault, Verdict::NotChecked, Verdict::NotChecked,
                           Verdict::NotChecked, Verdict::NotChecked, Verdict::NotChecked}));
    EXPECT_EQ(judged.rightCount, 0);
    EXPECT_NE(judged.fault, "");
}

TEST(LessonJudging, RefusesWhatNoWindowSends) {
    const QTemporaryDir dir;
    const auto file = WriteVariantFile<lesson1::VariantTable>(dir, 1, Lesson1Record());
    const struct {
        int lesson;
        int variant;
        lessonjournal::TypedAnswers answers;
    } cases[] = {
        {0, 1, {}},
        {1000, 1, {}},
        {1, 0, {}},
        {1, 11, {}},
        {1, 1, lessonjournal::TypedAnswers(7, {"1"})},
        {1, 1, {{"1", "1", "1", "1"}}},
        {1, 1, {{"1; DROP"}}},
    };
    for (const auto& c : cases) {
        EXPECT_THROW(lessonjournal::JudgeCheck(c.lesson, file, c.variant, c.answers, ','),
                     common::AppError)
            << c.lesson << ' ' << c.variant;
    }
}

// The journal table has kJournalProblems problem columns; a lesson with more could not be recorded.
TEST(LessonJudging, EveryLessonFitsTheJournal) {
    for (const lessons::LessonDescriptor* lesson : lessons::Lessons()) {
        EXPECT_LE(lesson->problems, knowledgetest::kJournalProblems) << lesson->name;
        EXPECT_EQ(lessonjournal::ProblemCount(lesson->number), lesson->problems) << lesson->name;
        EXPECT_EQ(lessonjournal::AnswerPlaces(lesson->number), lesson->answerPlaces)
            << lesson->name;
    }
}

} // namespace
