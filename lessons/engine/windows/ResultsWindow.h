#pragma once

// The results window (TForm2 of every lesson): a heading, the column headings "Задача",
// "Правильный ответ", "Ваш ответ", "Вывод", and one row per problem with its correct answer(s),
// the student's answer(s), the verdict and a "Посмотреть решение" button that opens the problem's
// solution window. The lesson describes the rows by the labels' object names; the labels start
// empty and only the check writes them. The controls and their places are ResultsWindowLayout's.

#include "lessons/engine/windows/ResultsWindowLayout.h"
#include "lessons/engine/windows/SecondaryWindow.h"
#include "lessons/engine/windows/SolutionWindow.h"

#include <QLabel>
#include <QString>
#include <map>
#include <vector>

namespace lessons {

class ResultsWindow : public SecondaryWindow, private ResultsWindowLayout {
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

protected:
    void buildControls() override;

private:
    QString linesText(const LabelLines& lines) const;

    ResultsLayout layout_;
    std::map<int, SolutionWindow*> solutions_;
};

} // namespace lessons
