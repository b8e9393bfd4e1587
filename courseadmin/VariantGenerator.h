#pragma once

// courseadmin variants generate: ten new variants of a lesson drawn within its plausible ranges.

#include "courseadmin/VariantLessons.h"

#include <cstdint>

namespace courseadmin::variants {

// Ten variants, each value low + k * step of its column, each variant fair by the lesson's rule
// and passing CheckVariant, and each problem's correct answers different in every variant (but
// for the problems whose answer is the same in all). The same seed gives the same variants on
// every machine: the draw uses its own generator and decimal arithmetic, not the library's
// distributions. Throws std::runtime_error when the rules cannot be met.
Records GenerateVariants(const VariantLesson& lesson, std::uint64_t seed);

} // namespace courseadmin::variants
