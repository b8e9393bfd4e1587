#pragma once

// SolutionWindowLayout: a solution window's controls as they are laid out, apart from what the
// window does with them (SolutionWindow.cpp): the picture on a sheet that scrolls, and the labels
// on the picture's blanks, both scaled down to a window narrower than the picture.
// SolutionWindow inherits it privately.

#include <QLabel>
#include <QRect>
#include <QSize>
#include <QString>
#include <vector>

class QWidget;

namespace lessons {

struct LabelPlace {
    QString name; // "Label1"
    QRect rect;   // in picture pixels; the picture sits at the window's top-left corner
};

// One piece of the worked solution in reading order: a text of the picture (with its sub- and
// superscript markup "_{...}", "^{...}") or the label standing in a blank of it.
struct ReadingPiece {
    QString text;         // a text of the picture; empty for a label
    QString label;        // the label's object name; empty for a text
    bool newLine = false; // the piece begins a line of its own
};

struct SolutionLayout {
    QString formName; // "Form4"
    QString caption;
    QSize size;
    QString picture; // relative to the working directory, "images/решение№1.bmp"
    int labelPixelSize = 16;
    std::vector<LabelPlace> labels;
    std::vector<ReadingPiece> reading; // the picture read aloud, with the labels in place
};

// The picture of a worked solution. A screen reader gets it as a picture named by the window's
// caption whose text is the worked solution (its description), so that it can be read line by
// line and word by word, not only spoken once.
class WorkedSolutionPicture final : public QLabel {
    Q_OBJECT
public:
    explicit WorkedSolutionPicture(QWidget* parent) : QLabel(parent) {}
};

class SolutionWindowLayout {
protected:
    // Creates the picture and the labels of the layout on form, narrowing or widening form to the
    // room the screen has.
    void setupControls(QWidget& form, const SolutionLayout& layout);

    qreal scale_ = 1.0; // of the picture and its labels: below 1 on a screen too narrow for them
    QLabel* image_ = nullptr;
};

} // namespace lessons
