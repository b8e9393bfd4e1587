#pragma once

// The item analysis of a knowledge test: per question how often it was asked and answered right,
// how its options were chosen and how well it separates strong from weak attempts; per test the
// scores, their spread and reliability, the grades and passes, and the attempts of each student.
//
// Rows are grouped into attempts, never into runs of adjacent rows: many computers append to one
// table at once, so the rows of different students interleave. A row that carries the recorder's
// attempt identifier (the "Attempt" value after the answer fields) belongs to that attempt, which
// is finished when it reached NQuestionsTest answers or a result row names it. An older row is
// given to its student's open attempt, which it continues when its ordinal follows the last one's,
// no result row of the student lies between them and it comes less than kAttemptGapSeconds after
// it; an attempt ends at NQuestionsTest answers, at its student's result row or at its student's
// next attempt. A student's rows keep their order under any interleaving, so every figure is that
// of the same attempts taken one after another. Only counters and one score per attempt are kept.

#include <QDate>
#include <QDateTime>
#include <QString>
#include <QVariantList>
#include <array>
#include <map>
#include <optional>
#include <set>
#include <tuple>
#include <vector>

namespace courseadmin::report {

// Answers after a longer pause start a new attempt (older tables without attempt identifiers).
constexpr qint64 kAttemptGapSeconds = 3600;
// Below this many answers a question is marked "too few answers" and never "negative".
constexpr qint64 kMinAnswers = 20;
// A student who began at least kBurstAttempts attempts within kBurstSeconds is flagged.
constexpr int kBurstAttempts = 5;
constexpr qint64 kBurstSeconds = 3600;

// Which rows count: a date range (both ends included) and one group.
struct RowFilter {
    std::optional<QDate> from;
    std::optional<QDate> to;
    std::optional<QString> group;

    bool accepts(const QString& date, const QString& group) const;
};

struct AnalysisOptions {
    RowFilter filter;
    qint32 testLength = 10;         // NQuestionsTest: answers of a finished attempt
    bool includeUnfinished = false; // item figures from every attempt, not only finished ones
    bool firstAttemptOnly = false;  // only each student's first attempt
};

// Family, Name, FN, Group, NZ.
using StudentKey = std::tuple<QString, QString, QString, QString, QString>;

struct QuestionStats {
    qint32 number = 0;
    qint64 asked = 0;
    qint64 right = 0;
    std::array<qint64, 6> chosen{}; // by option, 0 = none chosen

    // Sums over the attempts that asked the question: x the item's score, y the attempt's other
    // right answers (all integers, so exact in any order of adding).
    qint64 n = 0;
    double sumX = 0, sumY = 0, sumXY = 0, sumYY = 0;
    std::vector<qint64> restCounts; // attempts by y

    // The same question in finished attempts only, for the test's reliability.
    qint64 finishedAsked = 0;
    qint64 finishedRight = 0;

    double facility() const { return asked == 0 ? 0.0 : double(right) / double(asked); }
    double sd() const;
    double share(int option) const {
        return asked == 0 ? 0.0 : double(chosen[option]) / double(asked);
    }
    // The corrected item-rest correlation; none for fewer than 5 attempts or a score that does not
    // vary.
    std::optional<double> discrimination() const;
    // The item-rest covariance over the largest one the same numbers of right answers and rest
    // scores allow (right answers given to the highest rest scores).
    std::optional<double> efficiency() const;
    // The upper end of the 95 % interval of the discrimination (Fisher's z, n - 3 degrees).
    std::optional<double> discriminationUpper() const;
    bool tooFew() const { return asked < kMinAnswers; }
    bool negative() const;
};

struct ScoreStats {
    qint64 n = 0;
    double mean = 0, median = 0, sd = 0, skewness = 0, kurtosis = 0;
    std::vector<qint64> distribution; // finished attempts by number right, 0..testLength
    std::optional<double> alpha;      // KR-20
    std::optional<double> sem;
};

struct StudentAttempts {
    StudentKey key;
    qint64 attempts = 0;
    qint64 finished = 0;
    bool burst = false; // kBurstAttempts begun within kBurstSeconds
};

// The answer table (AnswerLog), row by row.
class ItemAnalysis {
public:
    explicit ItemAnalysis(AnalysisOptions options) : options_(std::move(options)) {}

    // Result rows first: they end the attempts of their students.
    void addResult(const QVariantList& values);
    // One answer row's values in the table's field order, then optionally the attempt identifier.
    void addRow(const QVariantList& values);
    // Closes the open attempts; call once after the last row.
    void finish();

    const AnalysisOptions& options() const { return options_; }
    // The questions with item figures.
    const std::map<qint32, QuestionStats>& questions() const { return questions_; }
    // Every question asked in a counted attempt, finished or not.
    const std::set<qint32>& drawn() const { return drawn_; }
    // Attempts that count (filter and first-attempt rule), finished or not.
    qint64 attempts() const { return attempts_; }
    qint64 finishedAttempts() const { return finished_; }
    qint64 unfinishedAttempts() const { return attempts_ - finished_; }
    // Attempts whose answers entered the item figures.
    qint64 itemAttempts() const { return options_.includeUnfinished ? attempts_ : finished_; }
    ScoreStats scores() const;
    std::vector<StudentAttempts> students() const;

private:
    struct Answer {
        qint32 question;
        qint32 chosen;
        bool right;
    };
    struct OpenAttempt {
        StudentKey student;
        QDateTime start;
        QDateTime last;
        qint32 lastOrdinal = 0;
        bool counted = false;
        bool resultNamed = false; // a result row names this attempt
        std::vector<Answer> answers;
    };
    struct Student {
        std::vector<QDateTime> results; // sorted
        std::vector<bool> taken;        // by result: it ended an attempt already
        qint64 attempts = 0;            // counted attempts
        qint64 finished = 0;
        bool begun = false;
        std::vector<QDateTime> starts;
    };
    // Consumes the student's first result row at or after from and before until.
    bool takeResult(Student& student, const QDateTime& from, const QDateTime& until);
    void closeAttempt(OpenAttempt& attempt, bool finished);

    AnalysisOptions options_;
    std::map<qint32, QuestionStats> questions_;
    std::set<qint32> drawn_;
    std::map<StudentKey, Student> students_;
    std::map<QString, OpenAttempt> byIdentifier_;
    std::map<StudentKey, OpenAttempt> byStudent_;
    std::set<QString> finishedIds_; // attempts that a result row names
    std::vector<qint32> finishedScores_;
    qint64 attempts_ = 0;
    qint64 finished_ = 0;
};

struct PassCount {
    qint64 attempts = 0;
    qint64 passed = 0;
};

// The summary table (ResultTable), row by row.
class ResultSummary {
public:
    ResultSummary(RowFilter filter, qint32 nErrors, bool firstOnly = false)
        : filter_(std::move(filter)), nErrors_(nErrors), firstOnly_(firstOnly) {}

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
    bool firstOnly_;
    PassCount all_;
    double gradeSum_ = 0;
    std::array<qint64, 6> grades_{};
    std::set<StudentKey> students_;
    std::map<QString, PassCount> byGroup_;
    std::map<QString, PassCount> byDate_;
};

// The flags of a question: few, easy, hard, negative, unused:K, longest (blank-separated).
QString Flags(const QuestionStats& stats, bool rightIsUniqueLongest);

// What questions.csv needs of a question besides its figures.
struct QuestionFacts {
    bool longest = false;
    qint32 rightOption = 0;
    int options = 5; // options with a text: the random-guess score is 1 / options
    QString text;
};

// How questions.csv is written. Russian: UTF-8 with a byte-order mark, ';' between fields and a
// decimal comma, as a spreadsheet in a Russian locale opens it; plain: UTF-8, ',' and '.'.
enum class CsvFormat { Russian, Plain };

// questions.csv: a header and one row per question asked, by question number. Texts that a
// spreadsheet would take for a formula (=, +, -, @ first) are given a leading apostrophe.
QByteArray QuestionsCsv(const ItemAnalysis& analysis, const std::map<qint32, QuestionFacts>& facts,
                        CsvFormat format);

// The random-guess score of a question with that many options.
inline double GuessScore(int options) {
    return options <= 0 ? 0.0 : 1.0 / double(options);
}

} // namespace courseadmin::report
