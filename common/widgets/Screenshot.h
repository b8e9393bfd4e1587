#pragma once

// Helpers of the screenshot programs: let the event loop run, then save a window's picture
// (common/web/PageControl.h waits for pages).

#include <QString>
#include <QWidget>

namespace common {

// Runs the event loop for the given time.
void Pause(int milliseconds);

// Saves the window's picture as PNG into folder/fileName; prints the file's name.
bool SaveWindow(QWidget& window, const QString& folder, const QString& fileName);

} // namespace common
