#include "lessons/lesson2/core/Lesson2Check.h"

#include "common/core/AppError.h"
#include "lessons/engine/core/CheckedMath.h"

#include <array>
#include <functional>
#include <gtest/gtest.h>
#include <limits>
#include <ostream>
#include <string>
#include <vector>

namespace {

// Table rows print as their names in test output.
template <typename Row>
requires requires(const Row& row) {
    row.name;
}
void PrintTo(const Row& row, std::ostream* os) {
    *os << row.name;
}

using lessons::LabelRole;
using lessons::LabelText;
using Answers = std::array<double, 6>;

// The worked examples of the three problems in one record.
lesson2::VariantRecord WorkedRecord() {
    lesson2::VariantRecord r{};
    r[lesson2::p1Length] = 10;
    r[lesson2::p1CladdingIndex] = 1.47;
    r[lesson2::p1IndexDifference] = 0.01;
    r[lesson2::p2Length] = 50;
    r[lesson2::p3FibreDelta] = 0.01;
    r[lesson2::p3StepCoupling] = 2;
    r[lesson2::p3GradedCoupling] = 3;
    r[lesson2::p3StepLength1] = 1;
    r[lesson2::p3StepLength2] = 2; // equal to the coupling length: root branch
    r[lesson2::p3StepLength3] = 10;
    r[lesson2::p3GradedLength1] = 1;
    r[lesson2::p3GradedLength2] = 3; // equal to the coupling length: root branch
    r[lesson2::p3GradedLength3] = 12;
    return r;
}

struct Outcome {
    bool checked = false;
    std::vector<LabelText> texts;
    std::string fault;
};

Outcome Check(int problem, const lesson2::VariantRecord& record, Answers answers,
              char separator = '.') {
    Outcome o;
    try {
        o.checked = lesson2::CheckProblem(problem, record, answers, separator,
                                          [&](const LabelText& t) { o.texts.push_back(t); });
    } catch (const common::AppError& error) {
        o.fault = error.what();
    }
    return o;
}

std::vector<std::string> Lines(const std::vector<LabelText>& texts) {
    std::vector<std::string> lines;
    for (const LabelText& t : texts) {
        lines.push_back(std::to_string(t.form) + "/" + t.label + "=" + t.text);
    }
    return lines;
}

std::string VerdictOf(const Outcome& o) {
    for (const LabelText& t : o.texts) {
        if (t.role == LabelRole::Verdict) {
            return t.text;
        }
    }
    return "(none)";
}

TEST(Lesson2Check, Problem1WorkedExampleInStepOrder) {
    const Outcome o = Check(1, WorkedRecord(), {210, 0, 0, 0, 0, 0});
    ASSERT_EQ(o.fault, "");
    EXPECT_EQ(Lines(o.texts), (std::vector<std::string>{
                                  "4/Label1=1.48",
                                  "4/Label2=0.00673",
                                  "4/Label3=0.235",
                                  "4/Label4=1.12",
                                  "4/Label5=210",
                                  "2/Label9=210",
                                  "2/Label17=210",
                                  "2/Label25=Правильно!",
                              }));
    EXPECT_EQ(o.texts[5].role, LabelRole::CorrectAnswer);
    EXPECT_EQ(o.texts[6].role, LabelRole::GivenAnswer);
    EXPECT_EQ(o.texts[0].role, LabelRole::Solution);
}

TEST(Lesson2Check, Problem1CommaSeparator) {
    const Outcome o = Check(1, WorkedRecord(), {210, 0, 0, 0, 0, 0}, ',');
    EXPECT_EQ(o.texts[1].text, "0,00673");
}

TEST(Lesson2Check, Problem2WorkedExampleWithSuffixesAndFiveDigits) {
    const Outcome o = Check(2, WorkedRecord(), {4317, 0, 0, 0, 0, 0});
    ASSERT_EQ(o.fault, "");
    EXPECT_EQ(Lines(o.texts), (std::vector<std::string>{
                                  "5/Label1=-0.9 мкс",
                                  "5/Label2=104 мкс",
                                  "5/Label3=0.6 мкс",
                                  "5/Label4=5 мкс",
                                  "5/Label5=0.275 мкс",
                                  "5/Label6=0 мкс",
                                  "5/Label7=109 мкс",
                                  "5/Label8=25 нс",
                                  "5/Label9=4360",
                                  "2/Label10=4360",
                                  "2/Label18=4317",
                                  "2/Label26=Правильно!",
                              }));
}

TEST(Lesson2Check, Problem2GivenAnswerInFiveDigits) {
    const Outcome o = Check(2, WorkedRecord(), {4316.5, 0, 0, 0, 0, 0});
    EXPECT_EQ(o.texts.at(10).text, "4316.5");
}

class Lesson2Problem2Lengths : public testing::TestWithParam<double> {};

TEST_P(Lesson2Problem2Lengths, RatioIs4360ForAnyPositiveLength) {
    lesson2::VariantRecord r = WorkedRecord();
    r[lesson2::p2Length] = GetParam();
    const Outcome o = Check(2, r, {4360, 0, 0, 0, 0, 0});
    ASSERT_EQ(o.fault, "");
    EXPECT_EQ(o.texts.at(8).text, "4360");
    EXPECT_EQ(o.texts.at(9).text, "4360");
    EXPECT_EQ(VerdictOf(o), "Правильно!");
}

INSTANTIATE_TEST_SUITE_P(Lengths, Lesson2Problem2Lengths, testing::Values(1.0, 7.3, 50.0, 120.0),
                         [](const auto& info) {
                             std::string name = std::to_string(info.param);
                             for (char& c : name) {
                                 if (c == '.') {
                                     c = '_';
                                 }
                             }
                             return "Km" + name;
                         });

TEST(Lesson2Check, Problem3BothBranchesAndInterleavedRows) {
    const Outcome o = Check(3, WorkedRecord(), {33.3, 66.7, 149, 1.67, 5, 10});
    ASSERT_EQ(o.fault, "");
    EXPECT_EQ(Lines(o.texts),
              (std::vector<std::string>{
                  "6/Label1=33.3",  "6/Label2=66.7",  "6/Label3=149",         "6/Label4=1.67",
                  "6/Label5=5",     "6/Label6=10",    "2/Label11=33.3",       "2/Label19=33.3",
                  "2/Label12=66.7", "2/Label20=66.7", "2/Label13=149",        "2/Label21=149",
                  "2/Label14=1.67", "2/Label22=1.67", "2/Label15=5",          "2/Label23=5",
                  "2/Label16=10",   "2/Label24=10",   "2/Label27=Правильно!",
              }));
}

TEST(Lesson2Check, Problem3LengthJustBelowCouplingTakesTheLinearBranch) {
    lesson2::VariantRecord r = WorkedRecord();
    r[lesson2::p3StepLength2] = 1.999;   // 0.01 * 1.999 * 10000 / 3 = 66.63
    r[lesson2::p3GradedLength2] = 2.999; // 0.001 * 2.999 * 10000 / 6 = 4.998
    const Outcome o = Check(3, r, {1, 1, 1, 1, 1, 1});
    EXPECT_EQ(o.texts.at(1).text, "66.6");
    EXPECT_EQ(o.texts.at(4).text, "5"); // 4.998 at three digits
}

struct VerdictCase {
    const char* name;
    int problem;
    Answers answers;
    const char* verdict;
};

class Lesson2Verdicts : public testing::TestWithParam<VerdictCase> {};

TEST_P(Lesson2Verdicts, JudgesAgainstTheUnroundedValue) {
    const VerdictCase& c = GetParam();
    EXPECT_EQ(VerdictOf(Check(c.problem, WorkedRecord(), c.answers)), c.verdict);
}

constexpr const char* kRight = "Правильно!";
constexpr const char* kWrong = "Неправильно!";

INSTANTIATE_TEST_SUITE_P(
    Cases, Lesson2Verdicts,
    testing::Values(VerdictCase{"P1Low208Right", 1, {208, 0, 0, 0, 0, 0}, kRight},
                    VerdictCase{"P1High212_1Right", 1, {212.1, 0, 0, 0, 0, 0}, kRight},
                    VerdictCase{"P1Low207_9Wrong", 1, {207.9, 0, 0, 0, 0, 0}, kWrong},
                    VerdictCase{"P1High212_2Wrong", 1, {212.2, 0, 0, 0, 0, 0}, kWrong},
                    VerdictCase{"P1NegativeWrong", 1, {-210, 0, 0, 0, 0, 0}, kWrong},
                    VerdictCase{"P2At4317Right", 2, {4317, 0, 0, 0, 0, 0}, kRight},
                    VerdictCase{"P2At4316Wrong", 2, {4316, 0, 0, 0, 0, 0}, kWrong},
                    VerdictCase{"P3FirstWrong", 3, {30, 66.7, 149, 1.67, 5, 10}, kWrong},
                    VerdictCase{"P3ThirdWrong", 3, {33.3, 66.7, 140, 1.67, 5, 10}, kWrong},
                    VerdictCase{"P3LastWrong", 3, {33.3, 66.7, 149, 1.67, 5, 11}, kWrong},
                    VerdictCase{"P3ZeroInPlaceFourWrong", 3, {33.3, 66.7, 149, 0, 5, 10}, kWrong}),
    [](const auto& info) { return std::string(info.param.name); });

struct SkipCase {
    const char* name;
    int problem;
    Answers answers;
};

class Lesson2Skip : public testing::TestWithParam<SkipCase> {};

TEST_P(Lesson2Skip, PlaceOneZeroProducesNothing) {
    const lesson2::VariantRecord zeros{};
    const Outcome o = Check(GetParam().problem, zeros, GetParam().answers);
    EXPECT_FALSE(o.checked);
    EXPECT_TRUE(o.texts.empty());
    EXPECT_EQ(o.fault, "");
}

INSTANTIATE_TEST_SUITE_P(Cases, Lesson2Skip,
                         testing::Values(SkipCase{"Problem1", 1, {0, 0, 0, 0, 0, 0}},
                                         SkipCase{"Problem2", 2, {0, 5, 0, 0, 0, 0}},
                                         SkipCase{
                                             "Problem3OtherPlacesGiven", 3, {0, 1, 2, 3, 4, 5}}),
                         [](const auto& info) { return std::string(info.param.name); });

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
using R = lesson2::VariantRecord;
const char* const kDivide = lessons::kDivisionByZeroText;
const char* const kInvalid = lessons::kInvalidOperationText;
const char* const kOverflow = lessons::kOverflowText;

struct FaultCase {
    const char* name;
    int problem;
    std::function<void(R&)> change;
    Answers answers;
    const char* fault;
    std::size_t textsBefore;
};

class Lesson2Faults : public testing::TestWithParam<FaultCase> {};

TEST_P(Lesson2Faults, StopsAtTheFaultingStepKeepingEarlierTexts) {
    const FaultCase& c = GetParam();
    R record = WorkedRecord();
    c.change(record);
    const Outcome o = Check(c.problem, record, c.answers);
    EXPECT_EQ(o.fault, c.fault);
    EXPECT_EQ(o.texts.size(), c.textsBefore) << testing::PrintToString(Lines(o.texts));
    for (const LabelText& t : o.texts) {
        EXPECT_EQ(t.text.find("NAN"), std::string::npos) << t.text;
        EXPECT_EQ(t.text.find("INF"), std::string::npos) << t.text;
    }
}

const Answers kOnes = {1, 1, 1, 1, 1, 1};

INSTANTIATE_TEST_SUITE_P(
    Cases, Lesson2Faults,
    testing::Values(
        // The all-zero variant of a missing file: zero by zero at the relative difference,
        // after the core index was written.
        FaultCase{"AllZeroP1", 1, [](R& r) { r = R{}; }, kOnes, kInvalid, 1},
        // ... at the ratio of problem 2, after its eight solution texts.
        FaultCase{"AllZeroP2", 2, [](R& r) { r = R{}; }, kOnes, kInvalid, 8},
        // ... and at the judging of the first answer of problem 3, with every text written.
        FaultCase{"AllZeroP3", 3, [](R& r) { r = R{}; }, kOnes, kDivide, 18},
        FaultCase{
            "AllZeroP3FirstAnswerOnly", 3, [](R& r) { r = R{}; }, {1, 0, 0, 0, 0, 0}, kDivide, 18},
        FaultCase{"P1NegativeLengthRoot", 1, [](R& r) { r[lesson2::p1Length] = -10; }, kOnes,
                  kInvalid, 2},
        FaultCase{"P1NoDifferenceZeroGraded", 1, [](R& r) { r[lesson2::p1IndexDifference] = 0; },
                  kOnes, kInvalid, 4}, // 1000 * 0 / 0
        FaultCase{"P1ZeroLength", 1, [](R& r) { r[lesson2::p1Length] = 0; }, kOnes, kInvalid, 4},
        FaultCase{"P1NaNIndex", 1, [](R& r) { r[lesson2::p1CladdingIndex] = kNaN; }, kOnes,
                  kInvalid, 0},
        FaultCase{"P1HugeLengthOverflows", 1, [](R& r) { r[lesson2::p1Length] = 1e308; }, kOnes,
                  kOverflow, 2},
        FaultCase{"P2ZeroLength", 2, [](R& r) { r[lesson2::p2Length] = 0; }, kOnes, kInvalid, 8},
        FaultCase{"P2InfiniteLength", 2,
                  [](R& r) { r[lesson2::p2Length] = std::numeric_limits<double>::infinity(); },
                  kOnes, kInvalid, 0},
        FaultCase{"P3NegativeDeltaCube", 3, [](R& r) { r[lesson2::p3FibreDelta] = -0.01; }, kOnes,
                  kInvalid, 3},
        FaultCase{"P3NegativeLengthRootBranch", 3,
                  [](R& r) {
                      r[lesson2::p3StepLength1] = 3;
                      r[lesson2::p3StepCoupling] = -2;
                  },
                  kOnes, kInvalid, 0},
        FaultCase{"P3NaNCouplingAtComparison", 3, [](R& r) { r[lesson2::p3StepCoupling] = kNaN; },
                  kOnes, kInvalid, 0},
        // Judging stops at the first wrong answer: a zero correct value behind it never faults.
        FaultCase{"P3ZeroCorrectBehindWrongAnswerJudgedNot", 3,
                  [](R& r) { r[lesson2::p3GradedLength3] = 0; }, kOnes, "", 19},
        FaultCase{"P3ZeroCorrectReachedFaults",
                  3,
                  [](R& r) { r[lesson2::p3StepLength2] = 0; },
                  {33.3, 1, 1, 1, 1, 1},
                  kDivide,
                  18}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(Lesson2Key, EveryProblemRightAndNothingSkipped) {
    for (int problem = 1; problem <= lesson2::kProblemCount; ++problem) {
        std::vector<LabelText> texts;
        lesson2::KeyProblem(problem, WorkedRecord(), '.',
                            [&](const LabelText& t) { texts.push_back(t); });
        ASSERT_FALSE(texts.empty());
        EXPECT_EQ(texts.back().role, LabelRole::Verdict);
        EXPECT_EQ(texts.back().text, "Правильно!") << problem;
    }
}

TEST(Lesson2Key, ZeroCorrectValueIsShownAsComputed) {
    R r = WorkedRecord();
    r[lesson2::p3GradedLength3] = 0; // graded broadening 3 is 0: only a student's answer faults
    std::vector<LabelText> texts;
    lesson2::KeyProblem(3, r, '.', [&](const LabelText& t) { texts.push_back(t); });
    std::vector<std::string> correct;
    for (const LabelText& t : texts) {
        if (t.role == LabelRole::CorrectAnswer) {
            correct.push_back(t.text);
        }
    }
    EXPECT_EQ(correct, (std::vector<std::string>{"33.3", "66.7", "149", "1.67", "5", "0"}));
    EXPECT_EQ(texts.back().text, "Правильно!");
}

} // namespace
