#include "lessons/engine/windows/SolutionWindow.h"

#include "lessons/engine/windows/Pictures.h"

#include <QFont>

namespace lessons {

SolutionWindow::SolutionWindow(QWidget* mainWindow, const SolutionLayout& layout)
    : SecondaryWindow(mainWindow, layout.formName, layout.caption, layout.size),
      pictureFile_(layout.picture),
      image_(makePictureBox(this, QStringLiteral("Image1"), layout.caption)) {
    image_->move(0, 0);
    QFont font(QStringLiteral("Times New Roman"));
    font.setPixelSize(layout.labelPixelSize);
    for (const auto& place : layout.labels) {
        auto* label = new QLabel(this);
        label->setObjectName(place.name);
        label->setTextFormat(Qt::PlainText);
        label->setFont(font);
        label->setAttribute(Qt::WA_TranslucentBackground);
        label->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
        label->setGeometry(place.rect);
        label->raise();
    }
}

void SolutionWindow::openSolution() {
    showNonModal();
    loadPicture(image_, pictureFile_);
    image_->lower(); // the labels stay above the picture
}

} // namespace lessons
