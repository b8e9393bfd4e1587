#pragma once

// Lesson 1's results window (six rows, row 2 with three values) and its six solution windows.

#include "lessons/engine/windows/ResultsWindow.h"
#include "lessons/engine/windows/SolutionWindow.h"

namespace lesson1 {

class TForm2 final : public lessons::ResultsWindow {
    Q_OBJECT
public:
    explicit TForm2(QWidget* mainWindow);
};

// The layout of solution window 4..9 (problem 1..6), the label places taken from the picture
// table that also draws the solution pictures (see SolutionWindowOf in the lesson's core).
lessons::SolutionLayout SolutionLayoutOf(int form);

#define LESSON1_SOLUTION_FORM(N)                                                                   \
    class TForm##N final : public lessons::SolutionWindow {                                        \
    public:                                                                                        \
        explicit TForm##N(QWidget* mainWindow)                                                     \
            : lessons::SolutionWindow(mainWindow, SolutionLayoutOf(N)) {}                          \
    };
LESSON1_SOLUTION_FORM(4)
LESSON1_SOLUTION_FORM(5)
LESSON1_SOLUTION_FORM(6)
LESSON1_SOLUTION_FORM(7)
LESSON1_SOLUTION_FORM(8)
LESSON1_SOLUTION_FORM(9)
#undef LESSON1_SOLUTION_FORM

} // namespace lesson1
