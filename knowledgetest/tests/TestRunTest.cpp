#include "knowledgetest/core/TestRun.h"

#include <gtest/gtest.h>
#include <set>

using namespace Qt::StringLiterals;
using knowledgetest::RunSettings;
using knowledgetest::TestRun;

namespace {

RunSettings Settings(qint32 nQuestions, qint32 nQuestionsTest) {
    knowledgetest::TestSettings s;
    s.nQuestions = nQuestions;
    s.nQuestionsTest = nQuestionsTest;
    return knowledgetest::ApplyLimits(s);
}

TEST(DrawQuestion, TenOfElevenDrawEveryNumberOneToTenOnce) {
    for (std::uint32_t seed : {0u, 1u, 4242u, 86399999u}) {
        TestRun run(Settings(11, 10), seed);
        std::set<qint32> seen;
        for (int i = 1; i <= 10; ++i) {
            const qint32 n = run.DrawQuestion(11);
            EXPECT_GE(n, 1);
            EXPECT_LE(n, 10);
            EXPECT_TRUE(seen.insert(n).second) << "repeated " << n;
            EXPECT_EQ(run.askedCount, i);
            EXPECT_EQ(run.drawnQuestions[i], n);
            EXPECT_TRUE(run.IsDrawn(n));
        }
        EXPECT_EQ(seen.size(), 10u);
        EXPECT_FALSE(run.IsDrawn(11));
    }
}

TEST(DrawQuestion, LimitTwoAlwaysDrawsOne) {
    TestRun run(Settings(2, 1), 7);
    EXPECT_EQ(run.DrawQuestion(2), 1);
}

TEST(DrawQuestion, IsUniformOverTheRange) {
    // 30 000 first draws from 1..29: every number appears, none far from its share.
    std::array<int, 30> counts{};
    for (std::uint32_t seed = 0; seed < 30000; ++seed) {
        TestRun run(Settings(30, 10), seed);
        ++counts[run.DrawQuestion(30)];
    }
    EXPECT_EQ(counts[0], 0);
    for (int n = 1; n <= 29; ++n) {
        EXPECT_GT(counts[n], 700) << n;
        EXPECT_LT(counts[n], 1400) << n;
    }
}

TEST(DrawQuestion, SameSeedSameOrder) {
    TestRun a(Settings(30, 10), 123), b(Settings(30, 10), 123);
    for (int i = 0; i < 10; ++i) {
        EXPECT_EQ(a.DrawQuestion(30), b.DrawQuestion(30));
    }
}

TEST(SeedFromClock, IsMillisecondsOfTheDay) {
    EXPECT_LT(TestRun::SeedFromClock(), 86400000u);
}

struct PaddedCase {
    qint32 count;
    const char16_t* text;
};
class PaddedCount : public ::testing::TestWithParam<PaddedCase> {};
TEST_P(PaddedCount, ShowsTheCountWithItsBlanks) {
    EXPECT_EQ(knowledgetest::PaddedCount(GetParam().count), QString::fromUtf16(GetParam().text));
}
INSTANTIATE_TEST_SUITE_P(Counts, PaddedCount,
                         ::testing::Values(PaddedCase{0, u"   0"}, PaddedCase{9, u"   9"},
                                           PaddedCase{10, u"  10"}, PaddedCase{50, u"  50"}));

struct GradeCase {
    qint32 right, asked, nErrors;
    double value;
    int grade;
    bool passed;
};
class Grading : public ::testing::TestWithParam<GradeCase> {};
TEST_P(Grading, GradeAndPass) {
    const GradeCase& c = GetParam();
    EXPECT_DOUBLE_EQ(knowledgetest::GradeValueFor(c.right, c.asked), c.value);
    EXPECT_EQ(knowledgetest::GradeFor(c.right, c.asked), c.grade);
    EXPECT_EQ(knowledgetest::PassedFor(c.asked - c.right, c.nErrors), c.passed);
}
INSTANTIATE_TEST_SUITE_P(
    Table, Grading,
    ::testing::Values(GradeCase{0, 10, 4, 0.0, 1, false}, GradeCase{2, 10, 4, 1.0, 1, false},
                      GradeCase{3, 10, 4, 1.5, 2, false}, GradeCase{4, 10, 4, 2.0, 2, false},
                      GradeCase{5, 10, 4, 2.5, 3, false}, // grade 3 yet 5 wrong: failed
                      GradeCase{6, 10, 4, 3.0, 3, true},  // 4 wrong: passed
                      GradeCase{7, 10, 4, 3.5, 4, true}, GradeCase{8, 10, 4, 4.0, 4, true},
                      GradeCase{9, 10, 4, 4.5, 5, true}, GradeCase{10, 10, 4, 5.0, 5, true},
                      GradeCase{2, 3, 4, 10.0 / 3.0, 3, true}, GradeCase{0, 1, 4, 0.0, 1, true},
                      GradeCase{9, 10, 0, 4.5, 5, false}, // nErrors 0: one wrong answer fails
                      GradeCase{10, 10, 0, 5.0, 5, true}, GradeCase{1, 2, 4, 2.5, 3, true}));

TEST(JudgeAnswer, CountsRightAndWrong) {
    TestRun run(Settings(30, 3), 1);
    run.DrawQuestion(30);
    run.correctOption = 2;
    run.chosenOption = 2;
    EXPECT_TRUE(run.JudgeAnswer());
    run.DrawQuestion(30);
    run.chosenOption = 0; // none chosen
    EXPECT_FALSE(run.JudgeAnswer());
    run.DrawQuestion(30);
    run.chosenOption = 5;
    EXPECT_FALSE(run.JudgeAnswer());
    EXPECT_EQ(run.rightCount, 1);
    EXPECT_EQ(run.wrongCount, 2);
    EXPECT_TRUE(run.IsLastQuestion());
    EXPECT_EQ(run.Grade(), 2);
}

TEST(JudgeAnswer, RowsOfTheAnswerAndOfTheFinishedTest) {
    TestRun run(Settings(30, 2), 9);
    run.registration = {u"Иванов"_s, u"Пётр"_s, u"Сергеевич"_s, u"ОК-21"_s, u"07"_s};
    run.currentQuestion = run.DrawQuestion(30);
    run.correctOption = 4;
    run.chosenOption = 0; // none chosen: wrong, logged as 0
    const knowledgetest::AnswerRow first = run.AnswerRowAt(QDate(2026, 12, 21), QTime(9, 1, 2));
    EXPECT_EQ(first.date, QDate(2026, 12, 21));
    EXPECT_EQ(first.time, QTime(9, 1, 2));
    EXPECT_EQ(first.student.Family, u"Иванов"_s);
    EXPECT_EQ(first.nquest, 1);
    EXPECT_EQ(first.nqu, run.currentQuestion);
    EXPECT_EQ(first.nans, 0);
    EXPECT_FALSE(first.right);
    run.JudgeAnswer();

    run.currentQuestion = run.DrawQuestion(30);
    run.correctOption = 2;
    run.chosenOption = 2;
    const knowledgetest::AnswerRow second = run.AnswerRowAt(QDate(2026, 12, 21), QTime(9, 1, 9));
    EXPECT_EQ(second.nquest, 2);
    EXPECT_EQ(second.nans, 2);
    EXPECT_TRUE(second.right);
    run.JudgeAnswer();

    // A right last answer leaves the wrong count as asked minus right.
    const knowledgetest::ResultRow result = run.ResultRowAt(QDate(2026, 12, 21), QTime(9, 2, 0));
    EXPECT_EQ(result.student.NZ, u"07"_s);
    EXPECT_EQ(result.right, 1);
    EXPECT_EQ(result.wrong, 1);
    EXPECT_EQ(result.grade, 3);
}

struct LimitCase {
    const char* name;
    qint32 nQuestions, nQuestionsTest, speedShift, delayItem;
    bool hasQuestions;
    qint32 asked, shift, delay;
};
class Limits : public ::testing::TestWithParam<LimitCase> {};
TEST_P(Limits, SettingsBeyondTheLimits) {
    const LimitCase& c = GetParam();
    knowledgetest::TestSettings s;
    s.nQuestions = c.nQuestions;
    s.nQuestionsTest = c.nQuestionsTest;
    s.speedShift = c.speedShift;
    s.delayItem = c.delayItem;
    const RunSettings r = knowledgetest::ApplyLimits(s);
    EXPECT_EQ(r.hasQuestions, c.hasQuestions);
    if (c.hasQuestions) {
        EXPECT_EQ(r.nQuestionsTest, c.asked);
    }
    EXPECT_EQ(r.speedShift, c.shift);
    EXPECT_EQ(r.delayItem, c.delay);
}
INSTANTIATE_TEST_SUITE_P(
    Table, Limits,
    ::testing::Values(LimitCase{"defaults", 30, 10, 0, 50, true, 10, 0, 50},
                      LimitCase{"over50", 200, 80, 4, 1, true, 50, 4, 1},
                      LimitCase{"overBank", 8, 10, 0, 50, true, 7, 0, 50},
                      LimitCase{"zeroAsked", 30, 0, 0, 50, true, 0, 0, 50},
                      LimitCase{"negativeAsked", 30, -3, 0, 50, true, -3, 0, 50},
                      LimitCase{"oneNumber", 2, 10, 0, 50, true, 1, 0, 50},
                      LimitCase{"noQuestions", 1, 10, 0, 50, false, 0, 0, 50},
                      LimitCase{"negativeBank", -5, 10, 0, 50, false, 0, 0, 50},
                      LimitCase{"negativeSpeeds", 30, 10, -7, -20, true, 10, 0, 1},
                      LimitCase{"zeroDelay", 30, 10, 0, 0, true, 10, 0, 1}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(Limits, ZeroOrFewerAskedEndsWithTheFirstAnswer) {
    TestRun run(Settings(30, 0), 3);
    run.DrawQuestion(30);
    EXPECT_TRUE(run.IsLastQuestion());
}

} // namespace
