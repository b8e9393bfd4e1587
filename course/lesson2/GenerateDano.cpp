// Writes lesson 2's demo dano.dat: `lesson2_dano_generator <file>`.
// The ten variants below are typical of multimode fibre lines. Before writing, every variant is
// put through the lesson's own check with the answers a right student would give: a variant whose
// formulas fault, whose answer is zero or cannot be typed into a five-character answer box within
// the one-percent tolerance stops the build, and so does a variant whose givens leave the
// plausible ranges of the lesson's variant columns or whose line lengths of problem 3 do not
// reach both branches (below and from the coupling length on) of both fibres.

#include "common/core/AppError.h"
#include "course/DemoVariantFile.h"
#include "lessons/engine/core/NumberFormat.h"
#include "lessons/lesson2/core/Lesson2Check.h"
#include "lessons/lesson2/core/Lesson2Variants.h"

#include <array>
#include <cstdio>
#include <string>

namespace {

struct Variant {
    // Problem 1: line length (km), cladding index n2, core index minus cladding index.
    double p1Length, p1CladdingIndex, p1IndexDifference;
    // Problem 2: line length (km).
    double p2Length;
    // Problem 3: fibre parameter delta, coupling lengths of the step-index and graded-index
    // fibres (km), three line lengths of each (km).
    double p3Delta, p3StepCoupling, p3GradedCoupling;
    std::array<double, 3> p3StepLengths, p3GradedLengths;
};

// clang-format off
constexpr std::array<Variant, 10> kVariants = {{
    //  P1: L  n2     n1-n2  P2: L  P3: delta Ls   Lg    step-index L     graded-index L
    {10, 1.470, 0.010,  50, 0.010, 5.0, 12.0, { 2.0,  5.0, 10.0}, { 3.0, 12.0, 20.0}},
    {20, 1.460, 0.015,  80, 0.012, 6.0, 10.0, { 1.0,  4.0,  8.0}, { 2.0,  8.0, 15.0}},
    {15, 1.475, 0.008,  35, 0.008, 7.0, 15.0, { 3.0,  7.0, 12.0}, { 5.0, 10.0, 25.0}},
    {25, 1.465, 0.012, 100, 0.015, 5.5, 11.0, { 1.5,  6.0,  9.0}, { 4.0, 11.0, 18.0}},
    {30, 1.450, 0.020,  60, 0.009, 6.5, 14.0, { 2.0,  5.0, 15.0}, { 6.0, 14.0, 30.0}},
    {12, 1.480, 0.006,  45, 0.011, 5.0, 13.0, { 0.5,  3.0,  6.0}, { 1.5,  7.0, 13.0}},
    {40, 1.455, 0.018, 120, 0.013, 7.0, 12.5, { 2.5,  6.0, 14.0}, { 3.0,  9.0, 16.0}},
    { 8, 1.468, 0.010,  25, 0.007, 6.0, 10.5, { 1.0,  6.0,  7.0}, { 2.5,  5.0, 11.0}},
    {35, 1.472, 0.014,  90, 0.016, 5.5, 15.0, { 2.0,  4.0, 16.0}, { 5.0, 20.0, 36.0}},
    {18, 1.462, 0.009,  70, 0.010, 6.5, 11.5, { 0.8,  3.0, 10.0}, { 1.0,  4.0, 12.0}},
}};
// clang-format on

lesson2::VariantTable MakeTable() {
    using namespace lesson2;
    VariantTable table;
    for (int v = 1; v <= 10; ++v) {
        const Variant& x = kVariants[static_cast<std::size_t>(v - 1)];
        table.records[static_cast<std::size_t>(v - 1)] = {
            x.p1Length,          x.p1CladdingIndex,  x.p1IndexDifference,  x.p2Length,
            x.p3Delta,           x.p3StepCoupling,   x.p3GradedCoupling,   x.p3StepLengths[0],
            x.p3StepLengths[1],  x.p3StepLengths[2], x.p3GradedLengths[0], x.p3GradedLengths[1],
            x.p3GradedLengths[2]};
    }
    return table;
}

// An answer box takes five characters; three significant digits are within the tolerance.
bool Typable(double value) {
    return value >= 0.1 && value < 99999.5;
}

bool Verify(const lesson2::VariantTable& table) {
    bool good = true;
    for (int v = 1; v <= 10; ++v) {
        for (int problem = 1; problem <= lesson2::kProblemCount; ++problem) {
            try {
                lesson2::KeyProblem(problem, table.record(v), '.',
                                    [&](const lessons::LabelText& label) {
                                        if (label.role != lessons::LabelRole::CorrectAnswer) {
                                            return;
                                        }
                                        const double value = lessons::ParseNumber(label.text, '.');
                                        if (!Typable(value)) {
                                            std::fprintf(stderr,
                                                         "variant %d, problem %d: answer %s "
                                                         "does not fit an answer box\n",
                                                         v, problem, label.text.c_str());
                                            good = false;
                                        }
                                    });
            } catch (const common::AppError& error) {
                std::fprintf(stderr, "variant %d, problem %d: %s\n", v, problem, error.what());
                good = false;
            }
        }
    }
    for (int v = 1; v <= 10; ++v) {
        for (const lessons::VariantColumn& column : lesson2::VariantColumns()) {
            if (!lessons::InPlausibleRange(column, table.value(v, column.slot))) {
                std::fprintf(stderr, "variant %d: %s outside %g..%g\n", v,
                             lessons::ColumnHeading(column).c_str(), column.low, column.high);
                good = false;
            }
        }
        if (!lesson2::IsFairVariant(table.record(v))) {
            std::fprintf(stderr, "variant %d, problem 3: the line lengths miss a branch\n", v);
            good = false;
        }
    }
    return good;
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s FILE\n", argv[0]);
        return 2;
    }
    const lesson2::VariantTable table = MakeTable();
    if (!Verify(table)) {
        return 1;
    }
    return course::WriteDemoVariantFile(table, argv[1]);
}
