#pragma once

// A solution window: the worked solution of one problem as a picture (Image1, drawn from the
// top-left corner at its natural size) with labels over the picture's blanks, where the check
// writes the variant's numbers. The lesson gives the window's caption, size, picture file, label
// font size and the place of every label (the places come with the pictures).

#include "lessons/engine/windows/SecondaryWindow.h"

#include <QLabel>
#include <QRect>
#include <QString>
#include <vector>

namespace lessons {

struct LabelPlace {
    QString name; // "Label1"
    QRect rect;   // in picture pixels; the picture sits at the window's top-left corner
};

struct SolutionLayout {
    QString formName; // "Form4"
    QString caption;
    QSize size;
    QString picture; // relative to the working directory, "images/решение№1.bmp"
    int labelPixelSize = 16;
    std::vector<LabelPlace> labels;
};

class SolutionWindow : public SecondaryWindow {
    Q_OBJECT
public:
    SolutionWindow(QWidget* mainWindow, const SolutionLayout& layout);

    // "Посмотреть решение": shows the window, then loads its picture again. A picture that cannot
    // be opened throws common::AppError after the window is shown with its previous picture.
    void openSolution();

    QLabel* picture() const { return image_; }

private:
    QString pictureFile_;
    QLabel* image_;
};

} // namespace lessons
