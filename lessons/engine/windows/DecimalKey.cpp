/*
 * An event filter on an edit box catches the keypad's decimal key and inserts the locale's
 * separator in its place.
 */
#include "lessons/engine/windows/DecimalKey.h"

#include "lessons/engine/windows/Pictures.h"

#include <QEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QObject>

namespace lessons {
namespace {

class KeypadSeparatorFilter final : public QObject {
public:
    // The field is also the filter's parent, so the filter is deleted with it and needs no other
    // owner.
    explicit KeypadSeparatorFilter(QLineEdit* field) : QObject(field), field_(field) {}

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched != field_ || event->type() != QEvent::KeyPress) {
            return false;
        }
        const auto* key = static_cast<QKeyEvent*>(event);
        // With Num Lock off the same key is Delete, and deletes as it should.
        const bool decimalKey = key->modifiers().testFlag(Qt::KeypadModifier) &&
                                (key->key() == Qt::Key_Period || key->key() == Qt::Key_Comma);
        // Returning false passes the key on to the field as usual. Returning true after the insert
        // stops it, or the layout's own character would be typed as well.
        if (!decimalKey || field_->isReadOnly()) {
            return false;
        }
        field_->insert(QString(QChar::fromLatin1(localeDecimalSeparator())));
        return true;
    }

private:
    QLineEdit* field_;
};

} // namespace

void TypeLocaleSeparatorFromKeypad(QLineEdit* field) {
    field->installEventFilter(new KeypadSeparatorFilter(field));
}

} // namespace lessons
