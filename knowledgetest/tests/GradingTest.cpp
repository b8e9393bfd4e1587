// The grade and the pass of a test from its counts, and the counters they come from.

#include "knowledgetest/core/Grading.h"

#include <gtest/gtest.h>
#include <ostream>

using namespace knowledgetest;

namespace {

struct GradeCase {
    qint32 right, asked, nErrors;
    double value;
    int grade;
    bool passed;
};
// A row prints as its name, so that its CTest name stays the same from run to run.
void PrintTo(const GradeCase& c, std::ostream* out) {
    *out << c.right << "Of" << c.asked << "With" << c.nErrors << "Errors";
}
class Grading : public ::testing::TestWithParam<GradeCase> {};
TEST_P(Grading, GradeAndPass) {
    const GradeCase& c = GetParam();
    EXPECT_DOUBLE_EQ(GradeValueFor(c.right, c.asked), c.value);
    EXPECT_EQ(GradeFor(c.right, c.asked), c.grade);
    EXPECT_EQ(PassedFor(c.asked - c.right, c.nErrors), c.passed);
}
INSTANTIATE_TEST_SUITE_P(
    Table, Grading,
    ::testing::Values(GradeCase{0, 10, 4, 0.0, 1, false}, GradeCase{2, 10, 4, 1.0, 1, false},
                      GradeCase{3, 10, 4, 1.5, 2, false}, GradeCase{4, 10, 4, 2.0, 2, false},
                      GradeCase{5, 10, 4, 2.5, 3, false}, // grade 3 yet 5 wrong: failed
                      GradeCase{6, 10, 4, 3.0, 3, true},  // 4 wrong: passed
                      GradeCase{7, 10, 4, 3.5, 4, true}, GradeCase{8, 10, 4, 4.0, 4, true},
                      GradeCase{9, 10, 4, 4.5, 5, true}, GradeCase{10, 10, 4, 5.0, 5, true},
                      GradeCase{2, 3, 4, 10.0 / 3.0, 3, true}, GradeCase{0, 1, 4, 0.0, 1, true},
                      GradeCase{9, 10, 0, 4.5, 5, false}, // nErrors 0: one wrong answer fails
                      GradeCase{10, 10, 0, 5.0, 5, true}, GradeCase{1, 2, 4, 2.5, 3, true}),
    [](const auto& info) { return ::testing::PrintToString(info.param); });

} // namespace
