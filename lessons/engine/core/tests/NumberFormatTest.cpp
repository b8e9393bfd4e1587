#include "lessons/engine/core/NumberFormat.h"

#include "common/core/AppError.h"

#include <cfloat>
#include <clocale>
#include <cmath>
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

using lessons::FormatExponent;
using lessons::FormatGeneral;
using lessons::ParseNumber;

// Texts are written with a point; every case runs with the point and with the comma.
std::string WithSeparator(std::string text, char separator) {
    for (char& c : text) {
        if (c == '.') {
            c = separator;
        }
    }
    return text;
}

std::string SeparatorName(char separator) {
    return separator == '.' ? "point" : "comma";
}

struct GeneralCase {
    const char* name;
    long double value;
    int precision;
    const char* expected;
};

class FormatGeneralTest : public testing::TestWithParam<std::tuple<GeneralCase, char>> {};

TEST_P(FormatGeneralTest, WritesTheRoundedValue) {
    const auto& [c, separator] = GetParam();
    EXPECT_EQ(FormatGeneral(c.value, c.precision, separator), WithSeparator(c.expected, separator));
}

const GeneralCase kGeneralCases[] = {
    {"Zero", 0.0L, 3, "0"},
    {"NegativeZero", -0.0L, 3, "0"},
    {"RoundsDownToInteger", 141.42L, 3, "141"},
    {"FractionRounded", 0.13860L, 3, "0.139"},
    {"FourDigitsExceedPrecision", 1234.0L, 3, "1.23E3"},
    {"CarryAddsDigitToScientific", 999.6L, 3, "1E3"},
    {"CarryAtPrecisionFour", 999.6L, 4, "999.6"},
    {"CarryAllNinesPrecisionFour", 9.9996L, 4, "10"},
    {"SmallFixed", 0.00012L, 3, "0.00012"},
    {"SmallScientific", 0.000012L, 3, "1.2E-5"},
    {"Negative", -0.9L, 3, "-0.9"},
    {"FiveDigitsInteger", 4360.0L, 5, "4360"},
    {"FiveDigitsSmallInteger", 109.0L, 5, "109"},
    {"ThousandAtThree", 1000.0L, 3, "1E3"},
    {"HundredAtThree", 100.0L, 3, "100"},
    {"ExponentMinusThreeIsFixed", 0.0001L, 3, "0.0001"},
    {"ExponentMinusFourIsScientific", 0.00009L, 3, "9E-5"},
    {"NearlyOne", 0.99999L, 3, "1"},
    {"LargeScientific", 1414.2L, 3, "1.41E3"},
    {"ExactHalfAwayFromZero", 0.125L, 2, "0.13"},
    {"NegativeExactHalfAwayFromZero", -0.125L, 2, "-0.13"},
    // 9.995 is no binary number: as a double and as a long double it lies just below the tie.
    {"DoubleNearHalfBelowTie", 9.995, 3, "9.99"},
    {"ExtendedNearHalfBelowTie", 9.995L, 3, "9.99"},
    {"ExactHalfAtThree", 9.875L, 3, "9.88"},
    {"ExactHalfAtFour", 1.0625L, 4, "1.063"},
    {"NegativeExactHalfAtFour", -1.0625L, 4, "-1.063"},
    {"ExactHalfCarriesIntoScientific", 99.5L, 2, "1E2"},
    {"TwoPointFiveAtTwo", 2.5L, 2, "2.5"},
    {"IntegerTieAtTwoIsScientific", 125.0L, 2, "1.3E2"},
    {"PrecisionBelowTwoCountsAsTwo", 3.14159L, 0, "3.1"},
    {"PrecisionAboveEighteenCountsAsEighteen", 0.1L, 40, "0.1"},
    {"PrecisionEighteenShowsBinaryValue", 0.1, 18, "0.100000000000000006"},
    {"LargestDouble", DBL_MAX, 3, "1.8E308"},
    {"SmallestNormalDouble", DBL_MIN, 3, "2.23E-308"},
    {"SmallestSubnormalDouble", std::numeric_limits<double>::denorm_min(), 3, "4.94E-324"},
    {"NegativeLargeScientific", -123456.0L, 3, "-1.23E5"},
    {"TrailingZerosDropped", 1.5L, 5, "1.5"},
    {"NaN", std::numeric_limits<long double>::quiet_NaN(), 3, "NAN"},
    {"Infinity", std::numeric_limits<long double>::infinity(), 3, "INF"},
    {"NegativeInfinity", -std::numeric_limits<long double>::infinity(), 3, "-INF"},
};

INSTANTIATE_TEST_SUITE_P(Cases, FormatGeneralTest,
                         testing::Combine(testing::ValuesIn(kGeneralCases),
                                          testing::Values('.', ',')),
                         [](const auto& info) {
                             return std::string(std::get<0>(info.param).name) + "_" +
                                    SeparatorName(std::get<1>(info.param));
                         });

struct ExponentCase {
    const char* name;
    long double value;
    int precision;
    int digits;
    const char* expected;
};

class FormatExponentTest : public testing::TestWithParam<std::tuple<ExponentCase, char>> {};

TEST_P(FormatExponentTest, WritesMantissaAndSignedExponent) {
    const auto& [c, separator] = GetParam();
    EXPECT_EQ(FormatExponent(c.value, c.precision, c.digits, separator),
              WithSeparator(c.expected, separator));
}

const ExponentCase kExponentCases[] = {
    {"Small", 2e-11L, 3, 2, "2.00E-11"},
    {"Large", 5e8L, 3, 2, "5.00E+08"},
    {"Zero", 0.0L, 3, 2, "0.00E+00"},
    {"NegativeZero", -0.0L, 3, 2, "0.00E+00"},
    {"PrecisionTwo", 2e-11L, 2, 2, "2.0E-11"},
    {"NegativeUnit", -3.14159L, 3, 2, "-3.14E+00"},
    {"CarryIntoExponent", 9.996L, 3, 2, "1.00E+01"},
    {"ThreeDigitExponent", 1e-300L, 3, 2, "1.00E-300"},
    {"ExponentPaddedToFour", 1.5e5L, 3, 4, "1.50E+0005"},
    {"ExactHalfAwayFromZero", 0.125L, 2, 2, "1.3E-01"},
    {"PrecisionClampedToTwo", 7.0L, 1, 2, "7.0E+00"},
    {"LargestDouble", DBL_MAX, 3, 2, "1.80E+308"},
    {"NaN", std::numeric_limits<long double>::quiet_NaN(), 3, 2, "NAN"},
    {"NegativeInfinity", -std::numeric_limits<long double>::infinity(), 3, 2, "-INF"},
};

INSTANTIATE_TEST_SUITE_P(Cases, FormatExponentTest,
                         testing::Combine(testing::ValuesIn(kExponentCases),
                                          testing::Values('.', ',')),
                         [](const auto& info) {
                             return std::string(std::get<0>(info.param).name) + "_" +
                                    SeparatorName(std::get<1>(info.param));
                         });

struct ParseCase {
    const char* name;
    const char* text; // written with a point: the locale's separator
    double expected;
};

class ParseNumberAccepts : public testing::TestWithParam<std::tuple<ParseCase, char>> {};

TEST_P(ParseNumberAccepts, ReturnsTheValue) {
    const auto& [c, separator] = GetParam();
    const double value = ParseNumber(WithSeparator(c.text, separator), separator);
    EXPECT_EQ(value, c.expected);
}

const ParseCase kAcceptedCases[] = {
    {"Decimal", "1.5", 1.5},
    {"BlanksAround", "  2  ", 2.0},
    {"TabsAround", "\t2\t", 2.0},
    {"Exponent", "1e3", 1000.0},
    {"UpperExponentWithSign", "2.5E-2", 0.025},
    {"ExponentPlus", "1E+2", 100.0},
    {"MinusZero", "-0", 0.0},
    {"PlusSign", "+7", 7.0},
    {"Negative", "-210.5", -210.5},
    {"LeadingSeparator", ".5", 0.5},
    {"TrailingSeparator", "5.", 5.0},
    {"LargestDouble", "1.7976931348623157e308", DBL_MAX},
    {"UnderflowReadsAsZero", "1e-400", 0.0},
    {"ManyDigits", "0.1000000000000000000000000001", 0.1},
};

INSTANTIATE_TEST_SUITE_P(Cases, ParseNumberAccepts,
                         testing::Combine(testing::ValuesIn(kAcceptedCases),
                                          testing::Values('.', ',')),
                         [](const auto& info) {
                             return std::string(std::get<0>(info.param).name) + "_" +
                                    SeparatorName(std::get<1>(info.param));
                         });

TEST(ParseNumberSign, MinusZeroIsZero) {
    EXPECT_EQ(ParseNumber("-0", ','), 0.0);
    EXPECT_TRUE(std::signbit(ParseNumber("-0", ',')));
}

struct RejectCase {
    const char* name;
    const char* text; // exactly as given to the parser
    char separator;
};

class ParseNumberRejects : public testing::TestWithParam<RejectCase> {};

TEST_P(ParseNumberRejects, RaisesTheErrorWithTheTextAsTyped) {
    const RejectCase& c = GetParam();
    try {
        ParseNumber(c.text, c.separator);
        FAIL() << "accepted '" << c.text << "'";
    } catch (const common::AppError& error) {
        EXPECT_EQ(error.kind(), common::AppError::Kind::User);
        EXPECT_EQ(std::string(error.what()),
                  "'" + std::string(c.text) + "' is not a valid floating point value");
    }
}

const RejectCase kRejectedCases[] = {
    {"PointOnCommaLocale", "1.5", ','},
    {"CommaOnPointLocale", "1,5", '.'},
    {"InnerBlank", "2 3", ','},
    {"InnerBlankKeptInMessage", " 2 3 ", ','},
    {"Empty", "", ','},
    {"OnlyBlanks", "   ", '.'},
    {"TwoSeparators", "1,5,2", ','},
    {"OnlySeparator", ",", ','},
    {"OnlySign", "-", '.'},
    {"TwoSigns", "+-1", '.'},
    {"ExponentWithoutDigits", "1e", '.'},
    {"ExponentWithoutMantissa", "e5", '.'},
    {"ExponentSignOnly", "1e+", '.'},
    {"ThousandsSeparator", "1 000", ','},
    {"Letters", "abc", ','},
    {"TrailingLetter", "12a", ','},
    {"HexNumber", "0x10", '.'},
    {"InfinityWord", "inf", '.'},
    {"NanWord", "nan", '.'},
    {"BeyondDoubleRange", "1e400", '.'},
    {"Cyrillic", "два", ','},
};

INSTANTIATE_TEST_SUITE_P(Cases, ParseNumberRejects, testing::ValuesIn(kRejectedCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(FormatRoundTrip, EighteenDigitsReadBackBitIdentical) {
    for (const double value : {0.1, 1.0 / 3.0, 2.0e-11, 1.7976931348623157e308, 4.94e-324}) {
        EXPECT_EQ(ParseNumber(FormatGeneral(value, 18, ','), ','), value) << value;
    }
}

// The C library's conversions follow the process locale; in ru_RU.UTF-8 they write a comma. The
// texts must be the same as in C, whichever locale the window runs in.
TEST(NumberFormatLocale, TextsDoNotFollowTheProcessLocale) {
    const std::string saved = std::setlocale(LC_ALL, nullptr);
    ASSERT_NE(std::setlocale(LC_ALL, "ru_RU.UTF-8"), nullptr)
        << "the ru_RU.UTF-8 locale is not installed on this machine (locale -a)";
    for (const char separator : {',', '.'}) {
        const std::string s(1, separator);
        EXPECT_EQ(FormatGeneral(0.0121L, 3, separator), "0" + s + "0121");
        EXPECT_EQ(FormatGeneral(1.82L, 3, separator), "1" + s + "82");
        EXPECT_EQ(FormatGeneral(2e-11L, 3, separator), "2E-11");
        EXPECT_EQ(FormatGeneral(1.23456e-5L, 6, separator), "1" + s + "23456E-5");
        EXPECT_EQ(FormatGeneral(12345.6L, 6, separator), "12345" + s + "6");
        EXPECT_EQ(FormatGeneral(10.0L, 3, separator), "10");
        EXPECT_EQ(FormatExponent(2e-11L, 3, 2, separator), "2" + s + "00E-11");
        EXPECT_EQ(ParseNumber("1" + s + "23456e-5", separator), 1.23456e-5);
        EXPECT_EQ(ParseNumber("12345" + s + "6", separator), 12345.6);
    }
    std::setlocale(LC_ALL, saved.c_str());
}

} // namespace
