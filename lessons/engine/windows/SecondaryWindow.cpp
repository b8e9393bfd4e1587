#include "lessons/engine/windows/SecondaryWindow.h"

namespace lessons {

SecondaryWindow::SecondaryWindow(QWidget* mainWindow, const QString& formName,
                                 const QString& caption, QSize size)
    : QWidget(mainWindow, Qt::Window) {
    setObjectName(formName);
    setWindowTitle(caption);
    setFixedSize(size);
    // A closed window is only hidden (the default without Qt::WA_DeleteOnClose); it must not keep
    // the program alive once the main window is closed.
    setAttribute(Qt::WA_QuitOnClose, false);
}

void SecondaryWindow::showNonModal() {
    show();
    raise();
    activateWindow();
}

} // namespace lessons
