#include "lessons/lesson1/app/ResultsAndSolutions.h"

#include "course/lesson1/Lesson1Pictures.h"

#include <array>
#include <stdexcept>
#include <string>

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
    struct Window {
        const char* caption;
        int height;
    };
    static constexpr std::array<Window, 6> kWindows = {{
        {"Правильное решение задачи №1.", 607},
        {"Правильное решение задачи №2", 480},
        {"Правильное решение задачи №3", 480},
        {"Правильное решение задачи №4", 480},
        {"Правильное решение задачи №5", 480},
        {"Правильное решение задачи №6", 506},
    }};
    const int problem = form - 3;
    if (problem < 1 || problem > 6) {
        throw std::out_of_range("lesson 1 has solution windows 4..9");
    }
    const std::string file = "решение№" + std::to_string(problem) + ".bmp";
    const picturegen::Picture* picture = picturegen::FindPicture(lesson1pictures::kPictures, file);
    if (picture == nullptr) {
        throw std::logic_error("lesson 1's picture table has no " + file);
    }
    lessons::SolutionLayout layout;
    layout.formName = QStringLiteral("Form%1").arg(form);
    layout.caption = QString::fromUtf8(kWindows[static_cast<std::size_t>(problem - 1)].caption);
    layout.size = QSize(696, kWindows[static_cast<std::size_t>(problem - 1)].height);
    layout.picture = QStringLiteral("images/") + QString::fromStdString(file);
    layout.labelPixelSize = problem == 1 ? 13 : 16;
    int previousX = -1;
    int previousBaseline = -1;
    for (const auto& item : picture->items) {
        const QString text =
            QString::fromUtf8(item.text.data(), static_cast<qsizetype>(item.text.size()));
        // A text on another baseline, or a step back to the left, begins the next line.
        const bool isText = item.kind == picturegen::ItemKind::Text;
        const bool newLine = item.x <= previousX || (isText && item.y != previousBaseline);
        previousX = item.x;
        if (isText) {
            previousBaseline = item.y;
            layout.reading.push_back({text, QString(), newLine});
        } else {
            layout.labels.push_back({text, QRect(item.x, item.y, item.size, item.height)});
            layout.reading.push_back({QString(), text, newLine});
        }
    }
    return layout;
}

} // namespace lesson1
