#pragma once

// Picture boxes of the lesson windows: a label that shows a bitmap file at its natural size, from
// the top-left corner.

#include <QLabel>
#include <QString>

namespace lessons {

// A picture box with its object name and accessible name.
QLabel* makePictureBox(QWidget* parent, const QString& name, const QString& accessibleName);

// Loads the file (a path relative to the working directory, as "images/1.bmp") into the box,
// replacing its picture. A file that cannot be opened throws common::AppError with the text
// Не удается открыть файл "<path>": <the reason in Russian> and leaves the box as it was.
void loadPicture(QLabel* box, const QString& path);

// The decimal separator of the user's locale, as the number formats take it.
char localeDecimalSeparator();

} // namespace lessons
