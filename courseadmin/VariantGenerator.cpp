/*
 * Builds a set of variants by drawing and rejecting: every column gets a random value on its grid,
 * and the record is kept if it is fair, passes CheckVariant and repeats no earlier answer where
 * answers must differ. All draws come from one generator in a fixed order, rejected attempts
 * included. Changing the order of the columns, the number of draws or any rejection rule therefore
 * changes what a given seed produces.
 */
#include "courseadmin/VariantGenerator.h"

#include "lessons/engine/core/VariantFile.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <set>
#include <stdexcept>
#include <string>

namespace courseadmin::variants {
namespace {

// SplitMix64: small, fast, and the same sequence everywhere.
class Draw {
public:
    explicit Draw(std::uint64_t seed) : state_(seed) {}

    std::uint64_t next() {
        // Unsigned overflow wraps here by design, and the state moves on by a fixed odd step, so
        // it takes every 64-bit value before it repeats.
        std::uint64_t z = (state_ += 0x9E3779B97F4A7C15ULL);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ULL;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBULL;
        return z ^ (z >> 31);
    }

    // Uniform in 0..n, without the bias of a plain remainder.
    std::uint64_t upTo(std::uint64_t n) {
        const std::uint64_t span = n + 1;
        // The limit is a multiple of span, so each remainder is equally frequent below it. If the
        // largest number were 7 and span 3, the limit would be 6: 0 to 5 give each remainder
        // twice, and 6 and 7 are drawn again. n must be below UINT64_MAX, or span wraps to 0.
        const std::uint64_t limit = UINT64_MAX - UINT64_MAX % span;
        std::uint64_t x = next();
        while (x >= limit) {
            x = next();
        }
        return x % span;
    }

private:
    std::uint64_t state_;
};

// Decimal places of a step such as 0.0005.
int DecimalsOf(double step) {
    for (int decimals = 0; decimals < 10; ++decimals) {
        const double scaled = step * std::pow(10.0, decimals);
        // The tolerance absorbs binary rounding. For 0.0005 the scaled values are 0.0005, 0.005,
        // 0.05, 0.5 and then 5, so the result is 4.
        if (std::fabs(scaled - std::round(scaled)) < 1e-9) {
            return decimals;
        }
    }
    return 10;
}

// low + k * step as the decimal a teacher would type, read back as the nearest double.
double DrawValue(const lessons::VariantColumn& column, Draw& draw) {
    // Rounded, not truncated: a quotient that comes out just under 6 must still count as 6 steps,
    // or the column's high end could not be drawn.
    const auto steps =
        static_cast<std::uint64_t>(std::llround((column.high - column.low) / column.step));
    const double raw = column.low + static_cast<double>(draw.upTo(steps)) * column.step;
    char text[64];
    // Printing with the step's decimals removes binary noise: 0.1 + 2 * 0.1 gives
    // 0.30000000000000004, which prints as "0.3" and is read back as 0.3.
    std::snprintf(text, sizeof text, "%.*f", DecimalsOf(column.step), raw);
    double value = 0.0;
    std::from_chars(text, text + std::char_traits<char>::length(text), value);
    return value;
}

std::string Joined(const std::vector<std::string>& texts) {
    std::string joined;
    for (const std::string& text : texts) {
        joined += text + " ";
    }
    return joined;
}

} // namespace

Records GenerateVariants(const VariantLesson& lesson, std::uint64_t seed) {
    constexpr int kAttempts = 200000;
    Draw draw(seed);
    Records records;
    std::vector<std::set<std::string>> answersSeen(static_cast<std::size_t>(lesson.problems));
    while (static_cast<int>(records.size()) < lessons::kVariantCount) {
        bool found = false;
        for (int attempt = 0; attempt < kAttempts && !found; ++attempt) {
            Record record(lesson.columns.size(), 0.0);
            for (const lessons::VariantColumn& column : lesson.columns) {
                record.at(column.slot) = DrawValue(column, draw);
            }
            if (!lesson.isFair(record) || !CheckVariant(lesson, record).empty()) {
                continue;
            }
            std::vector<std::string> answers;
            bool fresh = true;
            // Stops at the first repeated answer, so answers is complete only when fresh is still
            // true.
            for (int problem = 1; problem <= lesson.problems && fresh; ++problem) {
                answers.push_back(Joined(CorrectAnswers(lesson, record, problem)));
                const bool common = std::find(lesson.problemsWithCommonAnswer.begin(),
                                              lesson.problemsWithCommonAnswer.end(),
                                              problem) != lesson.problemsWithCommonAnswer.end();
                fresh = common || !answersSeen[static_cast<std::size_t>(problem - 1)].contains(
                                      answers.back());
            }
            if (!fresh) {
                continue;
            }
            // Answers are recorded only once the whole variant is accepted; a rejected draw must
            // not block its answers for later ones.
            for (std::size_t p = 0; p < answers.size(); ++p) {
                answersSeen[p].insert(answers[p]);
            }
            records.push_back(record);
            found = true;
        }
        if (!found) {
            throw std::runtime_error("no fair variant within the ranges after many draws");
        }
    }
    return records;
}

} // namespace courseadmin::variants
