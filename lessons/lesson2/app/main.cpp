// lesson2: practical lesson 2, dispersion in optical cables.

#include "common/core/ConfigFile.h"
#include "common/core/QtTranslations.h"
#include "lessons/journal/core/JournalClient.h"
#include "lessons/lesson2/app/TForm1.h"
#include "lessons/lesson2/core/Lesson2Descriptor.h"

#include <QApplication>

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    common::InstallQtTranslations(app);
    // The message boxes take their title from the application's name. It is set as the name and
    // not as the display name: X11 and Wayland append a display name to every window title
    // ("Результат — Практическое занятие №2"), and the windows carry their own captions.
    QApplication::setApplicationName(QStringLiteral("Практическое занятие №2"));
    lesson2::TForm1 form;
    // With a journal named in the mc.ini beside the program, every check is kept by the recorder.
    form.setJournal(
        lessonjournal::JournalClientFor(lesson2::Descriptor().number, common::OwnFolder()));
    form.showMaximized();
    return QApplication::exec();
}
