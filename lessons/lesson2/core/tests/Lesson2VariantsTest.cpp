#include "lessons/lesson2/core/Lesson2Variants.h"

#include "lessons/lesson2/core/Lesson2Screens.h"

#include <cmath>
#include <functional>
#include <gtest/gtest.h>
#include <ostream>
#include <set>

namespace {

// The columns are the screens' givens: problem by problem in the screen's order, every slot
// once, each range a whole number of steps.
TEST(Lesson2Variants, ColumnsAreTheGivensOfTheScreens) {
    const auto columns = lesson2::VariantColumns();
    std::size_t next = 0;
    std::set<std::size_t> slots;
    for (int problem = 1; problem <= lesson2::kProblemCount; ++problem) {
        for (const lesson2::GivenField& given : lesson2::FindProblemScreen(problem)->givens) {
            ASSERT_LT(next, columns.size());
            const lessons::VariantColumn& column = columns[next++];
            EXPECT_EQ(column.problem, problem);
            EXPECT_EQ(column.slot, given.slot) << lessons::ColumnHeading(column);
            slots.insert(column.slot);
            EXPECT_LT(column.low, column.high);
            const double steps = (column.high - column.low) / column.step;
            EXPECT_NEAR(steps, std::round(steps), 1e-6) << lessons::ColumnHeading(column);
        }
    }
    EXPECT_EQ(next, columns.size());
    EXPECT_EQ(slots.size(), lesson2::VariantTable::kSlots);
}

struct FairCase {
    const char* name;
    std::function<void(lesson2::VariantRecord&)> change;
    bool fair;
};
// A row prints as its name, so that its CTest name stays the same from run to run.
void PrintTo(const FairCase& c, std::ostream* out) {
    *out << c.name;
}

class Lesson2FairVariant : public testing::TestWithParam<FairCase> {};

// A fair variant's problem 3 reaches both formulas of each fibre; a length equal to the coupling
// length belongs to the root formula.
TEST_P(Lesson2FairVariant, BothFormulasOfEachFibre) {
    using namespace lesson2;
    VariantRecord r{};
    r[p3StepCoupling] = 6.0;
    r[p3GradedCoupling] = 12.0;
    r[p3StepLength1] = 2.0;
    r[p3StepLength2] = 4.0;
    r[p3StepLength3] = 9.0;
    r[p3GradedLength1] = 3.0;
    r[p3GradedLength2] = 8.0;
    r[p3GradedLength3] = 20.0;
    GetParam().change(r);
    EXPECT_EQ(IsFairVariant(r), GetParam().fair);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, Lesson2FairVariant,
    testing::Values(
        FairCase{"BelowAndBeyond", [](lesson2::VariantRecord&) {}, true},
        FairCase{"ThirdAtTheCouplingLength",
                 [](lesson2::VariantRecord& r) { r[lesson2::p3StepLength3] = 6.0; }, true},
        FairCase{"FirstAtTheCouplingLength",
                 [](lesson2::VariantRecord& r) {
                     r[lesson2::p3GradedLength1] = 12.0;
                     r[lesson2::p3GradedLength2] = 15.0;
                 },
                 false},
        FairCase{"AllStepLengthsBelow",
                 [](lesson2::VariantRecord& r) { r[lesson2::p3StepLength3] = 5.5; }, false},
        FairCase{"LengthsNotGrowing",
                 [](lesson2::VariantRecord& r) { r[lesson2::p3GradedLength2] = 25.0; }, false}),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace
