#pragma once

// Tests that render or read numbers depend on the locale they were started in (LC_ALL of their
// environment). A locale that is not installed makes the C library fall back to "C" without a
// word, while QLocale still reads the name from the environment: such a run would test nothing
// of what a Russian classroom sees. These checks make that fallback fail loudly.

#include <string>

namespace common::testing {

// Applies the environment's locale (setlocale(LC_ALL, "")) and checks that it took effect: the
// C library reports the locale named by LC_ALL, and both the C library and QLocale::system()
// use the decimal separator that locale has (a comma for ru_*, a point for en_* and C*).
// Returns an empty string when all holds, otherwise a message that says what fell back and how
// to generate the locale.
std::string LocaleProblem();

// The decimal separator the test locale promises: ',' for a Russian locale, '.' otherwise.
char ExpectedSeparator();

} // namespace common::testing
