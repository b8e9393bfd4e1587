/*
 * Derives grade and pass from running counts, which the tally hands to the free functions.
 */
#include "knowledgetest/core/Grading.h"

namespace knowledgetest {

double GradeValueFor(qint32 right, qint32 asked) {
    return 5.0 * static_cast<double>(right) / static_cast<double>(asked);
}

int GradeFor(qint32 right, qint32 asked) {
    const double value = GradeValueFor(right, asked);
    for (int grade = 1; grade < 5; ++grade) {
        // 7 right of 10 gives 3.5, not below 3.5, so the grade is 4.
        if (value < grade + 0.5) {
            return grade;
        }
    }
    return 5;
}

void AnswerTally::Count(bool right) {
    ++answered_;
    if (right) {
        ++right_;
    }
}

int AnswerTally::grade() const {
    // Divides by answers counted so far, so at least one is needed.
    return GradeFor(right_, answered_);
}

bool AnswerTally::passed(qint32 nErrors) const {
    return PassedFor(wrong(), nErrors);
}

} // namespace knowledgetest
