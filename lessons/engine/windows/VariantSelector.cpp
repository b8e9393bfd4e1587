#include "lessons/engine/windows/VariantSelector.h"

#include <QAbstractItemView>
#include <QAccessible>
#include <QAccessibleActionInterface>
#include <QAccessibleWidget>

namespace lessons {
namespace {

class AccessibleVariantSelector final : public QAccessibleWidget {
public:
    explicit AccessibleVariantSelector(VariantSelector* selector)
        : QAccessibleWidget(selector, QAccessible::ComboBox) {}

    QString text(QAccessible::Text t) const override {
        switch (t) {
        case QAccessible::Name:
            return selector()->spokenName();
        case QAccessible::Value:
            return selector()->currentText();
        default:
            return QAccessibleWidget::text(t);
        }
    }

    QAccessible::State state() const override {
        QAccessible::State s = QAccessibleWidget::state();
        s.hasPopup = true;
        s.expandable = true;
        s.expanded = selector()->view()->isVisible();
        s.collapsed = !s.expanded;
        return s;
    }

    // The list of variants, as Qt's own combo box offers it.
    int childCount() const override { return 1; }
    QAccessibleInterface* child(int index) const override {
        return index == 0 ? QAccessible::queryAccessibleInterface(selector()->view()) : nullptr;
    }
    int indexOfChild(const QAccessibleInterface* child) const override {
        return child != nullptr && child->object() == selector()->view() ? 0 : -1;
    }

    QStringList actionNames() const override {
        return QStringList{QAccessibleActionInterface::showMenuAction(),
                           QAccessibleActionInterface::pressAction()} +
               QAccessibleWidget::actionNames();
    }
    void doAction(const QString& action) override {
        if (action == QAccessibleActionInterface::showMenuAction() ||
            action == QAccessibleActionInterface::pressAction()) {
            if (selector()->view()->isVisible()) {
                selector()->hidePopup();
            } else {
                selector()->showPopup();
            }
            return;
        }
        QAccessibleWidget::doAction(action);
    }

private:
    VariantSelector* selector() const { return static_cast<VariantSelector*>(widget()); }
};

QAccessibleInterface* VariantSelectorFactory(const QString& className, QObject* object) {
    if (auto* selector = qobject_cast<VariantSelector*>(object);
        selector != nullptr &&
        className == QLatin1String(VariantSelector::staticMetaObject.className())) {
        return new AccessibleVariantSelector(selector);
    }
    return nullptr;
}

} // namespace

VariantSelector::VariantSelector(const QString& label, QWidget* parent)
    : QComboBox(parent), label_(label) {
    static const bool installed = [] {
        QAccessible::installFactory(&VariantSelectorFactory);
        return true;
    }();
    Q_UNUSED(installed);
}

QString VariantSelector::spokenName() const {
    return currentIndex() < 0 ? label_ : label_ + u' ' + currentText();
}

} // namespace lessons
