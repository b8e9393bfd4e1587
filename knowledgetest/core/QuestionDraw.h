#pragma once

// QuestionDraw: the numbers of a test's questions, drawn at random without repeats. Only the
// recorder draws (RecorderSession): a window never picks the questions it is asked.

#include "knowledgetest/core/TestSettings.h"

#include <QtGlobal>
#include <array>
#include <cstdint>
#include <random>

namespace knowledgetest {

// Question numbers drawn at random without repeats, in the order drawn.
class QuestionDraw {
public:
    explicit QuestionDraw(std::uint32_t seed) : generator_(seed) {}

    // Milliseconds since midnight UTC: the seed of a recorder in the window's own process.
    static std::uint32_t SeedFromClock();

    // A uniform number from 1 to limit - 1 that is not yet drawn, recorded as the next drawn.
    // Needs limit >= 2, fewer than limit - 1 numbers drawn and fewer than kMaxQuestionsPerTest.
    qint32 Next(qint32 limit);
    bool IsDrawn(qint32 number) const;
    qint32 count() const { return count_; }
    qint32 at(qint32 position) const { return drawn_[position]; } // positions 1..count()

private:
    std::mt19937 generator_;
    qint32 count_ = 0;
    std::array<qint32, kMaxQuestionsPerTest + 1> drawn_{};
};

} // namespace knowledgetest
