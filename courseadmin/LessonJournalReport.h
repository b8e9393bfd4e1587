#pragma once

// The lessons' part of the report: the journal's rows (LessonJournal, one per check of a practical
// lesson) gathered per student and per lesson, problem and variant. A student is the "Ф.И.О." as
// typed, blanks at its ends and doubled blanks inside dropped; a student's first check of a lesson
// is the earliest of their rows for it.

#include <QDate>
#include <QString>
#include <QVariantList>
#include <map>
#include <optional>
#include <tuple>
#include <vector>

namespace courseadmin::report {

struct LessonStudent {
    int checks = 0;
    int best = 0;   // the most right problems of one check
    QDate bestDate; // the first check that reached it
    int last = 0;   // right problems of the latest check
    QDate lastDate;
    int lastVariant = 0;
};

struct ShareCount {
    qint64 solved = 0;
    qint64 checks = 0;
    std::optional<double> share() const {
        return checks == 0 ? std::nullopt : std::optional<double>(double(solved) / double(checks));
    }
};

struct ProblemCell {
    ShareCount first; // at students' first checks
    ShareCount all;   // at every check
};

// A variant whose first checks solve far fewer problems than the other variants' of the lesson:
// at least kMinFirstChecks first checks, a share of solved problems at least kFlagGap below the
// others' together, and a two-proportion z of -1.96 or less.
inline constexpr int kMinFirstChecks = 3;
inline constexpr double kFlagGap = 0.20;

struct VariantFirst {
    ShareCount problems; // problems solved over problems attempted at first checks
    std::optional<double> othersShare;
    double z = 0;
    bool flagged = false;
};

class LessonJournalAnalysis {
public:
    // Rows in the table's order (oldest first), fields in LessonJournal's order.
    void addRow(const QVariantList& row);

    qint64 checks() const { return checks_; }
    // By (lesson, student).
    const std::map<std::pair<int, QString>, LessonStudent>& students() const { return students_; }
    // By (lesson, problem, variant).
    const std::map<std::tuple<int, int, int>, ProblemCell>& cells() const { return cells_; }
    // By (lesson, variant), computed from the rows added so far.
    std::map<std::pair<int, int>, VariantFirst> variants() const;
    // The problems a lesson has (the longest row seen of it).
    int problemCount(int lesson) const;

private:
    qint64 checks_ = 0;
    std::map<std::pair<int, QString>, LessonStudent> students_;
    std::map<std::tuple<int, int, int>, ProblemCell> cells_;
    std::map<int, int> problems_;
};

} // namespace courseadmin::report
