#pragma once

// Cues a guessing student could use in a question bank. A student who knows nothing but follows a
// simple rule (always the longest option, always the middle number of a series, the option that
// repeats the question's words ...) should pass no more often than one who guesses blindly. The
// simulation runs the test's own draw and grading many times for each rule and compares.

#include <QString>
#include <array>
#include <cstdint>
#include <vector>

namespace courseadmin::cues {

struct BankQuestion {
    int number = 0; // the question's number in the file
    QString stem;
    std::array<QString, 5> options;
    int right = 0; // 1..5, 0 when no option is right
};

// The test's draw and grading rules from its mc.ini.
struct DrawRules {
    int nQuestions = 30;     // numbers 1 .. nQuestions - 1 are drawn
    int nQuestionsTest = 10; // questions in one test (0 or less: one)
    int nErrors = 4;         // most wrong answers that still pass
};

enum class Strategy {
    LengthRank1, // the longest option
    LengthRank2,
    LengthRank3,
    LengthRank4,
    LengthRank5,  // the shortest option
    StemOverlap,  // the option that shares most words with the question
    SeriesMiddle, // the middle value when all options are numbers
    SeriesInner,  // any but the smallest and the largest value of a number series
    Convergence,  // the option that shares most words with the other options
};

inline constexpr std::array kAllStrategies = {
    Strategy::LengthRank1,  Strategy::LengthRank2, Strategy::LengthRank3,
    Strategy::LengthRank4,  Strategy::LengthRank5, Strategy::StemOverlap,
    Strategy::SeriesMiddle, Strategy::SeriesInner, Strategy::Convergence,
};

// The rule in a teacher's words, e.g. "второй по длине вариант".
QString StrategyName(Strategy strategy);

// How likely a student following the rule picks each option of the question (the shares add up
// to 1; a rule that does not apply to the question, or ties, spread the choice evenly).
std::array<double, 5> PickShares(const BankQuestion& question, Strategy strategy);

// The key's share of each length rank (1 = longest .. 5 = shortest; tied options share their
// ranks evenly).
std::array<double, 5> KeyLengthRankShares(const BankQuestion& question);

// The first number of each option, when all five hold one and the five values differ.
bool IsNumberSeries(const BankQuestion& question, std::array<double, 5>* values = nullptr);

struct StrategyResult {
    Strategy strategy;
    double hitShare = 0; // mean probability of picking the key, over the bank's questions
    double passRate = 0; // share of simulated tests passed
};

struct CueReport {
    int questions = 0; // questions of the bank that the test can draw
    double blindPassRate = 0;
    std::vector<StrategyResult> strategies;
    std::array<double, 5> keyLengthRanks{}; // summed shares over the bank
    double lengthRankChiSquare = 0;         // against an even spread, 4 degrees of freedom
    double lengthRankPValue = 1;
    int seriesQuestions = 0;
    int seriesKeysAtExtremes = 0;

    // The rules that pass more than twice as often as blind guessing.
    std::vector<StrategyResult> cues() const;
};

// What the simulation needs of one question, so that a check of a large bank keeps these few
// figures of each question and not its texts.
struct CueFacts {
    int number = 0;
    // The chance that each rule of kAllStrategies, and blind guessing last, picks the key.
    std::array<double, kAllStrategies.size() + 1> hit{};
    // KeyLengthRankShares as the ranks the key shares evenly: keyRankCount from keyRankFrom on
    // (none without a right option).
    std::int8_t keyRankFrom = 0;
    std::int8_t keyRankCount = 0;
    bool series = false;       // a number series with a right option
    bool keyAtExtreme = false; // ... whose key is its smallest or largest value
};

CueFacts CueFactsOf(const BankQuestion& question);

// Runs `tests` simulated tests per rule with a fixed seed: the same bank gives the same figures.
// Numbers that have no question count as questions without a right option; of two questions of
// one number the later counts.
CueReport AnalyseCues(const std::vector<BankQuestion>& bank, const DrawRules& rules,
                      int tests = 40000, std::uint64_t seed = 20261221);
// The same from the questions' facts, in any order; their memory does not grow with NQuestions.
CueReport AnalyseCues(std::vector<CueFacts> facts, const DrawRules& rules, int tests = 40000,
                      std::uint64_t seed = 20261221);

// The chance that a test with every question answered right with probability p is passed:
// the exact binomial figure the simulation approximates for blind guessing (p = 0.2).
double ExactPassRate(double p, const DrawRules& rules);

// P(X > x) for a chi-square variable with 4 degrees of freedom.
double ChiSquare4Survival(double x);

} // namespace courseadmin::cues
