#include "lessons/lesson1/app/ResultsAndSolutions.h"

#include "lessons/lesson1/core/Lesson1Screens.h"

namespace lesson1 {
namespace {

lessons::ResultsLayout ResultsLayoutOfLesson1() {
    using lessons::ResultsRow;
    lessons::ResultsLayout layout;
    layout.caption = QStringLiteral("Результат");
    layout.size = QSize(696, 480);
    layout.headingLabel = QStringLiteral("Label33");
    layout.headingText = QStringLiteral("Вот Ваш результат");
    layout.columns = {{QStringLiteral("Label1"), QStringLiteral("Задача")},
                      {QStringLiteral("Label2"), QStringLiteral("Правильный ответ")},
                      {QStringLiteral("Label3"), QStringLiteral("Ваш ответ")},
                      {QStringLiteral("Label4"), QStringLiteral("Вывод")}};
    const auto one = [](int n) { return lessons::LabelLines{{QStringLiteral("Label%1").arg(n)}}; };
    layout.rows.push_back({QStringLiteral("Label5"), QStringLiteral("1"), one(11), one(17),
                           QStringLiteral("Label23"), QStringLiteral("Button1")});
    layout.rows.push_back(
        {QStringLiteral("Label6"),
         QStringLiteral("2"),
         {{QStringLiteral("Label12"), QStringLiteral("Label29"), QStringLiteral("Label30")}},
         {{QStringLiteral("Label18"), QStringLiteral("Label31"), QStringLiteral("Label32")}},
         QStringLiteral("Label24"),
         QStringLiteral("Button2")});
    for (int row = 3; row <= 6; ++row) {
        layout.rows.push_back({QStringLiteral("Label%1").arg(row + 4), QString::number(row),
                               one(row + 10), one(row + 16),
                               QStringLiteral("Label%1").arg(row + 22),
                               QStringLiteral("Button%1").arg(row)});
    }
    return layout;
}

} // namespace

TForm2::TForm2(QWidget* mainWindow)
    : lessons::ResultsWindow(mainWindow, ResultsLayoutOfLesson1()) {}

lessons::SolutionLayout SolutionLayoutOf(int form) {
    return lessons::MakeSolutionLayout(form, SolutionWindowOf(form - 3));
}

} // namespace lesson1
