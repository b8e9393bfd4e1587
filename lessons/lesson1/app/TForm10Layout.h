#pragma once

// TForm10Layout: the variant editor's controls as they are laid out, apart from what the editor
// does with them (TForm10.cpp): the load button and the variant's caption, the six problems'
// fields under their headings, the store and write buttons, and the Tab chain through them.
// TForm10 inherits it privately.

#include <QString>

class QLabel;
class QPushButton;
class QWidget;

namespace lesson1 {

class TForm10Layout {
protected:
    // Creates the controls on form; the variant's caption starts as given.
    void setupControls(QWidget& form, const QString& variantCaption);

    QPushButton* load_ = nullptr;
    QPushButton* store_ = nullptr;
    QPushButton* write_ = nullptr;
    QLabel* variant_ = nullptr;
};

} // namespace lesson1
