#include "lessons/engine/windows/VariantSelector.h"

#include <QAbstractItemView>
#include <QAccessible>
#include <QAccessibleActionInterface>
#include <QAccessibleWidget>
#include <QItemSelectionModel>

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
        s.expanded = selector()->list()->isVisible();
        s.collapsed = !s.expanded;
        return s;
    }

    // The list of variants, as Qt's own combo box offers it.
    int childCount() const override { return 1; }
    QAccessibleInterface* child(int index) const override {
        return index == 0 ? QAccessible::queryAccessibleInterface(selector()->list()) : nullptr;
    }
    int indexOfChild(const QAccessibleInterface* child) const override {
        return child != nullptr && child->object() == selector()->list() ? 0 : -1;
    }

    QStringList actionNames() const override {
        return QStringList{QAccessibleActionInterface::showMenuAction(),
                           QAccessibleActionInterface::pressAction()} +
               QAccessibleWidget::actionNames();
    }
    void doAction(const QString& action) override {
        if (action == QAccessibleActionInterface::showMenuAction() ||
            action == QAccessibleActionInterface::pressAction()) {
            if (selector()->list()->isVisible()) {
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

QAbstractItemView* VariantSelector::list() {
    QAbstractItemView* shown = view();
    if (followingList_) {
        return shown;
    }
    followingList_ = true;
    // A screen reader chooses an item by selecting it in the list (the item's Toggle action, the
    // list's row selection), which by itself only highlights the item. A selection counts as the
    // choice when the list is closed, or when it differs from the item under the pointer or the
    // keys of the open list (which move the current item along with it).
    connect(shown->selectionModel(), &QItemSelectionModel::selectionChanged, this,
            [this, shown](const QItemSelection& selected) {
                if (selected.indexes().isEmpty()) {
                    return;
                }
                const QModelIndex chosen = selected.indexes().constFirst();
                const bool listOpen = shown->isVisible();
                if (listOpen && chosen == shown->currentIndex()) {
                    return;
                }
                setCurrentIndex(chosen.row());
                if (listOpen) {
                    hidePopup();
                }
            });
    return shown;
}

void VariantSelector::showPopup() {
    list();
    QComboBox::showPopup();
}

} // namespace lessons
