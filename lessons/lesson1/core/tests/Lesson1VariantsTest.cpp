#include "lessons/lesson1/core/Lesson1Variants.h"

#include "lessons/lesson1/core/Lesson1Screens.h"

#include <cmath>
#include <gtest/gtest.h>
#include <set>
#include <string>

namespace {

// The columns are the screens' givens: problem by problem in the screen's order, every slot
// once, each headed by the symbol the screen's reader names it by, each range a whole number of
// steps.
TEST(Lesson1Variants, ColumnsAreTheGivensOfTheScreens) {
    const auto columns = lesson1::VariantColumns();
    std::size_t next = 0;
    std::set<std::size_t> slots;
    for (int problem = 1; problem <= lesson1::kProblemCount; ++problem) {
        const lesson1::ProblemScreen& screen = *lesson1::FindProblemScreen(problem);
        for (const lesson1::Given& given : screen.givens) {
            ASSERT_LT(next, columns.size());
            const lessons::VariantColumn& column = columns[next++];
            EXPECT_EQ(column.problem, problem);
            EXPECT_EQ(column.slot, given.slot) << lessons::ColumnHeading(column);
            slots.insert(column.slot);
            std::string spoken;
            for (const lesson1::SpokenName& name : screen.names) {
                if (name.control == given.field) {
                    spoken = std::string(name.name);
                }
            }
            EXPECT_TRUE(spoken.starts_with(std::string(column.symbol) + ","))
                << spoken << " / " << column.symbol;
            EXPECT_LT(column.low, column.high);
            const double steps = (column.high - column.low) / column.step;
            EXPECT_NEAR(steps, std::round(steps), 1e-6) << lessons::ColumnHeading(column);
        }
    }
    EXPECT_EQ(next, columns.size());
    EXPECT_EQ(slots.size(), lesson1::VariantTable::kSlots);
}

} // namespace
