// The guessing rules that `courseadmin check` tries on a bank: banks made with a known cue must
// name it, a bank without one must not, and the simulated pass rates must agree with the exact
// figures where those are easy to compute.

#include "courseadmin/CueSimulation.h"

#include <cmath>
#include <functional>
#include <gtest/gtest.h>

using namespace Qt::StringLiterals;
using namespace courseadmin::cues;

namespace {

constexpr int kBankSize = 50;
const DrawRules kDemoRules{51, 10, 4}; // the demo course's mc.ini

QString Letters(int count, QChar letter) {
    return QString(count, letter);
}

// Five options of even length and no shared words, the key moving through the positions.
BankQuestion CleanQuestion(int number) {
    BankQuestion q;
    q.number = number;
    q.stem = u"Вопрос без подсказок"_s;
    const std::array<QChar, 5> letters = {u'б', u'в', u'г', u'д', u'ж'};
    for (int i = 0; i < 5; ++i) {
        q.options[i] = Letters(6, letters[i]);
    }
    q.right = 1 + number % 5;
    return q;
}

// The key is always the second-longest of five options of lengths 10, 8, 6, 4, 2.
BankQuestion SecondLongestQuestion(int number) {
    BankQuestion q = CleanQuestion(number);
    const int keyAt = number % 5;
    const std::array<int, 4> others = {10, 6, 4, 2};
    for (int i = 0, k = 0; i < 5; ++i) {
        q.options[i] = Letters(i == keyAt ? 8 : others[k++], QChar(u'а' + i));
    }
    q.right = keyAt + 1;
    return q;
}

// Five numbers of one width; the key is always the middle one.
BankQuestion MiddleNumberQuestion(int number) {
    BankQuestion q = CleanQuestion(number);
    const std::array<int, 5> values = {11, 22, 33, 44, 55};
    const int shift = number % 5;
    for (int i = 0; i < 5; ++i) {
        q.options[i] = QString::number(values[(i + shift) % 5]) + u" км"_s;
        if (values[(i + shift) % 5] == 33) {
            q.right = i + 1;
        }
    }
    return q;
}

// The key repeats a word of the question; the other options are words of their own.
BankQuestion StemWordQuestion(int number) {
    BankQuestion q = CleanQuestion(number);
    q.stem = u"Какой материал оболочки волокна?"_s;
    const std::array<QString, 5> distractors = {u"керамика"_s, u"алюминий"_s, u"вольфрам"_s,
                                                u"гранулят"_s, u"пластики"_s};
    const int keyAt = number % 5;
    for (int i = 0; i < 5; ++i) {
        q.options[i] = distractors[i];
    }
    q.options[keyAt] = u"оболочка"_s;
    q.right = keyAt + 1;
    return q;
}

std::vector<BankQuestion> Bank(const std::function<BankQuestion(int)>& make) {
    std::vector<BankQuestion> bank;
    for (int n = 1; n <= kBankSize; ++n) {
        bank.push_back(make(n));
    }
    return bank;
}

const StrategyResult& ResultOf(const CueReport& report, Strategy strategy) {
    for (const StrategyResult& result : report.strategies) {
        if (result.strategy == strategy) {
            return result;
        }
    }
    throw std::logic_error("strategy not reported");
}

// Three standard errors of a simulated share around its true value.
double Tolerance(double p, int tests) {
    return 3 * std::sqrt(p * (1 - p) / tests) + 1e-9;
}

struct CueCase {
    const char* name;
    std::function<BankQuestion(int)> make;
    std::vector<Strategy> named; // empty: the bank has no cue
};

// Rows are named by their name alone, so that test names stay the same from run to run.
void PrintTo(const CueCase& row, std::ostream* out) {
    *out << row.name;
}

class KnownCue : public ::testing::TestWithParam<CueCase> {};

TEST_P(KnownCue, IsNamedAndNoOtherIs) {
    const CueReport report = AnalyseCues(Bank(GetParam().make), kDemoRules);
    std::vector<Strategy> found;
    for (const StrategyResult& cue : report.cues()) {
        found.push_back(cue.strategy);
    }
    EXPECT_EQ(found, GetParam().named);
    EXPECT_EQ(report.questions, kBankSize);
}

INSTANTIATE_TEST_SUITE_P(
    Banks, KnownCue,
    ::testing::Values(
        CueCase{"NoCue", CleanQuestion, {}},
        CueCase{"KeyAlwaysSecondLongest", SecondLongestQuestion, {Strategy::LengthRank2}},
        CueCase{"KeyAlwaysTheMiddleNumber",
                MiddleNumberQuestion,
                {Strategy::SeriesMiddle, Strategy::SeriesInner}},
        CueCase{"KeyAlwaysRepeatsTheQuestion", StemWordQuestion, {Strategy::StemOverlap}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(CueSimulation, BlindGuessingAgreesWithTheBinomialFigure) {
    constexpr int kTests = 40000;
    const double exact = ExactPassRate(0.2, kDemoRules);
    EXPECT_NEAR(exact, 0.0063694, 1e-6); // P(X >= 6), X ~ B(10; 0.2)
    const CueReport report = AnalyseCues(Bank(CleanQuestion), kDemoRules, kTests);
    EXPECT_NEAR(report.blindPassRate, exact, Tolerance(exact, kTests));
    // Every rule is blind on a bank without cues.
    for (const StrategyResult& result : report.strategies) {
        EXPECT_DOUBLE_EQ(result.hitShare, 0.2) << StrategyName(result.strategy).toStdString();
    }
}

TEST(CueSimulation, AlwaysRightRulePassesEveryTestAndAHalfRightOneTheHypergeometricShare) {
    constexpr int kTests = 40000;
    EXPECT_DOUBLE_EQ(ResultOf(AnalyseCues(Bank(SecondLongestQuestion), kDemoRules, kTests),
                              Strategy::LengthRank2)
                         .passRate,
                     1.0);

    // Half the bank gives the key away to the rule, the other half never: a test passes when at
    // least 6 of its 10 questions come from the first half.
    const CueReport half = AnalyseCues(Bank([](int n) {
                                           BankQuestion q = SecondLongestQuestion(n);
                                           if (n % 2 == 1) {
                                               q.options[q.right - 1] =
                                                   Letters(12, u'я'); // the key becomes the longest
                                           }
                                           return q;
                                       }),
                                       kDemoRules, kTests);
    // The odd questions' keys are never second-longest: hits only from the 25 even ones.
    double exact = 0;
    const auto choose = [](int n, int k) {
        return std::exp(std::lgamma(n + 1.0) - std::lgamma(k + 1.0) - std::lgamma(n - k + 1.0));
    };
    for (int k = 6; k <= 10; ++k) {
        exact += choose(25, k) * choose(25, 10 - k) / choose(50, 10);
    }
    const double rate = ResultOf(half, Strategy::LengthRank2).passRate;
    EXPECT_NEAR(rate, exact, Tolerance(exact, kTests));
}

TEST(CueSimulation, TiesShareTheLengthRanksAndTheChiSquareSeesASkew) {
    BankQuestion tied = CleanQuestion(1);
    tied.options = {u"ааа"_s, u"ббб"_s, u"в"_s, u"гг"_s, u"дддд"_s};
    tied.right = 1; // tied with option 2 for the second and third rank
    const auto ranks = KeyLengthRankShares(tied);
    EXPECT_EQ(ranks, (std::array<double, 5>{0, 0.5, 0.5, 0, 0}));

    const CueReport skewed = AnalyseCues(Bank(SecondLongestQuestion), kDemoRules, 100);
    EXPECT_DOUBLE_EQ(skewed.keyLengthRanks[1], kBankSize);
    EXPECT_LT(skewed.lengthRankPValue, 1e-6);
    const CueReport even = AnalyseCues(Bank(CleanQuestion), kDemoRules, 100);
    EXPECT_NEAR(even.lengthRankChiSquare, 0, 1e-12);
    EXPECT_NEAR(ChiSquare4Survival(9.4877), 0.05, 1e-4); // the 5 % point of chi-square, 4 d.f.
}

TEST(CueSimulation, NumberSeriesKeysAtTheirEndsAreCounted) {
    const CueReport middle = AnalyseCues(Bank(MiddleNumberQuestion), kDemoRules, 100);
    EXPECT_EQ(middle.seriesQuestions, kBankSize);
    EXPECT_EQ(middle.seriesKeysAtExtremes, 0);

    BankQuestion repeated = MiddleNumberQuestion(1);
    repeated.options[0] = repeated.options[1]; // two equal values: no series
    EXPECT_FALSE(IsNumberSeries(repeated));
    BankQuestion words = MiddleNumberQuestion(1);
    words.options[4] = u"ни одно"_s;
    EXPECT_FALSE(IsNumberSeries(words));
}

TEST(CueSimulation, NumbersWithoutAQuestionCountAsWrongAndTheSameSeedGivesTheSameFigures) {
    std::vector<BankQuestion> bank = Bank(SecondLongestQuestion);
    bank.resize(25); // numbers 26..50 have no section
    const CueReport a = AnalyseCues(bank, kDemoRules, 5000, 7);
    const CueReport b = AnalyseCues(bank, kDemoRules, 5000, 7);
    EXPECT_EQ(a.questions, 25);
    EXPECT_EQ(ResultOf(a, Strategy::LengthRank2).passRate,
              ResultOf(b, Strategy::LengthRank2).passRate);
    EXPECT_LT(ResultOf(a, Strategy::LengthRank2).passRate, 1.0);
}

} // namespace
