#pragma once

// Finding a window's controls by their object names, as every window test drives them. A control
// that is missing (renamed, of another type, not built) ends the test at once with its name and
// type, not with a null pointer some lines later.

#include <QObject>
#include <QString>
#include <QWidget>
#include <QtGlobal>

namespace common::testing {

template <class T>
T* FindControl(const QObject& window, const QString& name) {
    T* control = window.findChild<T*>(name);
    if (control == nullptr) {
        qFatal("no control %s of type %s", qPrintable(name), T::staticMetaObject.className());
    }
    return control;
}

// A control numbered after its name: FindControl<QRadioButton>(form, u"RadioButton"_s, 3).
template <class T>
T* FindControl(const QObject& window, const QString& name, int number) {
    return FindControl<T>(window, name + QString::number(number));
}

// The control of that name inside the window itself, not inside one of the secondary windows it
// owns (which share its names: each lesson window has its own "Button1"); nullptr when none.
inline QWidget* FindInWindow(QWidget* window, const QString& name) {
    for (QWidget* w : window->findChildren<QWidget*>(name)) {
        if (w->window() == window) {
            return w;
        }
    }
    return nullptr;
}

} // namespace common::testing
