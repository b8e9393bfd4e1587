#pragma once

// The lessons' variant selector (ComboBox1): a drop-down list of the ten variants that a screen
// reader speaks with its label and the chosen variant, on focus and on every change.
//
// On Linux Qt's own accessible combo box takes its current text for its name, so a set accessible
// name is lost and the bus only ever says "3". This selector has an accessible interface of its
// own whose name is the label with the chosen variant ("Вариант 3"); a change of the variant
// (keys, list, screen reader) reaches the bus as a name change of the focused object, which
// screen readers speak. The list stays the interface's child, so a screen reader can still
// choose an item in it, and the item it selects there is the variant chosen.
//
// The list is a window of its own that a lesson's start does not need: it is made when it is
// first opened or first asked for by a screen reader (list()), not with the selector.

#include <QAbstractItemView>
#include <QComboBox>
#include <QString>

namespace lessons {

class VariantSelector : public QComboBox {
    Q_OBJECT
public:
    VariantSelector(const QString& label, QWidget* parent);

    // What a screen reader says of the selector: the label and the chosen variant.
    QString spokenName() const;

    // The list of variants (the combo box's view), made at its first use; from then on an item
    // selected in it is the choice.
    QAbstractItemView* list();

    void showPopup() override;

private:
    QString label_;
    bool followingList_ = false;
};

} // namespace lessons
