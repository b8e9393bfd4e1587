#include "common/widgets/WindowPlacement.h"

#include <QGuiApplication>
#include <QScreen>

namespace common {

void CentreOnScreen(QWidget& window) {
    const QScreen* screen = window.screen() ? window.screen() : QGuiApplication::primaryScreen();
    if (screen == nullptr) {
        return;
    }
    const QRect area = screen->availableGeometry();
    window.move(area.center() - window.rect().center());
}

} // namespace common
