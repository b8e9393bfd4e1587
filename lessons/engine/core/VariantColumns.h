#pragma once

// A lesson's givens as a teacher edits them: one column per slot of a variant record, in the order
// of the problems, with the name the student sees, what it stands for, its unit and the range of
// values that are plausible for it. Each lesson core holds one such table; the administrator's
// tool reads and writes variant files, draws new variants and checks files through it.

#include <cmath>
#include <cstddef>
#include <span>
#include <string>
#include <string_view>

namespace lessons {

struct VariantColumn {
    int problem;
    std::size_t slot;
    std::string_view symbol; // as on the problem's screen: "Δ", "n₂", "tg δ"
    std::string_view unit;   // the unit of the stored value: "км", "10⁻¹¹"; empty for none
    std::string_view meaning; // "относительная разность показателей преломления"
    // The plausible range, both ends included; new variants take low + k * step.
    double low;
    double high;
    double step;
};

// "1. tg δ, 10⁻¹¹ — тангенс угла диэлектрических потерь": the problem, the name the student sees,
// the unit and the meaning, unique within a lesson.
inline std::string ColumnHeading(const VariantColumn& column) {
    std::string heading = std::to_string(column.problem) + ". " + std::string(column.symbol);
    if (!column.unit.empty()) {
        heading += ", " + std::string(column.unit);
    }
    return heading + " — " + std::string(column.meaning);
}

// A value within the range; the ends are given as decimals, so a value equal to an end as typed
// may differ from it in the last bit.
inline bool InPlausibleRange(const VariantColumn& column, double value) {
    const double slack = 1e-9 * (std::fabs(column.low) + std::fabs(column.high));
    return value >= column.low - slack && value <= column.high + slack;
}

} // namespace lessons
