// Writes lesson 1's demo dano.dat: `lesson1_dano_generator <file>`.
// The ten variants below are typical of silica fibres and cables. Before writing, every variant
// is put through the lesson's own check: a variant whose formulas fault, whose answer is zero,
// whose answers equal another variant's at three significant digits, or whose givens leave the
// plausible ranges of the lesson's variant columns stops the build.

#include "common/core/AppError.h"
#include "course/DemoVariantFile.h"
#include "lessons/lesson1/core/Lesson1Check.h"
#include "lessons/lesson1/core/Lesson1Variants.h"

#include <array>
#include <cstdio>
#include <map>
#include <string>

namespace {

struct Variant {
    // Problem 1: cladding index, relative index difference, loss tangent (units of 1e-11).
    double p1N2, p1Delta, p1TgDelta;
    // Problem 2: three wavelengths, um.
    double p2Lambda1, p2Lambda2, p2Lambda3;
    // Problem 3: relative index difference, N, Y (mm), E0 (units of 1e8 N/m2), Ec (1e10 N/m2).
    double p3Delta, p3Nn, p3Yn, p3E0, p3Ec;
    // Problem 4: radial offset, um.
    double p4Offset;
    // Problem 5: relative index difference, core index, angular offset (degrees).
    double p5Delta, p5N1, p5Angle;
    // Problem 6: axial offset (um), cladding index, relative index difference.
    double p6Offset, p6N2, p6Delta;
};

// clang-format off
constexpr std::array<Variant, 10> kVariants = {{
    // P1: n2    delta  tg    P2: l1  l2    l3    P3: delta  N   Y       E0   Ec   P4   P5: delta n1     angle P6: s  n2     delta
    {1.460, 0.010, 2.0,  0.80, 1.30, 1.55,  0.010, 10, 0.0030, 5.0, 7.0,  1.0,  0.010, 1.470, 1.0,  2.0, 1.460, 0.010},
    {1.455, 0.008, 1.5,  0.82, 1.28, 1.53,  0.008, 12, 0.0020, 4.0, 6.5,  1.5,  0.008, 1.465, 1.5,  3.0, 1.455, 0.008},
    {1.465, 0.012, 3.0,  0.84, 1.31, 1.57,  0.013,  8, 0.0040, 6.0, 7.5,  0.5,  0.013, 1.475, 0.8,  4.0, 1.465, 0.013},
    {1.470, 0.005, 2.5,  0.86, 1.33, 1.59,  0.012, 15, 0.0050, 3.0, 7.3,  2.0,  0.012, 1.480, 2.0,  5.0, 1.470, 0.012},
    {1.475, 0.006, 4.0,  0.88, 1.26, 1.51,  0.010, 20, 0.0025, 7.0, 6.6,  2.5,  0.010, 1.460, 0.6,  6.0, 1.475, 0.010},
    {1.450, 0.009, 1.2,  0.81, 1.35, 1.60,  0.009,  6, 0.0035, 5.5, 7.2,  0.8,  0.009, 1.468, 1.2,  2.5, 1.450, 0.009},
    {1.458, 0.007, 3.5,  0.83, 1.27, 1.48,  0.007, 25, 0.0015, 2.5, 6.8,  1.2,  0.007, 1.472, 1.8,  3.5, 1.458, 0.007},
    {1.468, 0.011, 4.5,  0.85, 1.29, 1.50,  0.011,  9, 0.0045, 8.0, 7.4,  1.8,  0.011, 1.478, 2.5,  4.5, 1.468, 0.011},
    {1.478, 0.004, 5.0,  0.87, 1.32, 1.62,  0.009, 18, 0.0010, 4.5, 6.7,  2.8,  0.009, 1.462, 0.5,  8.0, 1.478, 0.009},
    {1.462, 0.003, 1.8,  0.89, 1.34, 1.46,  0.011, 30, 0.0030, 6.5, 7.0,  3.0,  0.011, 1.485, 0.4, 10.0, 1.462, 0.011},
}};
// clang-format on

lesson1::VariantTable MakeTable() {
    using namespace lesson1;
    VariantTable table;
    for (int v = 1; v <= 10; ++v) {
        const Variant& x = kVariants[static_cast<std::size_t>(v - 1)];
        const std::pair<std::size_t, double> given[] = {
            {P1_N2, x.p1N2},           {P1_Delta, x.p1Delta},     {P1_TgDelta, x.p1TgDelta},
            {P2_Lambda1, x.p2Lambda1}, {P2_Lambda2, x.p2Lambda2}, {P2_Lambda3, x.p2Lambda3},
            {P3_Delta, x.p3Delta},     {P3_Nn, x.p3Nn},           {P3_Yn, x.p3Yn},
            {P3_E0, x.p3E0},           {P3_Ec, x.p3Ec},           {P4_Offset, x.p4Offset},
            {P5_Delta, x.p5Delta},     {P5_N1, x.p5N1},           {P5_Angle, x.p5Angle},
            {P6_Offset, x.p6Offset},   {P6_N2, x.p6N2},           {P6_Delta, x.p6Delta}};
        for (const auto& [slot, value] : given) {
            table.setValue(v, slot, value);
        }
    }
    return table;
}

// The correct-answer texts of every problem of every variant; an empty string list on a fault.
bool Verify(const lesson1::VariantTable& table) {
    bool good = true;
    for (int v = 1; v <= 10; ++v) {
        for (const lessons::VariantColumn& column : lesson1::VariantColumns()) {
            if (!lessons::InPlausibleRange(column, table.value(v, column.slot))) {
                std::fprintf(stderr, "variant %d: %s outside %g..%g\n", v,
                             lessons::ColumnHeading(column).c_str(), column.low, column.high);
                good = false;
            }
        }
        if (!lesson1::IsFairVariant(table.record(v))) {
            std::fprintf(stderr, "variant %d: problem 2's wavelengths are not in window order\n",
                         v);
            good = false;
        }
    }
    for (int problem = 1; problem <= lesson1::kProblemCount; ++problem) {
        std::map<std::string, int> seen;
        for (int v = 1; v <= 10; ++v) {
            const std::array<double, lesson1::kAnswerPlaces> answers{1.0, 1.0, 1.0};
            std::string correct;
            try {
                lesson1::CheckProblem(
                    problem, table.record(v), answers, '.', [&](const lessons::LabelText& label) {
                        if (label.role == lessons::LabelRole::CorrectAnswer) {
                            correct += label.text + " ";
                            if (label.text == "0") {
                                throw common::AppError(common::AppError::Kind::User,
                                                       "a zero answer");
                            }
                        }
                    });
            } catch (const common::AppError& error) {
                std::fprintf(stderr, "variant %d, problem %d: %s\n", v, problem, error.what());
                good = false;
                continue;
            }
            if (const auto [it, fresh] = seen.emplace(correct, v); !fresh) {
                std::fprintf(stderr, "variant %d, problem %d: same answer %s as variant %d\n", v,
                             problem, correct.c_str(), it->second);
                good = false;
            }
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
    const lesson1::VariantTable table = MakeTable();
    if (!Verify(table)) {
        return 1;
    }
    return course::WriteDemoVariantFile(table, argv[1]);
}
