#include "lessons/lesson2/app/ResultsAndSolutions.h"

#include "course/lesson2/Lesson2Pictures.h"

#include <QPalette>
#include <array>
#include <stdexcept>
#include <string>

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
    struct Window {
        const char* caption;
        int height;
        int labelPixelSize;
    };
    static constexpr std::array<Window, 3> kWindows = {{
        {"Правильное решение задачи №1.", 607, 13},
        {"Правильное решение задачи №2", 603, 16},
        {"Правильное решение задачи №3", 480, 16},
    }};
    const int problem = form - 3;
    if (problem < 1 || problem > 3) {
        throw std::out_of_range("lesson 2 has solution windows 4..6");
    }
    const Window& window = kWindows[static_cast<std::size_t>(problem - 1)];
    const std::string file = "решение№" + std::to_string(problem) + ".bmp";
    const picturegen::Picture* picture = picturegen::FindPicture(lesson2pictures::kPictures, file);
    if (picture == nullptr) {
        throw std::logic_error("lesson 2's picture table has no " + file);
    }
    lessons::SolutionLayout layout;
    layout.formName = QStringLiteral("Form%1").arg(form);
    layout.caption = QString::fromUtf8(window.caption);
    layout.size = QSize(696, window.height);
    layout.picture = QStringLiteral("images/") + QString::fromStdString(file);
    layout.labelPixelSize = window.labelPixelSize;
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

} // namespace lesson2
