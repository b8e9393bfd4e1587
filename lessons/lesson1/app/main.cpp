// lesson1 and lesson1author: one source, the edition chosen at build time (LESSON1_EDITION).

#include "common/core/ConfigFile.h"
#include "common/core/QtTranslations.h"
#include "lessons/journal/core/JournalClient.h"
#include "lessons/lesson1/app/TForm1.h"
#include "lessons/lesson1/core/Lesson1Descriptor.h"

#include <QApplication>

#ifndef LESSON1_EDITION
#error "LESSON1_EDITION must name the edition: Student or Author"
#endif

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    common::InstallQtTranslations(app);
    // The name error boxes carry in their title bar. It is the application's name, not its display
    // name: the X11 and Wayland platforms append a display name to every window's caption
    // ("Результат — Практическое занятие №1"), and each window keeps its own caption.
    QApplication::setApplicationName(QStringLiteral("Практическое занятие №1"));
    lesson1::TForm1 form(lesson1::LessonEdition::LESSON1_EDITION);
    // With a journal named in the mc.ini beside the program, every check is kept by the recorder.
    form.setJournal(
        lessonjournal::JournalClientFor(lesson1::Descriptor().number, common::OwnFolder()));
    form.showMaximized();
    return QApplication::exec();
}
