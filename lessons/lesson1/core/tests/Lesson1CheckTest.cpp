#include "lessons/lesson1/core/Lesson1Check.h"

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

// A record whose every problem computes (the worked examples of the lesson).
lesson1::VariantRecord WorkedRecord() {
    lesson1::VariantRecord r{};
    r[lesson1::P1_N2] = 1.46;
    r[lesson1::P1_Delta] = 0.01;
    r[lesson1::P1_TgDelta] = 2.0;
    r[lesson1::P2_Lambda1] = 0.85;
    r[lesson1::P2_Lambda2] = 1.3;
    r[lesson1::P2_Lambda3] = 1.55;
    r[lesson1::P3_Delta] = 0.003;
    r[lesson1::P3_Nn] = 2.0;
    r[lesson1::P3_Yn] = 0.001;
    r[lesson1::P3_E0] = 5.0;
    r[lesson1::P3_Ec] = 7.0;
    r[lesson1::P4_Offset] = 1.0;
    r[lesson1::P5_Delta] = 0.01;
    r[lesson1::P5_N1] = 1.48;
    r[lesson1::P5_Angle] = 1.0;
    r[lesson1::P6_Offset] = 10.0;
    r[lesson1::P6_N2] = 1.46;
    r[lesson1::P6_Delta] = 0.01;
    return r;
}

struct Outcome {
    bool checked = false;
    std::vector<LabelText> texts;
    std::string fault; // empty when the check ran through
};

Outcome Check(int problem, const lesson1::VariantRecord& record, std::array<double, 3> answers,
              char separator = ',') {
    Outcome outcome;
    try {
        outcome.checked =
            lesson1::CheckProblem(problem, record, answers, separator,
                                  [&](const LabelText& t) { outcome.texts.push_back(t); });
    } catch (const common::AppError& error) {
        outcome.fault = error.what();
    }
    return outcome;
}

// "form/label=text" lines, easy to compare and to read in a failure.
std::vector<std::string> Lines(const std::vector<LabelText>& texts) {
    std::vector<std::string> lines;
    for (const LabelText& t : texts) {
        lines.push_back(std::to_string(t.form) + "/" + t.label + "=" + t.text);
    }
    return lines;
}

std::vector<std::string> SolutionTexts(const std::vector<LabelText>& texts) {
    std::vector<std::string> out;
    for (const LabelText& t : texts) {
        if (t.role == LabelRole::Solution) {
            out.push_back(t.text);
        }
    }
    return out;
}

TEST(Lesson1Check, Problem1WorkedExampleInLabelOrder) {
    const Outcome o = Check(1, WorkedRecord(), {1.82, 0, 0});
    ASSERT_EQ(o.fault, "");
    ASSERT_TRUE(o.checked);
    EXPECT_EQ(Lines(o.texts), (std::vector<std::string>{
                                  "2/Label11=1,82",
                                  "2/Label17=1,82",
                                  "2/Label23=Правильно!",
                                  "4/Label1=1,47",
                                  "4/Label2=0,52",
                                  "4/Label3=0,947",
                                  "4/Label4=0,52=0,658дБ/км",
                                  "4/Label5=0,947=2,48дБ/км",
                                  "4/Label6=1,82",
                              }));
    EXPECT_EQ(o.texts[0].role, LabelRole::CorrectAnswer);
    EXPECT_EQ(o.texts[1].role, LabelRole::GivenAnswer);
    EXPECT_EQ(o.texts[2].role, LabelRole::Verdict);
    EXPECT_EQ(o.texts[3].role, LabelRole::Solution);
}

TEST(Lesson1Check, PointSeparator) {
    const Outcome o = Check(1, WorkedRecord(), {1.8, 0, 0}, '.');
    EXPECT_EQ(o.texts[0].text, "1.82");
    EXPECT_EQ(o.texts[1].text, "1.8");
    EXPECT_EQ(o.texts[2].text, "Неправильно!"); // 1.8 / 1.82179 = 0.988
}

struct SolutionCase {
    const char* name;
    int problem;
    std::array<double, 3> answers;
    std::vector<std::string> correct;
    std::vector<std::string> solution;
};

class Lesson1Solutions : public testing::TestWithParam<SolutionCase> {};

TEST_P(Lesson1Solutions, WritesRowAndSolutionTexts) {
    const SolutionCase& c = GetParam();
    const Outcome o = Check(c.problem, WorkedRecord(), c.answers);
    ASSERT_EQ(o.fault, "");
    std::vector<std::string> correct;
    for (const LabelText& t : o.texts) {
        if (t.role == LabelRole::CorrectAnswer) {
            correct.push_back(t.text);
        }
    }
    EXPECT_EQ(correct, c.correct);
    EXPECT_EQ(SolutionTexts(o.texts), c.solution);
}

INSTANTIATE_TEST_SUITE_P(
    WorkedExamples, Lesson1Solutions,
    testing::Values(
        SolutionCase{"ThreeWavelengths",
                     2,
                     {0.351, 0.486, 0.537},
                     {"0,351", "0,486", "0,537"},
                     {"0,351 дБ/км", "0,486 дБ/км", "0,537 дБ/км"}},
        SolutionCase{"Microbends", 3, {0.0041, 0, 0}, {"0,00412"}, {"0,00412 дБ/км"}},
        SolutionCase{"RadialOffsetOfOne", 4, {0.4576, 0, 0}, {"0,458"}, {"0,458 дБ"}},
        // NA = 0.209304: with 180/3.14 the angle is 12.0877 (12,0 with 180/pi).
        SolutionCase{"AngularOffsetDegreesBy314",
                     5,
                     {0.375, 0, 0},
                     {"0,375"},
                     {"1,47", "0,209", "12,1", "0,375"}},
        SolutionCase{
            "AxialOffset", 6, {0.0936, 0, 0}, {"0,0936"}, {"1,47", "0,209", "12", "0,0936 дБ"}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(Lesson1Check, Problem2NeedsAllThreeRightAndShowsOneVerdict) {
    const Outcome o = Check(2, WorkedRecord(), {0.351, 0.6, 0.537});
    EXPECT_EQ(Lines(o.texts),
              (std::vector<std::string>{"2/Label12=0,351", "2/Label29=0,486", "2/Label30=0,537",
                                        "2/Label18=0,351", "2/Label31=0,6", "2/Label32=0,537",
                                        "2/Label24=Неправильно!", "5/Label1=0,351 дБ/км",
                                        "5/Label2=0,486 дБ/км", "5/Label3=0,537 дБ/км"}));
}

struct SkipCase {
    const char* name;
    int problem;
    std::array<double, 3> answers;
};

class Lesson1Skip : public testing::TestWithParam<SkipCase> {};

TEST_P(Lesson1Skip, ProducesNothing) {
    // Skipped problems are not computed at all, not even on a record that would fault.
    const lesson1::VariantRecord zeros{};
    const Outcome o = Check(GetParam().problem, zeros, GetParam().answers);
    EXPECT_FALSE(o.checked);
    EXPECT_TRUE(o.texts.empty());
    EXPECT_EQ(o.fault, "");
}

INSTANTIATE_TEST_SUITE_P(Cases, Lesson1Skip,
                         testing::Values(SkipCase{"ZeroAnswer", 4, {0, 5, 5}},
                                         SkipCase{"MinusZeroAnswer", 3, {-0.0, 0, 0}},
                                         SkipCase{"Problem2FirstZero", 2, {0, 1, 1}},
                                         SkipCase{"Problem2ThirdZero", 2, {1, 1, 0}}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(Lesson1Check, NegativeAnswerIsWrong) {
    const Outcome o = Check(4, WorkedRecord(), {-0.4576, 0, 0});
    EXPECT_EQ(o.texts.at(2).text, "Неправильно!");
}

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();

struct FaultCase {
    const char* name;
    int problem;
    std::function<void(lesson1::VariantRecord&)> change;
    const char* fault;
    std::size_t textsBefore; // texts written before the faulting step
};

class Lesson1Faults : public testing::TestWithParam<FaultCase> {};

TEST_P(Lesson1Faults, StopsAtTheFaultingStep) {
    const FaultCase& c = GetParam();
    lesson1::VariantRecord record = WorkedRecord();
    c.change(record);
    const Outcome o = Check(c.problem, record, {1.0, 1.0, 1.0});
    EXPECT_EQ(o.fault, c.fault);
    EXPECT_EQ(o.texts.size(), c.textsBefore) << testing::PrintToString(Lines(o.texts));
    for (const LabelText& t : o.texts) {
        EXPECT_EQ(t.text.find("NAN"), std::string::npos);
        EXPECT_EQ(t.text.find("INF"), std::string::npos);
    }
}

using R = lesson1::VariantRecord;
const char* const kDivide = lessons::kDivisionByZeroText;
const char* const kInvalid = lessons::kInvalidOperationText;
const char* const kOverflow = lessons::kOverflowText;

INSTANTIATE_TEST_SUITE_P(
    Cases, Lesson1Faults,
    testing::Values(
        FaultCase{"P1HalfDelta", 1, [](R& r) { r[lesson1::P1_Delta] = 0.5; }, kDivide, 0},
        FaultCase{"P1HalfDeltaZeroIndex", 1,
                  [](R& r) {
                      r[lesson1::P1_Delta] = 0.5;
                      r[lesson1::P1_N2] = 0;
                  },
                  kInvalid, 0},
        FaultCase{"P1DeltaAboveHalf", 1, [](R& r) { r[lesson1::P1_Delta] = 0.6; }, kInvalid, 0},
        FaultCase{"P1NaNIndex", 1, [](R& r) { r[lesson1::P1_N2] = kNaN; }, kInvalid, 0},
        FaultCase{"P1InfiniteLossTangent", 1, [](R& r) { r[lesson1::P1_TgDelta] = kInf; }, kInvalid,
                  0},
        FaultCase{"P2WavelengthZero", 2, [](R& r) { r[lesson1::P2_Lambda1] = 0; }, kDivide, 0},
        FaultCase{"P2AllZeroVariant", 2, [](R& r) { r = R{}; }, kDivide, 0},
        FaultCase{"P2ThirdWavelengthZero", 2, [](R& r) { r[lesson1::P2_Lambda3] = 0; }, kDivide, 0},
        FaultCase{"P2TinyNegativeWavelengthOverflows", 2,
                  [](R& r) { r[lesson1::P2_Lambda2] = -1e-3; }, kOverflow, 0},
        FaultCase{"P3DeltaZero", 3, [](R& r) { r[lesson1::P3_Delta] = 0; }, kDivide, 0},
        FaultCase{"P3DeltaAndYnZero", 3,
                  [](R& r) {
                      r[lesson1::P3_Delta] = 0;
                      r[lesson1::P3_Yn] = 0;
                  },
                  kInvalid, 0},
        FaultCase{"P3EcZero", 3, [](R& r) { r[lesson1::P3_Ec] = 0; }, kDivide, 0},
        FaultCase{"P3NegativeModulus", 3, [](R& r) { r[lesson1::P3_E0] = -5; }, kInvalid, 0},
        FaultCase{"P3HugeYnOverflows", 3, [](R& r) { r[lesson1::P3_Yn] = 1e200; }, kOverflow, 0},
        FaultCase{"P4OffsetTen", 4, [](R& r) { r[lesson1::P4_Offset] = 10; }, kDivide, 0},
        FaultCase{"P4OffsetAboveTen", 4, [](R& r) { r[lesson1::P4_Offset] = 12; }, kInvalid, 0},
        // A correct value of 0: the row's correct and given texts are written, the verdict faults.
        FaultCase{"P4CorrectZeroFaultsAtJudging", 4, [](R& r) { r[lesson1::P4_Offset] = 0; },
                  kDivide, 2},
        // n2 = 0 makes NA = n1 = 1.48, above 1.
        FaultCase{"P5DeltaHalf", 5, [](R& r) { r[lesson1::P5_Delta] = 0.5; }, kInvalid, 0},
        FaultCase{"P5DeltaAboveHalf", 5, [](R& r) { r[lesson1::P5_Delta] = 0.7; }, kInvalid, 0},
        FaultCase{"P5ApertureAboveOne", 5,
                  [](R& r) {
                      r[lesson1::P5_N1] = 2.0;
                      r[lesson1::P5_Delta] = 0.3;
                  },
                  kInvalid, 0},
        FaultCase{"P5AngleAboveApertureAngle", 5, [](R& r) { r[lesson1::P5_Angle] = 13; }, kInvalid,
                  0},
        FaultCase{"P6DeltaHalf", 6, [](R& r) { r[lesson1::P6_Delta] = 0.5; }, kDivide, 0},
        FaultCase{"P6ApertureAboveOne", 6,
                  [](R& r) {
                      r[lesson1::P6_N2] = 2.0;
                      r[lesson1::P6_Delta] = 0.3;
                  },
                  kInvalid, 0},
        FaultCase{"P6OffsetBeyondHundred", 6, [](R& r) { r[lesson1::P6_Offset] = 1000; }, kInvalid,
                  0}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(Lesson1Check, AngleEqualToApertureAngleDividesByZero) {
    // n1 = 1 and delta = 0.375 give n2 = 0.5 exactly and NA = sqrt(0.75); the aperture angle is
    // then recomputed here with the same checked steps, so the angle given equals it bit for bit.
    lesson1::VariantRecord r = WorkedRecord();
    r[lesson1::P5_N1] = 1.0;
    r[lesson1::P5_Delta] = 0.375;
    const auto aperture = lessons::Named(lessons::Sqrt(0.75L));
    const auto angle = lessons::Named(lessons::ArcSin(aperture) * 180.0L / 3.14L);
    r[lesson1::P5_Angle] = static_cast<double>(angle.value());
    const Outcome o = Check(5, r, {1.0, 0, 0});
    EXPECT_EQ(o.fault, kDivide);
}

TEST(Lesson1Key, EveryVerdictRightAndNothingSkipped) {
    const lesson1::VariantRecord record = WorkedRecord();
    for (int problem = 1; problem <= lesson1::kProblemCount; ++problem) {
        std::vector<LabelText> texts;
        lesson1::KeyProblem(problem, record, ',', [&](const LabelText& t) { texts.push_back(t); });
        int verdicts = 0;
        for (const LabelText& t : texts) {
            if (t.role == LabelRole::Verdict) {
                ++verdicts;
                EXPECT_EQ(t.text, "Правильно!") << problem;
            }
        }
        EXPECT_EQ(verdicts, 1) << problem;
    }
}

TEST(Lesson1Key, CorrectValueZeroIsShownAsComputed) {
    lesson1::VariantRecord record = WorkedRecord();
    record[lesson1::P4_Offset] = 0; // 10 lg 1 = 0: only a student's answer would fault
    std::vector<LabelText> texts;
    lesson1::KeyProblem(4, record, ',', [&](const LabelText& t) { texts.push_back(t); });
    std::vector<std::string> shown;
    for (const LabelText& t : texts) {
        if (t.role == LabelRole::CorrectAnswer || t.role == LabelRole::Solution ||
            t.role == LabelRole::Verdict) {
            shown.push_back(t.text);
        }
    }
    EXPECT_EQ(shown, (std::vector<std::string>{"0", "Правильно!", "0 дБ"}));
}

} // namespace
