#include "lessons/lesson2/app/ResultsAndSolutions.h"

#include "lessons/lesson2/core/Lesson2Screens.h"

#include <QPalette>

namespace lesson2 {
namespace {

QString L(int n) {
    return QStringLiteral("Label%1").arg(n);
}

lessons::ResultsLayout ResultsLayoutOfLesson2() {
    lessons::ResultsLayout layout;
    layout.caption = QStringLiteral("Результат");
    layout.size = QSize(696, 480);
    layout.headingLabel = L(1);
    layout.headingText = QStringLiteral("Вот Ваш результат");
    layout.headingPixelSize = 21;
    layout.columns = {{L(2), QStringLiteral("Задача")},
                      {L(3), QStringLiteral("Правильный ответ")},
                      {L(4), QStringLiteral("Ваш ответ")},
                      {L(5), QStringLiteral("Вывод")}};
    layout.rows.push_back(
        {L(6), QStringLiteral("1"), {{L(9)}}, {{L(17)}}, L(25), QStringLiteral("Button1")});
    layout.rows.push_back(
        {L(7), QStringLiteral("2"), {{L(10)}}, {{L(18)}}, L(26), QStringLiteral("Button2")});
    // Row 3: the step-index fibre's three values over the graded-index fibre's.
    layout.rows.push_back({L(8),
                           QStringLiteral("3"),
                           {{L(11), L(12), L(13)}, {L(14), L(15), L(16)}},
                           {{L(19), L(20), L(21)}, {L(22), L(23), L(24)}},
                           L(27),
                           QStringLiteral("Button3")});
    return layout;
}

} // namespace

TForm2::TForm2(QWidget* mainWindow) : lessons::ResultsWindow(mainWindow, ResultsLayoutOfLesson2()) {
    // The background in the system's light three-dimensional colour.
    QPalette light = palette();
    light.setColor(QPalette::Window, light.color(QPalette::Midlight));
    setPalette(light);
    setAutoFillBackground(true);
}

lessons::SolutionLayout SolutionLayoutOf(int form) {
    return lessons::MakeSolutionLayout(form, SolutionWindowOf(form - 3));
}

} // namespace lesson2
