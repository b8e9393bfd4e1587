// lesson2: practical lesson 2, dispersion in optical cables.

#include "lessons/lesson2/app/TForm1.h"

#include <QApplication>

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QApplication::setApplicationDisplayName(QStringLiteral("Практическое занятие №2"));
    lesson2::TForm1 form;
    form.showMaximized();
    return QApplication::exec();
}
