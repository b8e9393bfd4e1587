#include "knowledgetest/core/TestRun.h"

#include <QDateTime>

using namespace Qt::StringLiterals;

namespace knowledgetest {

TestRun::TestRun(const RunSettings& settings, std::uint32_t seed)
    : settings_(settings), generator_(seed) {}

std::uint32_t TestRun::SeedFromClock() {
    return static_cast<std::uint32_t>(
        QDateTime::currentDateTimeUtc().time().msecsSinceStartOfDay());
}

qint32 TestRun::DrawQuestion(qint32 limit) {
    std::uniform_int_distribution<qint32> draw(0, limit - 2);
    qint32 number = 0;
    do {
        number = draw(generator_) + 1;
    } while (IsDrawn(number));
    ++askedCount;
    drawnQuestions[askedCount] = number;
    return number;
}

bool TestRun::IsDrawn(qint32 number) const {
    for (qint32 i = 1; i <= askedCount; ++i) {
        if (drawnQuestions[i] == number) {
            return true;
        }
    }
    return false;
}

bool TestRun::JudgeAnswer() {
    const bool right = ChosenIsRight();
    if (right) {
        ++rightCount;
    } else {
        wrongCount = askedCount - rightCount;
    }
    return right;
}

AnswerRow TestRun::AnswerRowAt(const QDate& date, const QTime& time) const {
    return {date, time, registration, askedCount, currentQuestion, chosenOption, ChosenIsRight()};
}

ResultRow TestRun::ResultRowAt(const QDate& date, const QTime& time) const {
    return {date, time, registration, rightCount, wrongCount, Grade()};
}

double TestRun::GradeValue() const {
    return GradeValueFor(rightCount, askedCount);
}
int TestRun::Grade() const {
    return GradeFor(rightCount, askedCount);
}
bool TestRun::Passed() const {
    return PassedFor(wrongCount, settings_.nErrors);
}

QString PaddedCount(qint32 count) {
    return (count < 10 ? u"   "_s : u"  "_s) + QString::number(count);
}

double GradeValueFor(qint32 right, qint32 asked) {
    return 5.0 * static_cast<double>(right) / static_cast<double>(asked);
}

int GradeFor(qint32 right, qint32 asked) {
    const double value = GradeValueFor(right, asked);
    for (int grade = 1; grade < 5; ++grade) {
        if (value < grade + 0.5) {
            return grade;
        }
    }
    return 5;
}

} // namespace knowledgetest
