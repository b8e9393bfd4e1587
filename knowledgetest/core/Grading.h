#pragma once

// The grade and the pass of a test, and the counters they come from. Only the recorder grades:
// the window shows the result the recorder gives it.

#include <QtGlobal>

namespace knowledgetest {

// The grade: 5 x right / asked rounded to the nearest whole number, halves up, never below 1.
int GradeFor(qint32 right, qint32 asked);
double GradeValueFor(qint32 right, qint32 asked);

// Passed when the wrong answers are at most nErrors; the grade plays no part.
inline bool PassedFor(qint32 wrong, qint32 nErrors) {
    return wrong <= nErrors;
}

// The counters of a test: right and wrong answers so far.
class AnswerTally {
public:
    void Count(bool right);
    qint32 answered() const { return answered_; }
    qint32 right() const { return right_; }
    qint32 wrong() const { return answered_ - right_; }
    int grade() const;
    bool passed(qint32 nErrors) const;

private:
    qint32 answered_ = 0;
    qint32 right_ = 0;
};

} // namespace knowledgetest
