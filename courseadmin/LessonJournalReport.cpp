/*
 * Accumulates journal rows into counters and compares a lesson's variants by them. addRow must be
 * called from the oldest row to the newest, because it decides from the state gathered so far
 * whether a row is a student's first check. It feeds the maps per student, per problem and
 * variant, and per lesson; variants() then derives shares, z and the flag from the first-check
 * counters without changing anything.
 */
#include "courseadmin/LessonJournalReport.h"

#include "knowledgetest/core/StatTables.h"
#include "lessons/engine/core/LabelText.h"

#include <cmath>

using namespace Qt::StringLiterals;

namespace courseadmin::report {
namespace {

// LessonJournal's columns: Date_, Time_, Student, Lesson, Variant, then Answers/Verdict pairs.
constexpr int kDate = 0, kStudent = 2, kLesson = 3, kVariant = 4, kFirstPair = 5;

} // namespace

void LessonJournalAnalysis::addRow(const QVariantList& row) {
    const int rightColumn = kFirstPair + 2 * knowledgetest::kJournalProblems;
    // The row must reach the column after the last verdict pair. A shorter row is ignored
    // completely and is not counted in checks_ either.
    if (row.size() <= rightColumn) {
        return;
    }
    const int lesson = row[kLesson].toInt();
    const int variant = row[kVariant].toInt();
    const QString student = row[kStudent].toString().simplified();
    const QDate date = QDate::fromString(row[kDate].toString(), u"yyyy-MM-dd"_s);
    ++checks_;
    // Indexing creates an empty entry for a new student, so zero checks marks the first one. The
    // flag must be taken before the counter is raised.
    LessonStudent& s = students_[{lesson, student}];
    const bool first = s.checks == 0;
    ++s.checks;
    int right = 0;
    int problems = 0;
    for (int problem = 1; problem <= knowledgetest::kJournalProblems; ++problem) {
        const QString verdict = row[kFirstPair + 2 * (problem - 1) + 1].toString();
        if (verdict.isEmpty()) {
            continue; // a lesson with fewer problems
        }
        // Keeps the highest problem number that has a verdict, not the number of verdicts:
        // verdicts for problems 1 and 3 give 3.
        problems = problem;
        const bool solved = verdict == QString::fromUtf8(lessons::kVerdictRight);
        right += solved ? 1 : 0;
        ProblemCell& cell = cells_[{lesson, problem, variant}];
        ++cell.all.checks;
        cell.all.solved += solved ? 1 : 0;
        if (first) {
            ++cell.first.checks;
            cell.first.solved += solved ? 1 : 0;
        }
    }
    problems_[lesson] = std::max(problems_[lesson], problems);
    // A strict comparison keeps the earliest date of an equal result; the test for the first check
    // lets a result of 0 receive a date too.
    if (first || right > s.best) {
        s.best = right;
        s.bestDate = date;
    }
    s.last = right;
    s.lastDate = date;
    s.lastVariant = variant;
}

int LessonJournalAnalysis::problemCount(int lesson) const {
    const auto it = problems_.find(lesson);
    return it == problems_.end() ? 0 : it->second;
}

std::map<std::pair<int, int>, VariantFirst> LessonJournalAnalysis::variants() const {
    std::map<std::pair<int, int>, VariantFirst> result;
    std::map<int, ShareCount> lessonTotals;
    for (const auto& [key, cell] : cells_) {
        const auto [lesson, problem, variant] = key;
        VariantFirst& v = result[{lesson, variant}];
        v.problems.solved += cell.first.solved;
        v.problems.checks += cell.first.checks;
        lessonTotals[lesson].solved += cell.first.solved;
        lessonTotals[lesson].checks += cell.first.checks;
    }
    for (auto& [key, v] : result) {
        const ShareCount& total = lessonTotals[key.first];
        // The variant is compared with the rest of its lesson, itself excluded. With 3 of 12
        // solved and a lesson total of 21 of 36, the others have 18 of 24.
        const ShareCount others{total.solved - v.problems.solved, total.checks - v.problems.checks};
        v.othersShare = others.share();
        // At least 1, because the number is a divisor below.
        const int problems = std::max(problemCount(key.first), 1);
        const auto mine = v.problems.share();
        if (!mine || !v.othersShare) {
            continue;
        }
        // Continuing the example: pooled is 21/36 = 0.583, spread is about 0.174, and z is (0.25 -
        // 0.75) / 0.174, about -2.87.
        const double pooled = double(total.solved) / double(total.checks);
        const double spread =
            std::sqrt(pooled * (1 - pooled) *
                      (1.0 / double(v.problems.checks) + 1.0 / double(others.checks)));
        // The spread is 0 when everybody solved everything or nobody solved anything; z then stays
        // 0 instead of dividing by zero.
        v.z = spread > 0 ? (*mine - *v.othersShare) / spread : 0;
        // The counter holds one entry per attempted problem, so it is divided by the lesson's
        // problems to estimate first checks: 12 entries over 4 problems make 3, just enough.
        v.flagged = v.problems.checks / problems >= kMinFirstChecks &&
                    *mine <= *v.othersShare - kFlagGap && v.z <= -1.96;
    }
    return result;
}

} // namespace courseadmin::report
