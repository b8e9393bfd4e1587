#pragma once

// Lesson 2's main window: the lesson engine's main window with lesson 2's problem controls (three
// given-value boxes, six line-length boxes and six answer boxes with their pictures), its three
// problem screens, its check, and its results and solution windows.

#include "lessons/engine/windows/LessonMainWindow.h"
#include "lessons/lesson2/app/ResultsAndSolutions.h"
#include "lessons/lesson2/core/Lesson2Check.h"

namespace lesson2 {

class TForm1 final : public lessons::LessonMainWindow {
    Q_OBJECT
public:
    explicit TForm1(QWidget* parent = nullptr);

    // The secondary windows, with their controls (made at the first call if not yet shown), as
    // form() hands them out.
    TForm2* results() const;
    lessons::SolutionWindow* solution(int number) const; // 4..6

protected:
    void showitems(int problem) override;
    void showdata(int variant, int problem) override;
    void check(const lessons::LessonRun& run, const lessons::LabelSink& sink) override;

private:
    void buildProblemArea(); // the layout of the problem controls (TForm1Layout.cpp)

    VariantTable table_;
};

} // namespace lesson2
