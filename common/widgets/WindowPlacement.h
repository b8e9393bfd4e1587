#pragma once

#include <QWidget>

namespace common {

// Places a top-level window in the middle of the screen it is on (or the primary screen).
void CentreOnScreen(QWidget& window);

} // namespace common
