#include "lessons/engine/windows/ResultsWindow.h"

#include "common/widgets/ErrorBox.h"

#include <QLayout>
#include <QPushButton>
#include <QStringList>
#include <iterator>
#include <stdexcept>

namespace lessons {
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
    : SecondaryWindow(mainWindow, layout.formName, layout.caption, layout.size), layout_(layout) {}

void ResultsWindow::buildControls() {
    setupControls(*this, layout_);
    for (std::size_t row = 0; row < rowButtons_.size(); ++row) {
        connect(rowButtons_[row], &QPushButton::clicked, this,
                RowHandler(static_cast<int>(row) + 1));
    }
}

void ResultsWindow::setSolutionWindow(int row, SolutionWindow* window) {
    solutions_[row] = window;
}

void ResultsWindow::setHeading(const QString& text) {
    ensureControls();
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
    ensureControls();
    for (const ResultsRow& row : layout_.rows) {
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
