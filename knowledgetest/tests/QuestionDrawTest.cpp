// The draw of a test's questions: every number once, from the whole range, uniformly, and the
// same order from the same seed.

#include "knowledgetest/core/QuestionDraw.h"

#include <array>
#include <gtest/gtest.h>
#include <set>

using namespace knowledgetest;

namespace {

TEST(QuestionDraw, TenOfElevenDrawEveryNumberOneToTenOnce) {
    for (std::uint32_t seed : {0u, 1u, 4242u, 86399999u}) {
        QuestionDraw draw(seed);
        std::set<qint32> seen;
        for (int i = 1; i <= 10; ++i) {
            const qint32 n = draw.Next(11);
            EXPECT_GE(n, 1);
            EXPECT_LE(n, 10);
            EXPECT_TRUE(seen.insert(n).second) << "repeated " << n;
            EXPECT_EQ(draw.count(), i);
            EXPECT_EQ(draw.at(i), n);
            EXPECT_TRUE(draw.IsDrawn(n));
        }
        EXPECT_EQ(seen.size(), 10u);
        EXPECT_FALSE(draw.IsDrawn(11));
    }
}

TEST(QuestionDraw, LimitTwoAlwaysDrawsOne) {
    QuestionDraw draw(7);
    EXPECT_EQ(draw.Next(2), 1);
}

TEST(QuestionDraw, IsUniformOverTheRange) {
    // 30 000 first draws from 1..29: every number appears, none far from its share.
    std::array<int, 30> counts{};
    for (std::uint32_t seed = 0; seed < 30000; ++seed) {
        ++counts[QuestionDraw(seed).Next(30)];
    }
    EXPECT_EQ(counts[0], 0);
    for (int n = 1; n <= 29; ++n) {
        EXPECT_GT(counts[n], 700) << n;
        EXPECT_LT(counts[n], 1400) << n;
    }
}

TEST(QuestionDraw, SameSeedSameOrder) {
    QuestionDraw a(123), b(123);
    for (int i = 0; i < 10; ++i) {
        EXPECT_EQ(a.Next(30), b.Next(30));
    }
}

TEST(QuestionDraw, SeedFromClockIsMillisecondsOfTheDay) {
    EXPECT_LT(QuestionDraw::SeedFromClock(), 86400000u);
}

} // namespace
