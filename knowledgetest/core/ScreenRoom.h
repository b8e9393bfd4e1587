#pragma once

// How much text the test window shows whole in its smallest layout: a 1024x768 screen at 150 %,
// where the question text has 64 pixels of height (about three lines in its smallest type,
// 9 pt) and the five options share 260 pixels in 8 pt type, 333 pixels wide beside a page and
// 634 without one (about three lines each). A question or option longer than this, counted in
// characters, may be cut off or pushed out of the window there, so `courseadmin check` warns of
// it. The scale tests of the window (systemtests/ScaleDesktopTest.cpp) show texts of exactly
// these lengths whole at 100 %, 125 % and 150 %.

#include <QtGlobal>

namespace knowledgetest {

constexpr qsizetype kLongestQuestionText = 300;
constexpr qsizetype kLongestOptionBesidePage = 150;
constexpr qsizetype kLongestOption = 300;

} // namespace knowledgetest
