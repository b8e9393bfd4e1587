#include "lessons/engine/windows/SolutionWindowLayout.h"

#include "common/widgets/PlainLabel.h"

#include <QFont>
#include <QScreen>
#include <QScrollArea>
#include <QStyle>
#include <QVBoxLayout>
#include <algorithm>

namespace lessons {

void SolutionWindowLayout::setupControls(QWidget& form, const SolutionLayout& layout) {
    // The picture and its labels keep their design size; on a screen too small for the window
    // they scroll up and down instead of being cut off, and where even the width is short (a
    // 1024x768 screen at 150 %) they are scaled down to the window's width, never scrolled
    // sideways.
    auto* scroll = new QScrollArea(&form);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto* sheet = new QWidget(scroll);
    int usableWidth = form.width();
    if (form.height() < layout.size.height()) {
        // Room for the vertical scroll bar, so that the picture needs no horizontal one.
        const int bar = form.style()->pixelMetric(QStyle::PM_ScrollBarExtent);
        const QScreen* shown = form.screen();
        const int room = shown != nullptr ? shown->availableGeometry().width() - 16 : form.width();
        form.setFixedWidth(std::max(form.width(), std::min(layout.size.width() + bar + 2, room)));
        usableWidth = form.width() - bar - 2;
    }
    scale_ = std::min(1.0, qreal(usableWidth) / layout.size.width());
    sheet->setFixedSize((QSizeF(layout.size) * scale_).toSize());
    scroll->setWidget(sheet);
    auto* fill = new QVBoxLayout(&form);
    fill->setContentsMargins(0, 0, 0, 0);
    fill->addWidget(scroll);
    image_ = new WorkedSolutionPicture(sheet);
    image_->setObjectName(QStringLiteral("Image1"));
    image_->setAccessibleName(layout.caption);
    image_->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    image_->move(0, 0);
    // The window opens with the focus on the worked solution, which a screen reader then reads
    // (the picture's description), not on the scroll area around it.
    image_->setFocusPolicy(Qt::StrongFocus);
    scroll->setAccessibleName(layout.caption);
    // A picture with its labels has nothing to offer in a context menu.
    form.setContextMenuPolicy(Qt::PreventContextMenu);
    image_->setContextMenuPolicy(Qt::PreventContextMenu);
    QFont font(QStringLiteral("Times New Roman"));
    font.setPixelSize(std::max(8, qRound(layout.labelPixelSize * scale_)));
    for (const auto& place : layout.labels) {
        auto* label = common::MakePlainLabel(sheet, place.name);
        label->setFont(font);
        label->setAttribute(Qt::WA_TranslucentBackground);
        label->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
        label->setGeometry(
            QRectF(QRectF(place.rect).topLeft() * scale_, QRectF(place.rect).size() * scale_)
                .toAlignedRect());
        label->setContextMenuPolicy(Qt::PreventContextMenu);
        label->raise();
    }
}

} // namespace lessons
