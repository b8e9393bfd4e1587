#include "lessons/engine/windows/ResultsWindow.h"

#include "common/widgets/ErrorBox.h"

#include <QFont>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>
#include <iterator>
#include <stdexcept>

namespace lessons {
namespace {

QLabel* makeLabel(QWidget* parent, const QString& name, const QString& text = {}) {
    auto* label = new QLabel(text, parent);
    label->setObjectName(name);
    label->setTextFormat(Qt::PlainText);
    return label;
}

// Lines of labels, one under the other, the values of a line side by side.
QWidget* makeLines(QWidget* parent, const LabelLines& lines) {
    auto* box = new QWidget(parent);
    auto* column = new QVBoxLayout(box);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(2);
    for (const auto& line : lines) {
        auto* row = new QHBoxLayout;
        row->setSpacing(10);
        for (const auto& name : line) {
            auto* label = makeLabel(box, name);
            label->setMinimumWidth(40);
            row->addWidget(label);
        }
        row->addStretch();
        column->addLayout(row);
    }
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
    : SecondaryWindow(mainWindow, layout.formName, layout.caption, layout.size) {
    auto* grid = new QGridLayout(this);
    grid->setContentsMargins(16, 12, 16, 12);
    grid->setHorizontalSpacing(14);
    grid->setVerticalSpacing(16);

    auto* heading = makeLabel(this, layout.headingLabel, layout.headingText);
    QFont headingFont(QStringLiteral("Times New Roman"));
    headingFont.setPixelSize(layout.headingPixelSize);
    headingFont.setUnderline(true);
    heading->setFont(headingFont);
    grid->addWidget(heading, 0, 0, 1, 5, Qt::AlignHCenter);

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
        auto* verdict = makeLabel(this, row.verdict);
        verdict->setMinimumWidth(90);
        grid->addWidget(verdict, gridRow, 3);
        auto* button = new QPushButton(QStringLiteral("Посмотреть решение"), this);
        button->setObjectName(row.button);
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

void ResultsWindow::ButtonClick(int row) {
    const auto it = solutions_.find(row);
    if (it == solutions_.end()) {
        return;
    }
    common::runGuarded([&] { it->second->openSolution(); });
}

} // namespace lessons
