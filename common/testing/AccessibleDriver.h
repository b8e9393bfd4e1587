#pragma once

// Window tests drive controls the way a screen reader does: through the accessibility interface
// of the control (its actions, its text, its list's selection), not through mouse events. Each
// helper fails the test (QFAIL-like, through qFatal with the reason) when the control offers no
// such interface, so a control a screen reader cannot work shows up as a failing test.

#include <QAbstractButton>
#include <QAccessible>
#include <QAccessibleActionInterface>
#include <QAccessibleEditableTextInterface>
#include <QAccessibleInterface>
#include <QAccessibleTableInterface>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QString>
#include <QWidget>

namespace accessible {

inline QAccessibleInterface* of(QWidget* widget) {
    QAccessibleInterface* face = QAccessible::queryAccessibleInterface(widget);
    if (face == nullptr) {
        qFatal("no accessible interface for %s", qPrintable(widget->objectName()));
    }
    return face;
}

inline QString name(QWidget* widget) {
    return of(widget)->text(QAccessible::Name);
}

inline QString description(QWidget* widget) {
    return of(widget)->text(QAccessible::Description);
}

// Runs one of the interface's actions (QAccessibleActionInterface::pressAction(), toggleAction()).
// Returns false when the control does not offer it.
inline bool act(QAccessibleInterface* face, const QString& action) {
    QAccessibleActionInterface* actions = face->actionInterface();
    if (actions == nullptr || !actions->actionNames().contains(action)) {
        return false;
    }
    actions->doAction(action);
    return true;
}

// A button's Press is an animated click: the button shows pressed and clicks a moment later.
// This waits for the click, so the handler has run when it returns.
inline bool press(QWidget* widget) {
    if (!act(of(widget), QAccessibleActionInterface::pressAction())) {
        return false;
    }
    if (auto* button = qobject_cast<QAbstractButton*>(widget)) {
        QElapsedTimer waited;
        waited.start();
        while (button->isDown() && waited.elapsed() < 5000) {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        }
    }
    return true;
}

inline bool toggle(QWidget* widget) {
    return act(of(widget), QAccessibleActionInterface::toggleAction());
}

// Replaces the text of an edit box as a screen reader's text entry does.
inline void setText(QWidget* widget, const QString& text) {
    QAccessibleInterface* face = of(widget);
    if (face->state().readOnly || face->state().disabled) {
        qFatal("%s does not take text", qPrintable(widget->objectName()));
    }
    face->setText(QAccessible::Value, text);
}

// The item of a combo box's list with that text, as an accessible cell, or nullptr.
inline QAccessibleInterface* listItem(QWidget* combo, const QString& text) {
    QAccessibleInterface* box = of(combo);
    for (int i = 0; i < box->childCount(); ++i) {
        QAccessibleInterface* list = box->child(i);
        for (int j = 0; list != nullptr && j < list->childCount(); ++j) {
            QAccessibleInterface* item = list->child(j);
            if (item != nullptr && item->text(QAccessible::Name) == text) {
                return item;
            }
        }
    }
    return nullptr;
}

// Chooses the item of a combo box's list the way a screen reader does: the item's Toggle action.
inline bool chooseByToggle(QWidget* combo, const QString& text) {
    QAccessibleInterface* item = listItem(combo, text);
    return item != nullptr && act(item, QAccessibleActionInterface::toggleAction());
}

// Chooses a row of a combo box's list through the list's table interface (row selection).
inline bool chooseBySelection(QWidget* combo, int row) {
    QAccessibleInterface* box = of(combo);
    for (int i = 0; i < box->childCount(); ++i) {
        if (QAccessibleTableInterface* table = box->child(i)->tableInterface()) {
            return table->selectRow(row);
        }
    }
    return false;
}

} // namespace accessible
