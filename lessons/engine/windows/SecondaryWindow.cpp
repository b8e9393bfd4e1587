#include "lessons/engine/windows/SecondaryWindow.h"

#include <QGuiApplication>
#include <QKeyEvent>
#include <QScreen>
#include <algorithm>

namespace lessons {
namespace {

// Room a window manager takes around a window: a title bar and borders.
constexpr int kFrameWidth = 16;
constexpr int kFrameHeight = 48;

// The design size, or less where the screen (at its scaling) has no room for it with the frame;
// windows whose content may not fit scroll it.
QSize FittingSize(QSize design, const QWidget* mainWindow) {
    const QScreen* screen =
        mainWindow != nullptr ? mainWindow->screen() : QGuiApplication::primaryScreen();
    if (screen == nullptr) {
        return design;
    }
    const QRect room = screen->availableGeometry();
    return {std::min(design.width(), room.width() - kFrameWidth),
            std::min(design.height(), room.height() - kFrameHeight)};
}

} // namespace

SecondaryWindow::SecondaryWindow(QWidget* mainWindow, const QString& formName,
                                 const QString& caption, QSize size)
    // A dialog window with the main window as parent: Qt names the main window to the window
    // manager as the one this window belongs to (WM_TRANSIENT_FOR), and the window manager keeps
    // it above the main window, also when the main window is clicked. It is not modal.
    : QWidget(mainWindow, Qt::Dialog) {
    setObjectName(formName);
    setWindowTitle(caption);
    setFixedSize(FittingSize(size, mainWindow));
    // A closed window is only hidden (the default without Qt::WA_DeleteOnClose); it must not keep
    // the program alive once the main window is closed.
    setAttribute(Qt::WA_QuitOnClose, false);
}

void SecondaryWindow::ensureControls() const {
    if (built_) {
        return;
    }
    auto* self = const_cast<SecondaryWindow*>(this);
    self->built_ = true; // before building: what the build calls may ask again
    self->buildControls();
}

void SecondaryWindow::setVisible(bool visible) {
    if (visible) {
        ensureControls();
    }
    QWidget::setVisible(visible);
}

void SecondaryWindow::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
        close();
        return;
    }
    QWidget::keyPressEvent(event);
}

void SecondaryWindow::showNonModal() {
    show();
    raise();
    activateWindow();
}

} // namespace lessons
