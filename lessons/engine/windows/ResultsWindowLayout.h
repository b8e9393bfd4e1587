#pragma once

// ResultsWindowLayout: the results window's controls as they are laid out, apart from what the
// window does with them (ResultsWindow.cpp): the heading, the four column headings and one row
// per problem as the lesson describes it in a ResultsLayout. ResultsWindow inherits it privately.

#include <QSize>
#include <QString>
#include <utility>
#include <vector>

class QLabel;
class QPushButton;
class QWidget;

namespace lessons {

// Object names of labels laid out as lines of values (one line of one label for most rows).
using LabelLines = std::vector<std::vector<QString>>;

struct ResultsRow {
    QString numberLabel; // "Label5", caption "1"
    QString number;
    LabelLines correct;
    LabelLines given;
    QString verdict;
    QString button; // "Button1"
};

struct ResultsLayout {
    QString formName = QStringLiteral("Form2");
    QString caption;
    QSize size;
    QString headingLabel;
    QString headingText; // design caption, "Вот Ваш результат"
    int headingPixelSize = 21;
    // Column headings: object name and caption, four of them.
    std::vector<std::pair<QString, QString>> columns;
    std::vector<ResultsRow> rows;
};

class ResultsWindowLayout {
protected:
    // Creates the controls of the layout on form.
    void setupControls(QWidget& form, const ResultsLayout& layout);

    QLabel* heading_ = nullptr;
    std::vector<QPushButton*> rowButtons_; // "Посмотреть решение" of each row, top to bottom
};

} // namespace lessons
