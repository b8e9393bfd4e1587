#include "courseadmin/CueSimulation.h"

#include "knowledgetest/core/Grading.h"

#include <QRegularExpression>
#include <QSet>
#include <algorithm>
#include <cmath>
#include <numeric>
#include <random>
#include <unordered_map>

using namespace Qt::StringLiterals;

namespace courseadmin::cues {
namespace {

constexpr std::array<double, 5> kEven = {0.2, 0.2, 0.2, 0.2, 0.2};

// Words of four letters or more, cut to their first five letters: a crude stem that lets the
// Russian endings of one word ("волокна", "волокно") match, and drops most short function words.
QSet<QString> WordStems(const QString& text) {
    QSet<QString> stems;
    QString word;
    const auto flush = [&] {
        if (word.size() >= 4) {
            stems.insert(word.left(5));
        }
        word.clear();
    };
    for (const QChar c : text) {
        if (c.isLetter()) {
            word += c.toLower();
        } else {
            flush();
        }
    }
    flush();
    return stems;
}

const QRegularExpression& NumberPattern() {
    static const QRegularExpression pattern(u"[-−]?\\d+(?:[.,]\\d+)?"_s);
    return pattern;
}

// Numbers as tokens ("0,85", "1,3"), for the options that differ only in their figures.
QSet<QString> NumberTokens(const QString& text) {
    QSet<QString> tokens;
    auto it = NumberPattern().globalMatch(text);
    while (it.hasNext()) {
        tokens.insert(u"#"_s + it.next().captured().replace(u'.', u','));
    }
    return tokens;
}

// The choice spread evenly over the options whose score is the highest; even over all five
// when every option scores the same (the rule tells the student nothing).
std::array<double, 5> ChooseHighest(const std::array<double, 5>& score) {
    const double best = *std::max_element(score.begin(), score.end());
    int count = 0;
    for (const double s : score) {
        count += s == best ? 1 : 0;
    }
    if (count == 5) {
        return kEven;
    }
    std::array<double, 5> shares{};
    for (int i = 0; i < 5; ++i) {
        shares[i] = score[i] == best ? 1.0 / count : 0.0;
    }
    return shares;
}

// The share of each length rank that each option holds: options sorted by length, longest first,
// tied options sharing the ranks they span.
std::array<std::array<double, 5>, 5> LengthRankShares(const BankQuestion& question) {
    std::array<qsizetype, 5> length{};
    for (int i = 0; i < 5; ++i) {
        length[i] = question.options[i].trimmed().size();
    }
    std::array<std::array<double, 5>, 5> shares{}; // [option][rank]
    for (int i = 0; i < 5; ++i) {
        int longer = 0;
        int same = 0;
        for (int j = 0; j < 5; ++j) {
            longer += length[j] > length[i] ? 1 : 0;
            same += length[j] == length[i] ? 1 : 0;
        }
        for (int rank = longer; rank < longer + same; ++rank) {
            shares[i][rank] = 1.0 / same;
        }
    }
    return shares;
}

std::array<double, 5> SeriesPick(const BankQuestion& question, bool middleOnly) {
    std::array<double, 5> values{};
    if (!IsNumberSeries(question, &values)) {
        return kEven;
    }
    std::array<int, 5> order{};
    std::iota(order.begin(), order.end(), 0);
    std::sort(order.begin(), order.end(), [&](int a, int b) { return values[a] < values[b]; });
    std::array<double, 5> shares{};
    if (middleOnly) {
        shares[order[2]] = 1.0;
    } else {
        for (int k = 1; k <= 3; ++k) {
            shares[order[k]] = 1.0 / 3.0;
        }
    }
    return shares;
}

int QuestionsPerTest(const DrawRules& rules, int pool) {
    const int asked = rules.nQuestionsTest <= 0 ? 1 : rules.nQuestionsTest;
    return std::min(asked, pool);
}

} // namespace

QString StrategyName(Strategy strategy) {
    switch (strategy) {
    case Strategy::LengthRank1:
        return u"самый длинный вариант"_s;
    case Strategy::LengthRank2:
        return u"второй по длине вариант"_s;
    case Strategy::LengthRank3:
        return u"третий по длине вариант"_s;
    case Strategy::LengthRank4:
        return u"четвёртый по длине вариант"_s;
    case Strategy::LengthRank5:
        return u"самый короткий вариант"_s;
    case Strategy::StemOverlap:
        return u"вариант, больше других повторяющий слова вопроса"_s;
    case Strategy::SeriesMiddle:
        return u"среднее из пяти чисел"_s;
    case Strategy::SeriesInner:
        return u"любое число, кроме наименьшего и наибольшего"_s;
    case Strategy::Convergence:
        return u"вариант, больше других похожий на остальные варианты"_s;
    }
    return {};
}

bool IsNumberSeries(const BankQuestion& question, std::array<double, 5>* values) {
    std::array<double, 5> first{};
    for (int i = 0; i < 5; ++i) {
        const QRegularExpressionMatch match = NumberPattern().match(question.options[i]);
        if (!match.hasMatch()) {
            return false;
        }
        QString text = match.captured();
        text.replace(u'−', u'-').replace(u',', u'.');
        bool ok = false;
        first[i] = text.toDouble(&ok);
        if (!ok) {
            return false;
        }
        for (int j = 0; j < i; ++j) {
            if (first[j] == first[i]) {
                return false;
            }
        }
    }
    if (values != nullptr) {
        *values = first;
    }
    return true;
}

std::array<double, 5> KeyLengthRankShares(const BankQuestion& question) {
    if (question.right < 1 || question.right > 5) {
        return {};
    }
    return LengthRankShares(question)[question.right - 1];
}

std::array<double, 5> PickShares(const BankQuestion& question, Strategy strategy) {
    switch (strategy) {
    case Strategy::LengthRank1:
    case Strategy::LengthRank2:
    case Strategy::LengthRank3:
    case Strategy::LengthRank4:
    case Strategy::LengthRank5: {
        const int rank = static_cast<int>(strategy) - static_cast<int>(Strategy::LengthRank1);
        const auto shares = LengthRankShares(question);
        std::array<double, 5> pick{};
        for (int i = 0; i < 5; ++i) {
            pick[i] = shares[i][rank];
        }
        return pick;
    }
    case Strategy::StemOverlap: {
        const QSet<QString> stem = WordStems(question.stem);
        std::array<double, 5> score{};
        for (int i = 0; i < 5; ++i) {
            score[i] = double(WordStems(question.options[i]).intersect(stem).size());
        }
        return ChooseHighest(score);
    }
    case Strategy::SeriesMiddle:
        return SeriesPick(question, true);
    case Strategy::SeriesInner:
        return SeriesPick(question, false);
    case Strategy::Convergence: {
        std::array<QSet<QString>, 5> tokens;
        for (int i = 0; i < 5; ++i) {
            tokens[i] = WordStems(question.options[i]) | NumberTokens(question.options[i]);
        }
        std::array<double, 5> score{};
        for (int i = 0; i < 5; ++i) {
            for (int j = 0; j < 5; ++j) {
                if (j != i) {
                    score[i] += double(QSet<QString>(tokens[i]).intersect(tokens[j]).size());
                }
            }
        }
        return ChooseHighest(score);
    }
    }
    return kEven;
}

std::vector<StrategyResult> CueReport::cues() const {
    std::vector<StrategyResult> found;
    for (const StrategyResult& result : strategies) {
        if (result.passRate > 2 * blindPassRate) {
            found.push_back(result);
        }
    }
    return found;
}

double ChiSquare4Survival(double x) {
    return x <= 0 ? 1.0 : std::exp(-x / 2) * (1 + x / 2);
}

double ExactPassRate(double p, const DrawRules& rules) {
    const int asked = QuestionsPerTest(rules, std::max(rules.nQuestions - 1, 1));
    const int needed = asked - std::max(rules.nErrors, 0);
    double total = 0;
    for (int right = std::max(needed, 0); right <= asked; ++right) {
        const double ways = std::exp(std::lgamma(asked + 1.0) - std::lgamma(right + 1.0) -
                                     std::lgamma(asked - right + 1.0));
        total += ways * std::pow(p, right) * std::pow(1 - p, asked - right);
    }
    return total;
}

CueFacts CueFactsOf(const BankQuestion& question) {
    CueFacts facts;
    facts.number = question.number;
    const bool answerable = question.right >= 1 && question.right <= 5;
    for (size_t s = 0; s < kAllStrategies.size(); ++s) {
        facts.hit[s] =
            answerable ? PickShares(question, kAllStrategies[s])[question.right - 1] : 0.0;
    }
    facts.hit.back() = answerable ? 0.2 : 0.0;
    const std::array<double, 5> ranks = KeyLengthRankShares(question);
    for (int r = 0; r < 5; ++r) {
        if (ranks[r] != 0) {
            facts.keyRankFrom =
                static_cast<std::int8_t>(facts.keyRankCount == 0 ? r : facts.keyRankFrom);
            ++facts.keyRankCount;
        }
    }
    std::array<double, 5> values{};
    if (answerable && IsNumberSeries(question, &values)) {
        facts.series = true;
        const double key = values[question.right - 1];
        const auto [low, high] = std::minmax_element(values.begin(), values.end());
        facts.keyAtExtreme = key == *low || key == *high;
    }
    return facts;
}

CueReport AnalyseCues(const std::vector<BankQuestion>& bank, const DrawRules& rules, int tests,
                      std::uint64_t seed) {
    std::vector<CueFacts> facts;
    facts.reserve(bank.size());
    for (const BankQuestion& question : bank) {
        facts.push_back(CueFactsOf(question));
    }
    return AnalyseCues(std::move(facts), rules, tests, seed);
}

namespace {

// The test's draw over the numbers 1 .. pool: a permutation that goes on from one test to the
// next. A pool of the usual size is held whole; a huge one (NQuestions is any 32-bit number) only
// as the entries the draws moved, which gives the same draws.
class DrawOrder {
public:
    explicit DrawOrder(int pool) : whole_(pool <= kWholeUpTo) {
        if (whole_) {
            order_.resize(static_cast<size_t>(pool));
            std::iota(order_.begin(), order_.end(), 1);
        }
    }

    int at(int i) const {
        if (whole_) {
            return order_[static_cast<size_t>(i)];
        }
        const auto found = moved_.find(i);
        return found == moved_.end() ? i + 1 : found->second;
    }

    void swap(int i, int j) {
        if (whole_) {
            std::swap(order_[static_cast<size_t>(i)], order_[static_cast<size_t>(j)]);
            return;
        }
        const int first = at(i);
        const int second = at(j);
        moved_[i] = second;
        moved_[j] = first;
    }

private:
    static constexpr int kWholeUpTo = 1 << 22;
    bool whole_;
    std::vector<int> order_;
    std::unordered_map<int, int> moved_;
};

} // namespace

CueReport AnalyseCues(std::vector<CueFacts> facts, const DrawRules& rules, int tests,
                      std::uint64_t seed) {
    CueReport report;
    const int pool = std::max(rules.nQuestions - 1, 0);
    // By number, each number once (the last given of it), only the numbers the test draws.
    std::erase_if(facts, [&](const CueFacts& f) { return f.number < 1 || f.number > pool; });
    std::stable_sort(facts.begin(), facts.end(),
                     [](const CueFacts& a, const CueFacts& b) { return a.number < b.number; });
    // In place, so that a large bank's facts are never held twice.
    std::vector<CueFacts>& byNumber = facts;
    std::size_t kept = 0;
    for (std::size_t i = 0; i < facts.size(); ++i) {
        if (kept > 0 && facts[kept - 1].number == facts[i].number) {
            facts[kept - 1] = facts[i];
        } else {
            facts[kept++] = facts[i];
        }
    }
    facts.resize(kept);

    // Per strategy (blind guessing last), the chance of the right answer for each number.
    constexpr size_t kRules = kAllStrategies.size() + 1;
    std::array<double, kRules> hitSum{};
    for (const CueFacts& question : byNumber) {
        ++report.questions;
        for (size_t s = 0; s < kRules; ++s) {
            hitSum[s] += question.hit[s];
        }
        // The same shares KeyLengthRankShares gives, added in the same order.
        for (int r = 0; r < 5; ++r) {
            const bool shared =
                r >= question.keyRankFrom && r < question.keyRankFrom + question.keyRankCount;
            report.keyLengthRanks[r] += shared ? 1.0 / question.keyRankCount : 0.0;
        }
        if (question.series) {
            ++report.seriesQuestions;
            report.seriesKeysAtExtremes += question.keyAtExtreme ? 1 : 0;
        }
    }
    const std::array<double, kRules> none{};
    const auto hitOf = [&](int number) -> const std::array<double, kRules>& {
        const auto found = std::lower_bound(byNumber.begin(), byNumber.end(), number,
                                            [](const CueFacts& f, int n) { return f.number < n; });
        return found != byNumber.end() && found->number == number ? found->hit : none;
    };

    std::array<int, kRules> passed{};
    const int asked = QuestionsPerTest(rules, pool);
    if (pool > 0 && tests > 0) {
        std::mt19937_64 generator(seed);
        std::uniform_real_distribution<double> uniform(0.0, 1.0);
        DrawOrder numbers(pool);
        for (int t = 0; t < tests; ++t) {
            // The test's draw: distinct numbers, uniformly (a partial shuffle).
            std::array<int, kRules> right{};
            for (int k = 0; k < asked; ++k) {
                std::uniform_int_distribution<int> pick(k, pool - 1);
                numbers.swap(k, pick(generator));
                // One chance per question for every rule, so that the rules are compared on the
                // same draws and the same luck.
                const double luck = uniform(generator);
                const std::array<double, kRules>& hit = hitOf(numbers.at(k));
                for (size_t s = 0; s < kRules; ++s) {
                    right[s] += luck < hit[s] ? 1 : 0;
                }
            }
            for (size_t s = 0; s < kRules; ++s) {
                passed[s] += knowledgetest::PassedFor(asked - right[s], rules.nErrors) ? 1 : 0;
            }
        }
    }
    const auto rate = [&](size_t s) { return tests > 0 ? double(passed[s]) / tests : 0.0; };
    report.blindPassRate = rate(kRules - 1);
    for (size_t s = 0; s < kAllStrategies.size(); ++s) {
        report.strategies.push_back({kAllStrategies[s],
                                     report.questions > 0 ? hitSum[s] / report.questions : 0.0,
                                     rate(s)});
    }
    if (report.questions > 0) {
        const double expected = report.questions / 5.0;
        for (const double observed : report.keyLengthRanks) {
            report.lengthRankChiSquare += (observed - expected) * (observed - expected) / expected;
        }
        report.lengthRankPValue = ChiSquare4Survival(report.lengthRankChiSquare);
    }
    return report;
}

} // namespace courseadmin::cues
