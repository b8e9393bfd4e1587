#include "lessons/engine/windows/ResultsWindow.h"

#include "common/widgets/ErrorBox.h"
#include "common/widgets/PlainLabel.h"

#include <QFont>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QPushButton>
#include <QStringList>
#include <QVBoxLayout>
#include <algorithm>
#include <iterator>
#include <stdexcept>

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

namespace {

using RowClick = void (ResultsWindow::*)();

RowClick RowHandler(int row) {
    static constexpr RowClick kHandlers[] = {
        &ResultsWindow::Button1Click, &ResultsWindow::Button2Click, &ResultsWindow::Button3Click,
        &ResultsWindow::Button4Click, &ResultsWindow::Button5Click, &ResultsWindow::Button6Click};
    if (row < 1 || row > static_cast<int>(std::size(kHandlers))) {
        throw std::logic_error("results window: at most six rows");
    }
    return kHandlers[row - 1];
}

} // namespace

ResultsWindow::ResultsWindow(QWidget* mainWindow, const ResultsLayout& layout)
    : SecondaryWindow(mainWindow, layout.formName, layout.caption, layout.size),
      rows_(layout.rows) {
    auto* grid = new QGridLayout(this);
    // Tight enough that three nine-character values ("-1,23E-15") fit side by side in the
    // window's fixed width.
    grid->setContentsMargins(8, 12, 8, 12);
    grid->setHorizontalSpacing(8);
    grid->setVerticalSpacing(16);

    heading_ = makeLabel(this, layout.headingLabel, layout.headingText);
    QFont headingFont(QStringLiteral("Times New Roman"));
    headingFont.setPixelSize(layout.headingPixelSize);
    headingFont.setUnderline(true);
    heading_->setFont(headingFont);
    grid->addWidget(heading_, 0, 0, 1, 5, Qt::AlignHCenter);

    QFont bold = font();
    bold.setBold(true);
    for (int c = 0; c < static_cast<int>(layout.columns.size()); ++c) {
        auto* label = makeLabel(this, layout.columns[c].first, layout.columns[c].second);
        label->setFont(bold);
        grid->addWidget(label, 1, c);
    }

    int gridRow = 2;
    int number = 1;
    for (const auto& row : layout.rows) {
        grid->addWidget(makeLabel(this, row.numberLabel, row.number), gridRow, 0, Qt::AlignHCenter);
        grid->addWidget(makeLines(this, row.correct), gridRow, 1);
        grid->addWidget(makeLines(this, row.given), gridRow, 2);
        grid->addWidget(makeLabel(this, row.verdict), gridRow, 3);
        auto* button = new QPushButton(QStringLiteral("Посмотреть решение"), this);
        button->setObjectName(row.button);
        button->setAccessibleName(QStringLiteral("Посмотреть решение задачи %1").arg(row.number));
        grid->addWidget(button, gridRow, 4);
        connect(button, &QPushButton::clicked, this, RowHandler(number));
        ++gridRow;
        ++number;
    }
    grid->setRowStretch(gridRow, 1);
    grid->setColumnStretch(1, 2);
    grid->setColumnStretch(2, 2);
}

void ResultsWindow::setSolutionWindow(int row, SolutionWindow* window) {
    solutions_[row] = window;
}

void ResultsWindow::setHeading(const QString& text) {
    const QMargins margins = layout()->contentsMargins();
    const int room = width() - margins.left() - margins.right();
    heading_->setText(heading_->fontMetrics().elidedText(text, Qt::ElideRight, room));
    heading_->setToolTip(text);
    heading_->setAccessibleName(text);
}

QString ResultsWindow::linesText(const LabelLines& lines) const {
    QStringList lineTexts;
    for (const auto& line : lines) {
        QStringList values;
        for (const QString& name : line) {
            if (const auto* label = findChild<QLabel*>(name); label != nullptr) {
                if (!label->text().isEmpty()) {
                    values << label->text();
                }
            }
        }
        if (!values.isEmpty()) {
            lineTexts << values.join(u' ');
        }
    }
    return lineTexts.join(QStringLiteral("; "));
}

void ResultsWindow::updateRowReadings() {
    for (const ResultsRow& row : rows_) {
        auto* verdict = findChild<QLabel*>(row.verdict);
        auto* button = findChild<QPushButton*>(row.button);
        if (verdict == nullptr || button == nullptr) {
            throw std::logic_error("results window: a row without its verdict or button");
        }
        const QString reading =
            QStringLiteral("Задача %1. Правильный ответ: %2. Ваш ответ: %3. "
                           "Вывод: %4")
                .arg(row.number, linesText(row.correct), linesText(row.given), verdict->text());
        verdict->setAccessibleName(
            QStringLiteral("Задача %1, вывод: %2").arg(row.number, verdict->text()));
        verdict->setAccessibleDescription(reading);
        button->setAccessibleDescription(reading);
    }
}

void ResultsWindow::ButtonClick(int row) {
    const auto it = solutions_.find(row);
    if (it == solutions_.end()) {
        return;
    }
    common::runGuarded([&] { it->second->openSolution(); });
}

} // namespace lessons
