#pragma once

// Helpers of the screenshot programs: wait until pages have loaded and painted, then save a
// window's picture.

#include <QList>
#include <QString>
#include <QWidget>

namespace common {

class PageControl;

// Runs the event loop until every page has reported a completed navigation (or timeoutMs has
// passed), then a little longer so that the pages are painted. Returns whether all completed.
// Start waiting before the navigation, or pass pages that have not completed yet.
bool WaitForPages(const QList<PageControl*>& pages, int timeoutMs = 20000);

// Runs the event loop for the given time.
void Pause(int milliseconds);

// Saves the window's picture as PNG into folder/fileName; prints the file's name.
bool SaveWindow(QWidget& window, const QString& folder, const QString& fileName);

} // namespace common
