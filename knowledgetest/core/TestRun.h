#pragma once

// TestRun: the state of the one test a program run holds, the drawing of question numbers without
// repeats, the counters, and the grade and pass rules of the finished test.

#include "knowledgetest/core/QuestionBank.h"
#include "knowledgetest/core/StatTables.h"
#include "knowledgetest/core/TestSettings.h"

#include <QString>
#include <array>
#include <cstdint>
#include <random>

namespace knowledgetest {

class TestRun {
public:
    // seed: the generator is seeded once, for the run.
    TestRun(const RunSettings& settings, std::uint32_t seed);

    // Milliseconds since midnight UTC, the run's seed.
    static std::uint32_t SeedFromClock();

    const RunSettings& settings() const { return settings_; }

    // A uniform number from 1 to limit - 1 that is not yet drawn, recorded as the next asked
    // question. Needs limit >= 2 and fewer than limit - 1 numbers drawn.
    qint32 DrawQuestion(qint32 limit);
    bool IsDrawn(qint32 number) const;

    // Whether the option chosen for the question on screen is its right option.
    bool ChosenIsRight() const { return chosenOption == correctOption; }

    // Judges chosenOption against correctOption and counts it; returns whether it was right.
    bool JudgeAnswer();

    // The per-answer row of the question on screen, and the summary row of the finished test.
    AnswerRow AnswerRowAt(const QDate& date, const QTime& time) const;
    ResultRow ResultRowAt(const QDate& date, const QTime& time) const;

    // Whether the question on screen is the last one of the test.
    bool IsLastQuestion() const { return askedCount >= settings_.nQuestionsTest; }

    // Result values of the finished test.
    double GradeValue() const;
    int Grade() const;
    bool Passed() const;

    qint32 askedCount = 0;
    qint32 rightCount = 0;
    qint32 wrongCount = 0;
    std::array<qint32, kMaxQuestionsPerTest + 1> drawnQuestions{}; // positions 1..askedCount
    qint32 currentQuestion = 0;
    qint32 correctOption = 0;
    qint32 chosenOption = 0;
    bool nextPending = false;
    bool firstQuestion = true;
    QString questionText;
    RegistrationRecord registration;
    qint32 reviewIndex = 1;

private:
    RunSettings settings_;
    std::mt19937 generator_;
};

// A counter as the counter fields show it: three blanks before a count below 10, two from 10 on.
QString PaddedCount(qint32 count);

// The grade: 5 x right / asked rounded to the nearest whole number, halves up, never below 1.
int GradeFor(qint32 right, qint32 asked);
double GradeValueFor(qint32 right, qint32 asked);

// Passed when the wrong answers are at most nErrors; the grade plays no part.
inline bool PassedFor(qint32 wrong, qint32 nErrors) {
    return wrong <= nErrors;
}

} // namespace knowledgetest
