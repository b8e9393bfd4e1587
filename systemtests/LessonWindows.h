#pragma once

// The lessons' windows as the in-process system tests build them (WindowSizeTest,
// ScaleDesktopTest): the one table outside the lessons' folders that names their window classes,
// which the registry (a core) cannot know. It needs a row for every program of every lesson of the
// registry; a test fails for a program without one. Everything else (the problems, the results
// window, the solution windows 4.., the demo folder) comes from the registry and the lesson's
// build.

#include "lessons/engine/windows/LessonMainWindow.h"
#include "lessons/lesson1/app/TForm1.h"
#include "lessons/lesson2/app/TForm1.h"

#include <QString>
#include <QStringList>
#include <memory>
#include <string_view>
#include <vector>

namespace systemtests {

// A window of the program beside its results and solution windows, e.g. lesson 1's variant editor.
struct OtherLessonWindow {
    QString row; // "editor": its row is "<lesson>-editor"
    QWidget* (*of)(lessons::LessonMainWindow& form);
    QStringList needed; // the controls that must be in view
};

struct LessonWindowRow {
    std::string_view program; // a program of a descriptor: "lesson1author"
    std::unique_ptr<lessons::LessonMainWindow> (*make)();
    // Whether the desktop test shows this program (one per lesson: the edition with every window).
    bool onDesktop;
    int desktopProblem;          // the problem the desktop test shows
    QStringList problemControls; // in view on it besides "Ответить" and the button row's moves
    std::vector<OtherLessonWindow> others;
};

inline const std::vector<LessonWindowRow>& LessonWindowRows() {
    using namespace Qt::StringLiterals;
    static const std::vector<LessonWindowRow> rows = {
        {"lesson1",
         []() -> std::unique_ptr<lessons::LessonMainWindow> {
             return std::make_unique<lesson1::TForm1>(lesson1::LessonEdition::Student);
         },
         false,
         0,
         {},
         {}},
        {"lesson1author",
         []() -> std::unique_ptr<lessons::LessonMainWindow> {
             return std::make_unique<lesson1::TForm1>(lesson1::LessonEdition::Author);
         },
         true,
         2,
         {u"Button6"_s},
         {{u"editor"_s,
           [](lessons::LessonMainWindow& form) -> QWidget* {
               return static_cast<lesson1::TForm1&>(form).editor();
           },
           {u"Button1"_s, u"Button2"_s, u"Button3"_s}}}},
        {"lesson2",
         []() -> std::unique_ptr<lessons::LessonMainWindow> {
             return std::make_unique<lesson2::TForm1>();
         },
         true,
         3,
         {},
         {}},
    };
    return rows;
}

// The row of program, or nullptr.
inline const LessonWindowRow* FindLessonWindowRow(std::string_view program) {
    for (const LessonWindowRow& row : LessonWindowRows()) {
        if (row.program == program) {
            return &row;
        }
    }
    return nullptr;
}

} // namespace systemtests
