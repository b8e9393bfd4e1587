#pragma once

// Lesson 1's main window: the lesson engine's main window with lesson 1's problem controls, its
// six problem screens, its check, its results and solution windows and, in the author edition,
// "Варианты" with the variant editor.

#include "lessons/engine/windows/LessonMainWindow.h"
#include "lessons/lesson1/app/ResultsAndSolutions.h"
#include "lessons/lesson1/app/TForm10.h"
#include "lessons/lesson1/core/Lesson1Screens.h"

namespace lesson1 {

class TForm1 final : public lessons::LessonMainWindow {
    Q_OBJECT
public:
    explicit TForm1(LessonEdition edition, QWidget* parent = nullptr);

    LessonEdition edition() const { return edition_; }
    // The secondary windows, with their controls (made at the first call if not yet shown), as
    // form() hands them out.
    TForm2* results() const;
    lessons::SolutionWindow* solution(int number) const; // 4..9
    TForm10* editor() const;                             // nullptr in the student edition

    void Button6Click(); // "Варианты"

protected:
    void showitems(int problem) override;
    void showdata(int variant, int problem) override;
    void check(const lessons::LessonRun& run, const lessons::LabelSink& sink) override;

private:
    // The layout of the problem controls, and the subscript's place behind its letter
    // (TForm1Layout.cpp).
    void buildProblemArea();
    void placeSubscript();
    void applySpokenNames(const ProblemScreen& screen);

    LessonEdition edition_;
    VariantTable table_;
    TForm10* editor_ = nullptr;
};

} // namespace lesson1
