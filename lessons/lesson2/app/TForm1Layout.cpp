// Lesson 2's problem controls in its main window, as they are laid out: the given values with
// their pictures, the line lengths of problem 3 and the six answer boxes. Which of them a problem
// shows is the handlers' (TForm1.cpp).

#include "lessons/engine/windows/Pictures.h"
#include "lessons/lesson2/app/TForm1.h"
#include "lessons/lesson2/core/Lesson2Screens.h"

#include <QGridLayout>

namespace lesson2 {

void TForm1::buildProblemArea() {
    const auto picture = [&](const QString& name, const QString& accessible) {
        auto* box = lessons::makePictureBox(this, name, accessible);
        box->setMinimumSize(100, 30);
        return hiddenKeepingPlace(box);
    };
    const auto edit = [&](const QString& name, const QString& accessible) {
        auto* e = new QLineEdit(this);
        e->setObjectName(name);
        e->setAccessibleName(accessible);
        e->setFixedWidth(100);
        hiddenKeepingPlace(e);
        return e;
    };
    const auto label = [&](const QString& name, const QString& text) {
        return hiddenKeepingPlace(makeLabel(name, text));
    };
    const auto N = [](const char* prefix, int n) {
        return QString::fromUtf8(prefix) + QString::number(n);
    };

    auto* grid = new QGridLayout;
    grid->setHorizontalSpacing(8);
    grid->setVerticalSpacing(6);
    int row = 0;
    grid->addWidget(hiddenKeepingPlace(makeGivensHeading()), row++, 0, 1, 8);

    // Up to three given values, each after its picture.
    const QString givenNames[] = {QStringLiteral("Первое данное"), QStringLiteral("Второе данное"),
                                  QStringLiteral("Третье данное")};
    for (int i = 0; i < 3; ++i) {
        grid->addWidget(
            picture(N("Image", i + 1), QStringLiteral("Обозначение данного %1").arg(i + 1)), row,
            0);
        auto* given = edit(N("Edit", i + 2), givenNames[i]);
        given->setReadOnly(true);
        grid->addWidget(given, row++, 1);
    }

    // Problem 3's line lengths: three boxes per fibre, each followed by "км". Nothing reads them.
    const auto lengths = [&](const QString& title, int titleLabel, int firstEdit,
                             std::array<int, 3> kmLabels, const QString& fibre) {
        auto* line = new QHBoxLayout;
        line->setSpacing(6);
        auto* heading = label(N("Label", titleLabel), title);
        heading->setMinimumWidth(250);
        line->addWidget(heading);
        for (int i = 0; i < 3; ++i) {
            auto* box = edit(N("Edit", firstEdit + i),
                             QStringLiteral("Длина линии %1, %2").arg(i + 1).arg(fibre));
            box->setFixedWidth(70);
            line->addWidget(box);
            line->addWidget(
                label(N("Label", kmLabels[static_cast<std::size_t>(i)]), QStringLiteral("км")));
            line->addSpacing(12);
        }
        line->addStretch();
        grid->addLayout(line, row++, 0, 1, 8);
    };
    lengths(QStringLiteral("Длина линии для ступенчатого ОВ"), 12, 11, {13, 14, 15},
            QStringLiteral("ступенчатое ОВ"));
    lengths(QStringLiteral("Длина линии для градиентного ОВ"), 16, 14, {17, 20, 21},
            QStringLiteral("градиентное ОВ"));

    grid->addWidget(hiddenKeepingPlace(makeAnswerPrompt()), row++, 0, 1, 8);

    // Six answer boxes, each with its picture before it and its unit after it.
    const int unitLabels[] = {5, 6, 7, 9, 10, 11};
    for (int i = 0; i < 6; ++i) {
        grid->addWidget(
            picture(N("Image", i + 4), QStringLiteral("Обозначение ответа %1").arg(i + 1)), row, 0);
        auto* answer = edit(N("Edit", i + 5), QStringLiteral("Ответ %1").arg(i + 1));
        answer->setMaxLength(kAnswerBoxLength);
        // Every answer box stays in the Tab chain: a student on the keyboard alone must reach
        // Edit5, the only answer box of problems 1 and 2.
        grid->addWidget(answer, row, 1);
        grid->addWidget(label(N("Label", unitLabels[i]), QStringLiteral("нс")), row++, 2);
    }
    grid->setColumnStretch(7, 1);
    problemArea()->addLayout(grid);

    // As they stand on the screen: the given values, the line lengths, the answers.
    QList<QWidget*> tabOrder;
    for (const int n : {2, 3, 4, 11, 12, 13, 14, 15, 16, 5, 6, 7, 8, 9, 10}) {
        tabOrder << control(N("Edit", n));
    }
    setProblemTabOrder(tabOrder);
}

} // namespace lesson2
