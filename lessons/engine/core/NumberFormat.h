#pragma once

// The lessons' number texts. Every number a lesson shows goes through FormatGeneral or
// FormatExponent and every number a student or author types through ParseNumber. The decimal
// separator is a parameter: the windows pass the one of the user's locale.

#include <string>
#include <string_view>

namespace lessons {

// Rounds |value| to p significant digits (p clamped to 2..18, halves away from zero) and writes
// fixed notation when the decimal exponent e (value = 0.d1d2... x 10^e) is within -3..p,
// otherwise d1[sep d2...]E[-]n. Zero gives "0"; NaN and infinities give "NAN", "INF", "-INF".
std::string FormatGeneral(long double value, int precision, char separator);

// d1 sep d2..dp E(+|-)exponent, the exponent zero-padded to at least exponentDigits digits.
std::string FormatExponent(long double value, int precision, int exponentDigits, char separator);

// Blanks at both ends, an optional sign, digits with at most one separator, an optional exponent
// (E or e, optional sign, digits), nothing else. Throws common::AppError with the text
// "'<text as typed>' is not a valid floating point value" on anything else.
double ParseNumber(std::string_view text, char separator);

} // namespace lessons
