#pragma once

// A solution window: the worked solution of one problem as a picture (Image1, drawn from the
// top-left corner at its natural size, or scaled down to a window narrower than it) with labels
// over the picture's blanks, where the check writes the variant's numbers. The lesson gives the
// window's caption, size, picture file, label font size and the place of every label (the places
// come with the pictures). The controls and their places are SolutionWindowLayout's.

#include "lessons/engine/core/PictureTable.h"
#include "lessons/engine/windows/SecondaryWindow.h"
#include "lessons/engine/windows/SolutionWindowLayout.h"

#include <QLabel>
#include <QRect>
#include <QString>
#include <vector>

namespace lessons {

// The layout of solution window Form<form> from the lesson's description of it: the picture
// images/<file>, the labels on the picture's blanks, the reading order of the picture.
SolutionLayout MakeSolutionLayout(int form, const pictures::SolutionWindowSpec& window);

class SolutionWindow : public SecondaryWindow, private SolutionWindowLayout {
    Q_OBJECT
public:
    SolutionWindow(QWidget* mainWindow, const SolutionLayout& layout);

    // "Посмотреть решение": shows the window, then loads its picture again. A picture that cannot
    // be opened throws common::AppError after the window is shown with its previous picture.
    void openSolution();

    QLabel* picture() const {
        ensureControls();
        return image_;
    }

    // The text alternative of the picture: the worked solution, line by line, with the labels'
    // current texts in their blanks. It is the accessible description of the window and of its
    // picture; the lesson's check calls it once it has written the labels, and the window's
    // first show when nothing has yet.
    void updateDescription();
    QString description() const;

protected:
    void buildControls() override;
    void showEvent(QShowEvent* event) override;

private:
    SolutionLayout layout_;
    bool described_ = false;
};

} // namespace lessons
