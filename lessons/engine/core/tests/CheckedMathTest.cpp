#include "lessons/engine/core/CheckedMath.h"

#include "common/core/AppError.h"

#include <cfloat>
#include <cmath>
#include <functional>
#include <gtest/gtest.h>
#include <limits>
#include <ostream>
#include <string>

namespace {

// Table rows print as their names in test output.
template <typename Row>
requires requires(const Row& row) {
    row.name;
}
void PrintTo(const Row& row, std::ostream* os) {
    *os << row.name;
}

using lessons::CheckedReal;

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();

struct FaultCase {
    const char* name;
    std::function<void()> operation;
    const char* expected;
};

class CheckedMathFaults : public testing::TestWithParam<FaultCase> {};

TEST_P(CheckedMathFaults, RaisesTheHardwareFaultText) {
    const FaultCase& c = GetParam();
    try {
        c.operation();
        FAIL() << "no fault";
    } catch (const common::AppError& error) {
        EXPECT_EQ(error.kind(), common::AppError::Kind::User); // the numbers given, not the system
        EXPECT_STREQ(error.what(), c.expected);
    }
}

const char* const kDivide = lessons::kDivisionByZeroText;
const char* const kInvalid = lessons::kInvalidOperationText;
const char* const kOverflow = lessons::kOverflowText;

const FaultCase kFaultCases[] = {
    {"NonZeroByZero", [] { CheckedReal(1.5) / 0.0; }, kDivide},
    {"NegativeByZero", [] { CheckedReal(-1.5) / 0.0; }, kDivide},
    {"NonZeroByNegativeZero", [] { CheckedReal(2.0) / -0.0; }, kDivide},
    {"ZeroByZero", [] { CheckedReal(0.0) / 0.0; }, kInvalid},
    {"RootOfNegative", [] { lessons::Sqrt(-1e-300); }, kInvalid},
    {"LogarithmOfZero", [] { lessons::Ln(0.0); }, kDivide},
    {"LogarithmOfNegative", [] { lessons::Ln(-2.0); }, kInvalid},
    {"LgOfZero", [] { lessons::Lg(0.0); }, kDivide},
    {"LgOfNegative", [] { lessons::Lg(-0.5); }, kInvalid},
    {"ArcSinAboveOne", [] { lessons::ArcSin(1.0000001); }, kInvalid},
    {"ArcSinBelowMinusOne", [] { lessons::ArcSin(-1.5); }, kInvalid},
    {"ProductBeyondDouble", [] { CheckedReal(1e300) * 1e10; }, kOverflow},
    {"SumBeyondDouble", [] { CheckedReal(DBL_MAX) + DBL_MAX; }, kOverflow},
    {"QuotientBeyondDouble", [] { CheckedReal(1e300) / 1e-300; }, kOverflow},
    {"ExpBeyondDouble", [] { lessons::Exp(710.0); }, kOverflow},
    {"PowerNBeyondDouble", [] { lessons::PowerN(1e100, 4); }, kOverflow},
    {"NaNOperandOfSum", [] { CheckedReal(kNaN) + 1.0; }, kInvalid},
    {"NaNDivisorZeroDividend", [] { CheckedReal(0.0) / kNaN; }, kInvalid},
    {"InfinityOperandOfProduct", [] { CheckedReal(kInf) * 0.5; }, kInvalid},
    {"InfinityDividedByZeroIsInvalid", [] { CheckedReal(kInf) / 0.0; }, kInvalid},
    {"NaNNegated", [] { -CheckedReal(kNaN); }, kInvalid},
    {"NaNCompared", [] { static_cast<void>(CheckedReal(kNaN) < 1.0); }, kInvalid},
    {"InfinityCompared", [] { static_cast<void>(CheckedReal(2.0) >= -kInf); }, kInvalid},
    {"NaNRoot", [] { lessons::Sqrt(kNaN); }, kInvalid},
    {"InfinityTangent", [] { lessons::Tan(kInf); }, kInvalid},
    {"NaNNamed", [] { lessons::Named(kNaN); }, kInvalid},
    {"NaNPowerN", [] { lessons::PowerN(kNaN, 3); }, kInvalid},
    {"NaNLg", [] { lessons::Lg(kNaN); }, kInvalid},
    {"JudgingAgainstZero", [] { lessons::IsRightAnswer(1.0, 0.0); }, kDivide},
    {"JudgingZeroAgainstZero", [] { lessons::IsRightAnswer(0.0, 0.0); }, kInvalid},
};

INSTANTIATE_TEST_SUITE_P(Cases, CheckedMathFaults, testing::ValuesIn(kFaultCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(CheckedMathValues, UnderflowIsNoFault) {
    EXPECT_GT((CheckedReal(1e-300) * 1e-300).value(), 0.0L); // kept in extended precision
    EXPECT_EQ(lessons::Named(CheckedReal(1e-300) * 1e-300).value(), 0.0L);
    EXPECT_EQ(lessons::Exp(-1e6).value(), 0.0L);
}

TEST(CheckedMathValues, RootOfNegativeZeroAndArcSinOfOneAreDefined) {
    EXPECT_EQ(lessons::Sqrt(-0.0).value(), 0.0L);
    EXPECT_NEAR(static_cast<double>(lessons::ArcSin(1.0).value()), M_PI / 2, 1e-15);
    EXPECT_NEAR(static_cast<double>(lessons::ArcSin(0.5).value()), M_PI / 6, 1e-15);
}

TEST(CheckedMathValues, NamedRoundsExtendedToDouble) {
    const CheckedReal third = CheckedReal(1.0L) / 3.0L;
    EXPECT_NE(third.value(), static_cast<long double>(1.0 / 3.0));
    EXPECT_EQ(lessons::Named(third).value(), static_cast<long double>(1.0 / 3.0));
}

TEST(PowerN, MultipliesNTimesRoundingEachStep) {
    EXPECT_EQ(lessons::PowerN(5.0, 10), 9765625.0);
    EXPECT_EQ(lessons::PowerN(2.0, 0), 1.0);
    EXPECT_EQ(lessons::PowerN(2.0, -3), 1.0);
    EXPECT_EQ(lessons::PowerN(kNaN, 0), 1.0); // never multiplied, so never used
    const double x = 1.55;
    double expected = 1.0;
    for (int i = 0; i < 4; ++i) {
        expected = expected * x; // each product rounded to double
    }
    EXPECT_EQ(lessons::PowerN(1.55, 4), expected);
    EXPECT_NEAR(0.8 / lessons::PowerN(1.55, 4), 0.13860, 5e-6);
    EXPECT_NEAR(0.8 / lessons::PowerN(0.85, 4), 1.53255, 5e-6);
}

TEST(Lg, IsTheDecimalLogarithm) {
    EXPECT_EQ(lessons::Lg(1000.0), 3.0);
    EXPECT_EQ(lessons::Lg(1.0), 0.0);
    EXPECT_NEAR(10.0 * lessons::Lg(10.0 / 9.0), 0.457575, 5e-7);
}

} // namespace

namespace {

struct JudgeCase {
    const char* name;
    double answer;
    double correct;
    bool right;
};

// Rows print as their names, so that test names stay the same from run to run.
void PrintTo(const JudgeCase& row, std::ostream* out) {
    *out << row.name;
}

class JudgingRule : public testing::TestWithParam<JudgeCase> {};

TEST_P(JudgingRule, RightOnlyWithinTheOpenOnePercentBounds) {
    const JudgeCase& c = GetParam();
    EXPECT_EQ(lessons::IsRightAnswer(c.answer, c.correct), c.right);
}

INSTANTIATE_TEST_SUITE_P(Cases, JudgingRule,
                         testing::Values(JudgeCase{"UpperBoundExcluded", 1.01, 1.0, false},
                                         JudgeCase{"LowerBoundExcluded", 0.99, 1.0, false},
                                         // Quotients that are exactly the bounds 0.99 and 1.01
                                         // in the judging's own arithmetic.
                                         JudgeCase{"QuotientOnLowerBound", 99.0, 100.0, false},
                                         JudgeCase{"QuotientOnUpperBound", 101.0, 100.0, false},
                                         JudgeCase{"QuotientOnLowerBoundScaled", 198.0, 200.0,
                                                   false},
                                         JudgeCase{"JustInsideUpper", 1.0099, 1.0, true},
                                         JudgeCase{"JustInsideLower", 0.9901, 1.0, true},
                                         JudgeCase{"Exact", 4360.0, 4360.0, true},
                                         JudgeCase{"NegativeAgainstPositive", -1.0, 1.0, false},
                                         JudgeCase{"BothNegative", -2.0, -2.01, true},
                                         JudgeCase{"RoundedAnswerRight", 208.0, 210.013, true},
                                         JudgeCase{"RoundedAnswerTooHigh", 212.2, 210.013, false}),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
