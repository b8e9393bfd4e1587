#pragma once

// The item analysis of a knowledge test: per question how often it was asked and answered right,
// how its options were chosen and how well it separates strong from weak attempts; per test the
// grades and passes. Rows come in one at a time in table order and only counters are kept: one
// per question, group, date and student, and the rows of the one attempt being read.

#include <QDate>
#include <QString>
#include <QVariantList>
#include <array>
#include <map>
#include <optional>
#include <set>
#include <tuple>
#include <vector>

namespace courseadmin::report {

// Which rows count: a date range (both ends included) and one group.
struct RowFilter {
    std::optional<QDate> from;
    std::optional<QDate> to;
    std::optional<QString> group;

    bool accepts(const QString& date, const QString& group) const;
};

struct QuestionStats {
    qint32 number = 0;
    qint64 asked = 0;
    qint64 right = 0;
    std::array<qint64, 6> chosen{}; // by option, 0 = none chosen

    // Sums over the attempts that asked the question: x the item's score, y the attempt's other
    // right answers.
    qint64 n = 0;
    double sumX = 0, sumY = 0, sumXY = 0, sumYY = 0;

    double facility() const { return asked == 0 ? 0.0 : double(right) / double(asked); }
    double share(int option) const {
        return asked == 0 ? 0.0 : double(chosen[option]) / double(asked);
    }
    // The corrected item-rest correlation; none for fewer than 5 attempts or a score that does not
    // vary.
    std::optional<double> discrimination() const;
};

// The answer table (AnswerLog), row by row.
class ItemAnalysis {
public:
    explicit ItemAnalysis(RowFilter filter) : filter_(std::move(filter)) {}

    // One row's values in the table's field order.
    void addRow(const QVariantList& values);
    // Closes the last attempt; call once after the last row.
    void finish();

    const std::map<qint32, QuestionStats>& questions() const { return questions_; }
    qint64 attempts() const { return attempts_; }

private:
    struct Answer {
        qint32 question;
        bool right;
    };
    void closeAttempt();

    RowFilter filter_;
    std::map<qint32, QuestionStats> questions_;
    std::vector<Answer> attempt_;
    std::tuple<QString, QString, QString, QString, QString, QString> attemptKey_;
    qint64 attempts_ = 0;
};

struct PassCount {
    qint64 attempts = 0;
    qint64 passed = 0;
};

// The summary table (ResultTable), row by row.
class ResultSummary {
public:
    ResultSummary(RowFilter filter, qint32 nErrors)
        : filter_(std::move(filter)), nErrors_(nErrors) {}

    void addRow(const QVariantList& values);

    qint64 attempts() const { return all_.attempts; }
    qint64 passed() const { return all_.passed; }
    qint64 students() const { return static_cast<qint64>(students_.size()); }
    double meanGrade() const {
        return all_.attempts == 0 ? 0.0 : gradeSum_ / double(all_.attempts);
    }
    const std::array<qint64, 6>& grades() const { return grades_; } // by grade 1..5
    const std::map<QString, PassCount>& byGroup() const { return byGroup_; }
    const std::map<QString, PassCount>& byDate() const { return byDate_; }
    qint32 nErrors() const { return nErrors_; }

private:
    RowFilter filter_;
    qint32 nErrors_;
    PassCount all_;
    double gradeSum_ = 0;
    std::array<qint64, 6> grades_{};
    std::set<std::tuple<QString, QString, QString, QString, QString>> students_;
    std::map<QString, PassCount> byGroup_;
    std::map<QString, PassCount> byDate_;
};

// The flags of a question: easy, hard, negative, unused:K, longest (blank-separated).
QString Flags(const QuestionStats& stats, bool rightIsUniqueLongest);

// questions.csv: a header and one row per question asked, by question number.
QString QuestionsCsv(const ItemAnalysis& analysis, const std::map<qint32, bool>& longest);

} // namespace courseadmin::report
