#pragma once

// A class of students sitting the knowledge test, drawn from a two-parameter logistic model with a
// fixed seed: each student an ability, each question a discrimination and a difficulty (question 5
// discriminates the wrong way round). Some attempts are abandoned part way, one student starts six
// attempts within half an hour, and question 30 is never drawn. The report test and the writer
// program that appends the class to the tables both build it from here, so they see the same class.

#include "knowledgetest/core/QuestionBank.h"

#include <QDateTime>
#include <QString>
#include <QStringList>
#include <array>
#include <cmath>
#include <cstdint>
#include <random>
#include <vector>

namespace simclass {

constexpr int kStudents = 120;
constexpr int kBankSize = 30; // NQuestions = 31; the class never draws question 30
constexpr int kTestLength = 10;
constexpr int kNegativeQuestion = 5;
constexpr int kBurstStudent = 0;

inline int RightOptionOf(int question) {
    return question % 5 + 1;
}

// The grade of a test with that many wrong answers.
inline int GradeOf(int wrong) {
    return wrong <= 1 ? 5 : wrong <= 3 ? 4 : wrong <= 5 ? 3 : 2;
}

struct SimAnswer {
    int question;
    int chosen; // 0 for none
    bool right;
};

struct SimAttempt {
    int student;
    QDateTime start;
    std::vector<SimAnswer> answers;
    bool finished;

    QDateTime answerTime(std::size_t k) const { return start.addSecs(20 * qint64(k)); }
    QDateTime resultTime() const { return answerTime(answers.size()).addSecs(5); }
    int score() const {
        int right = 0;
        for (const SimAnswer& a : answers) {
            right += a.right ? 1 : 0;
        }
        return right;
    }
};

inline knowledgetest::RegistrationRecord StudentRecord(int student) {
    static const QStringList kGroups{QStringLiteral("РТ-31"), QStringLiteral("РТ-32"),
                                     QStringLiteral("СК-21")};
    return {QStringLiteral("Студент%1").arg(student), QStringLiteral("Имя"),
            QStringLiteral("Отчество"), kGroups[student % 3],
            QStringLiteral("%1").arg(student % 10)};
}

// Every attempt, each student's in the order taken, students one after another.
inline std::vector<SimAttempt> MakeClass() {
    std::mt19937 random(20261221u);
    // Own uniform and normal draws: the standard distributions differ between libraries.
    const auto unit = [&] { return (double(random()) + 0.5) / 4294967296.0; };
    const auto normal = [&] {
        return std::sqrt(-2 * std::log(unit())) * std::cos(2 * 3.14159265358979 * unit());
    };
    std::array<double, kBankSize + 1> a{};
    std::array<double, kBankSize + 1> b{};
    for (int q = 1; q <= kBankSize; ++q) {
        a[q] = 0.6 + 1.4 * unit();
        b[q] = -1.5 + 3 * unit();
    }
    a[kNegativeQuestion] = -2.0;
    b[kNegativeQuestion] = 0;

    std::vector<SimAttempt> attempts;
    const QDateTime base(QDate(2026, 12, 1), QTime(8, 0, 0));
    for (int s = 0; s < kStudents; ++s) {
        const double theta = normal();
        int count = 1 + (unit() < 0.4 ? 1 : 0) + (unit() < 0.15 ? 1 : 0);
        if (s == kBurstStudent) {
            count = 6;
        }
        for (int j = 0; j < count; ++j) {
            SimAttempt attempt;
            attempt.student = s;
            attempt.start =
                base.addSecs(qint64(s) * 420 + qint64(j) * (s == kBurstStudent ? 300 : 7200));
            const bool abandon = unit() < 0.25;
            const int length = abandon ? 1 + int(unit() * (kTestLength - 1)) : kTestLength;
            std::vector<int> pool;
            for (int q = 1; q < kBankSize; ++q) {
                pool.push_back(q);
            }
            for (int k = 0; k < length; ++k) {
                const std::size_t pick = std::size_t(unit() * double(pool.size()));
                const int q = pool[pick];
                pool.erase(pool.begin() + std::ptrdiff_t(pick));
                const double p = 1 / (1 + std::exp(-a[q] * (theta - b[q])));
                SimAnswer answer{q, RightOptionOf(q), true};
                if (unit() >= p) {
                    answer.right = false;
                    const double w = unit();
                    // The wrong options by falling attraction, now and then none at all.
                    const int rank = w < 0.05 ? -1 : w < 0.45 ? 0 : w < 0.75 ? 1 : w < 0.93 ? 2 : 3;
                    answer.chosen = rank < 0 ? 0 : (RightOptionOf(q) + rank) % 5 + 1;
                }
                attempt.answers.push_back(answer);
            }
            attempt.finished = !abandon;
            attempts.push_back(attempt);
        }
    }
    return attempts;
}

} // namespace simclass
