#pragma once

// The results window (TForm2 of every lesson): a heading, the column headings "Задача",
// "Правильный ответ", "Ваш ответ", "Вывод", and one row per problem with its correct answer(s),
// the student's answer(s), the verdict and a "Посмотреть решение" button that opens the problem's
// solution window. The lesson describes the rows by the labels' object names; the labels start
// empty and only the check writes them.

#include "lessons/engine/windows/SecondaryWindow.h"
#include "lessons/engine/windows/SolutionWindow.h"

#include <QLabel>
#include <QString>
#include <map>
#include <vector>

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

class ResultsWindow : public SecondaryWindow {
    Q_OBJECT
public:
    ResultsWindow(QWidget* mainWindow, const ResultsLayout& layout);

    // The solution window that row's button (1-based) opens.
    void setSolutionWindow(int row, SolutionWindow* window);

    // The heading with the student's name. A name too long for the window is cut with "…" on
    // the screen; the tooltip and the accessible name keep the whole heading.
    void setHeading(const QString& text);

    // Once the check has written the labels: each row's verdict and its "Посмотреть решение"
    // are read with their problem, the correct answer and the student's answer, so a screen
    // reader that reaches either one hears the whole row.
    void updateRowReadings();

    // "Посмотреть решение" of a row: shows its solution window and loads its picture; a picture
    // that cannot be opened shows the error box.
    void ButtonClick(int row);

    // The handlers of the rows' buttons Button1 ... Button6.
    void Button1Click() { ButtonClick(1); }
    void Button2Click() { ButtonClick(2); }
    void Button3Click() { ButtonClick(3); }
    void Button4Click() { ButtonClick(4); }
    void Button5Click() { ButtonClick(5); }
    void Button6Click() { ButtonClick(6); }

private:
    QString linesText(const LabelLines& lines) const;

    std::vector<ResultsRow> rows_;
    QLabel* heading_ = nullptr;
    std::map<int, SolutionWindow*> solutions_;
};

} // namespace lessons
