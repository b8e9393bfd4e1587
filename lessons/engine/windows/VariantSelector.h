#pragma once

// The lessons' variant selector (ComboBox1): a drop-down list of the ten variants that a screen
// reader speaks with its label and the chosen variant, on focus and on every change.
//
// On Linux Qt's own accessible combo box takes its current text for its name, so a set accessible
// name is lost and the bus only ever says "3". This selector has an accessible interface of its
// own whose name is the label with the chosen variant ("Вариант 3"); a change of the variant
// (keys, list, screen reader) reaches the bus as a name change of the focused object, which
// screen readers speak. The list stays the interface's child, so a screen reader can still
// choose an item in it.

#include <QComboBox>
#include <QString>

namespace lessons {

class VariantSelector : public QComboBox {
    Q_OBJECT
public:
    VariantSelector(const QString& label, QWidget* parent);

    // What a screen reader says of the selector: the label and the chosen variant.
    QString spokenName() const;

private:
    QString label_;
};

} // namespace lessons
