#pragma once

// What window tests on a real desktop share. Such a test runs inside common/testing/
// desktop-session.sh (an Xvfb screen with the openbox window manager; CMake's
// course_add_desktop_qtest does that) and works the program as a user would: keys typed through
// the X server (xdotool), windows stacked by the window manager and read back from it (xprop).
// Nothing here goes around the desktop: a key goes to the window that has the X focus, as a
// student's would.

#include <QList>
#include <QPoint>
#include <QString>
#include <QStringList>

namespace common::testing {

// Empty when the test runs on such a desktop (the session's window manager is up and Qt draws on
// the X server); otherwise what is missing. A desktop test fails with it.
QString DesktopProblem();

// Types the keys one after another, as xdotool names them ("Tab", "shift+Tab", "Return",
// "space", "alt+o", "Escape"), to the window that has the focus. False when xdotool failed.
bool PressKeys(const QStringList& keys);

// Moves the pointer to the point of the screen (in X pixels) and clicks its left button.
bool ClickAt(QPoint screenPoint);

// The client windows as the window manager stacks them, bottom first (_NET_CLIENT_LIST_STACKING).
QList<quint64> StackingOrder();

// The window the window manager keeps this one above (WM_TRANSIENT_FOR); 0 when none.
quint64 TransientFor(quint64 window);

} // namespace common::testing
