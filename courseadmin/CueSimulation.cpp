#include "courseadmin/CueSimulation.h"

#include "knowledgetest/core/Grading.h"

#include <QRegularExpression>
#include <QSet>
#include <algorithm>
#include <cmath>
#include <numeric>
#include <random>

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

CueReport AnalyseCues(const std::vector<BankQuestion>& bank, const DrawRules& rules, int tests,
                      std::uint64_t seed) {
    CueReport report;
    const int pool = std::max(rules.nQuestions - 1, 0);
    std::vector<const BankQuestion*> byNumber(static_cast<size_t>(pool) + 1, nullptr);
    for (const BankQuestion& question : bank) {
        if (question.number >= 1 && question.number <= pool) {
            byNumber[question.number] = &question;
        }
    }

    // Per strategy (blind guessing last), the chance of the right answer for each number.
    constexpr size_t kRules = kAllStrategies.size() + 1;
    std::vector<std::array<double, kRules>> hit(static_cast<size_t>(pool) + 1);
    std::array<double, kRules> hitSum{};
    for (int number = 1; number <= pool; ++number) {
        const BankQuestion* question = byNumber[number];
        if (question == nullptr) {
            continue;
        }
        ++report.questions;
        const bool answerable = question->right >= 1 && question->right <= 5;
        for (size_t s = 0; s < kAllStrategies.size(); ++s) {
            hit[number][s] =
                answerable ? PickShares(*question, kAllStrategies[s])[question->right - 1] : 0.0;
        }
        hit[number][kRules - 1] = answerable ? 0.2 : 0.0;
        for (size_t s = 0; s < kRules; ++s) {
            hitSum[s] += hit[number][s];
        }
        const auto ranks = KeyLengthRankShares(*question);
        for (int r = 0; r < 5; ++r) {
            report.keyLengthRanks[r] += ranks[r];
        }
        std::array<double, 5> values{};
        if (answerable && IsNumberSeries(*question, &values)) {
            ++report.seriesQuestions;
            const double key = values[question->right - 1];
            const auto [low, high] = std::minmax_element(values.begin(), values.end());
            report.seriesKeysAtExtremes += key == *low || key == *high ? 1 : 0;
        }
    }

    std::array<int, kRules> passed{};
    const int asked = QuestionsPerTest(rules, pool);
    if (pool > 0 && tests > 0) {
        std::mt19937_64 generator(seed);
        std::uniform_real_distribution<double> uniform(0.0, 1.0);
        std::vector<int> numbers(static_cast<size_t>(pool));
        std::iota(numbers.begin(), numbers.end(), 1);
        for (int t = 0; t < tests; ++t) {
            // The test's draw: distinct numbers, uniformly (a partial shuffle).
            std::array<int, kRules> right{};
            for (int k = 0; k < asked; ++k) {
                std::uniform_int_distribution<int> pick(k, pool - 1);
                std::swap(numbers[k], numbers[pick(generator)]);
                // One chance per question for every rule, so that the rules are compared on the
                // same draws and the same luck.
                const double luck = uniform(generator);
                for (size_t s = 0; s < kRules; ++s) {
                    right[s] += luck < hit[numbers[k]][s] ? 1 : 0;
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
