/*
 * Draws by rejection: Next repeats a random draw until IsDrawn finds the number new, then records
 * it.
 */
#include "knowledgetest/core/QuestionDraw.h"

#include <QDateTime>

namespace knowledgetest {

std::uint32_t QuestionDraw::SeedFromClock() {
    return static_cast<std::uint32_t>(
        QDateTime::currentDateTimeUtc().time().msecsSinceStartOfDay());
}

qint32 QuestionDraw::Next(qint32 limit) {
    // With limit 10 this gives 0 to 8, so number runs from 1 to 9.
    std::uniform_int_distribution<qint32> draw(0, limit - 2);
    qint32 number = 0;
    do {
        number = draw(generator_) + 1;
    } while (IsDrawn(number));
    // Raised before the store because positions start at 1; drawn_[0] stays unused.
    ++count_;
    drawn_[count_] = number;
    return number;
}

bool QuestionDraw::IsDrawn(qint32 number) const {
    for (qint32 i = 1; i <= count_; ++i) {
        if (drawn_[i] == number) {
            return true;
        }
    }
    return false;
}

} // namespace knowledgetest
