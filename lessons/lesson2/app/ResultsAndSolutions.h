#pragma once

// Lesson 2's results window (three rows, row 3 two lines of three values with one verdict) and
// its three solution windows.

#include "lessons/engine/windows/ResultsWindow.h"
#include "lessons/engine/windows/SolutionWindow.h"

namespace lesson2 {

class TForm2 final : public lessons::ResultsWindow {
    Q_OBJECT
public:
    explicit TForm2(QWidget* mainWindow);
};

// The layout of solution window 4..6 (problem 1..3), the label places taken from the picture
// table that also draws the solution pictures (see SolutionWindowOf in the lesson's core).
lessons::SolutionLayout SolutionLayoutOf(int form);

#define LESSON2_SOLUTION_FORM(N)                                                                   \
    class TForm##N final : public lessons::SolutionWindow {                                        \
    public:                                                                                        \
        explicit TForm##N(QWidget* mainWindow)                                                     \
            : lessons::SolutionWindow(mainWindow, SolutionLayoutOf(N)) {}                          \
    };
LESSON2_SOLUTION_FORM(4)
LESSON2_SOLUTION_FORM(5)
LESSON2_SOLUTION_FORM(6)
#undef LESSON2_SOLUTION_FORM

} // namespace lesson2
