#include "lessons/engine/windows/Pictures.h"

#include "common/core/AppError.h"

#include <QLocale>
#include <QPixmap>

namespace lessons {

QLabel* makePictureBox(QWidget* parent, const QString& name, const QString& accessibleName) {
    auto* box = new QLabel(parent);
    box->setObjectName(name);
    box->setAccessibleName(accessibleName);
    box->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    return box;
}

void loadPicture(QLabel* box, const QString& path) {
    QPixmap picture;
    if (!picture.load(path)) {
        throw common::AppError("Cannot open file \"" + path.toStdString() + "\"");
    }
    box->setPixmap(picture);
    box->adjustSize();
}

char localeDecimalSeparator() {
    const QString point = QLocale::system().decimalPoint();
    if (point.size() == 1 && point.at(0).unicode() < 0x80) {
        return static_cast<char>(point.at(0).unicode());
    }
    return '.'; // a separator beyond ASCII cannot be typed into the number grammar
}

} // namespace lessons
