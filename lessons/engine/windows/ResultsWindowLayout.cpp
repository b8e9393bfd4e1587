#include "lessons/engine/windows/ResultsWindowLayout.h"

#include "common/widgets/PlainLabel.h"

#include <QFont>
#include <QGridLayout>
#include <QLabel>
#include <QPushButton>
#include <algorithm>

namespace lessons {
namespace {

QLabel* makeLabel(QWidget* parent, const QString& name, const QString& text = {}) {
    return common::MakePlainLabel(parent, name, text);
}

// Lines of labels, one under the other, the values of a line side by side and the values of
// the lines in columns. A column is at least 40 pixels wide and never narrower than its texts.
QWidget* makeLines(QWidget* parent, const LabelLines& lines) {
    auto* box = new QWidget(parent);
    auto* grid = new QGridLayout(box);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setHorizontalSpacing(6);
    grid->setVerticalSpacing(2);
    int columns = 0;
    for (int line = 0; line < static_cast<int>(lines.size()); ++line) {
        const auto& names = lines[static_cast<std::size_t>(line)];
        for (int c = 0; c < static_cast<int>(names.size()); ++c) {
            grid->addWidget(makeLabel(box, names[static_cast<std::size_t>(c)]), line, c);
        }
        columns = std::max(columns, static_cast<int>(names.size()));
    }
    for (int c = 0; c < columns; ++c) {
        grid->setColumnMinimumWidth(c, 40);
    }
    grid->setColumnStretch(columns, 1);
    return box;
}

} // namespace

void ResultsWindowLayout::setupControls(QWidget& form, const ResultsLayout& layout) {
    auto* grid = new QGridLayout(&form);
    // Tight enough that three nine-character values ("-1,23E-15") fit side by side in the
    // window's fixed width.
    grid->setContentsMargins(8, 12, 8, 12);
    grid->setHorizontalSpacing(8);
    grid->setVerticalSpacing(16);

    heading_ = makeLabel(&form, layout.headingLabel, layout.headingText);
    QFont headingFont(QStringLiteral("Times New Roman"));
    headingFont.setPixelSize(layout.headingPixelSize);
    headingFont.setUnderline(true);
    heading_->setFont(headingFont);
    grid->addWidget(heading_, 0, 0, 1, 5, Qt::AlignHCenter);

    QFont bold = form.font();
    bold.setBold(true);
    for (int c = 0; c < static_cast<int>(layout.columns.size()); ++c) {
        auto* label = makeLabel(&form, layout.columns[c].first, layout.columns[c].second);
        label->setFont(bold);
        grid->addWidget(label, 1, c);
    }

    int gridRow = 2;
    for (const auto& row : layout.rows) {
        grid->addWidget(makeLabel(&form, row.numberLabel, row.number), gridRow, 0,
                        Qt::AlignHCenter);
        grid->addWidget(makeLines(&form, row.correct), gridRow, 1);
        grid->addWidget(makeLines(&form, row.given), gridRow, 2);
        grid->addWidget(makeLabel(&form, row.verdict), gridRow, 3);
        auto* button = new QPushButton(QStringLiteral("Посмотреть решение"), &form);
        button->setObjectName(row.button);
        button->setAccessibleName(QStringLiteral("Посмотреть решение задачи %1").arg(row.number));
        grid->addWidget(button, gridRow, 4);
        rowButtons_.push_back(button);
        ++gridRow;
    }
    grid->setRowStretch(gridRow, 1);
    grid->setColumnStretch(1, 2);
    grid->setColumnStretch(2, 2);
}

} // namespace lessons
