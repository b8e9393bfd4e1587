#pragma once

#include <QLabel>
#include <QString>

namespace common {

// A label with its object name that shows its text as plain text: a text read from a file is
// never taken for markup (no file can put a link or a picture into a window).
QLabel* MakePlainLabel(QWidget* parent, const QString& objectName, const QString& text = {});

} // namespace common
