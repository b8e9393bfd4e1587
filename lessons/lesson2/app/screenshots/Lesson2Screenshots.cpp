// Renders lesson 2 as installed, on its demo data: the main window before the start and on each
// problem, the results window after a check, and the three worked solutions.
// Usage: lesson2_screenshots <installed package folder> <output folder>

#include "common/core/QtTranslations.h"
#include "common/widgets/ErrorBox.h"
#include "common/widgets/Screenshot.h"
#include "lessons/engine/windows/Pictures.h"
#include "lessons/lesson2/app/TForm1.h"

#include <QApplication>
#include <QDir>
#include <QLineEdit>
#include <cstdio>

using namespace Qt::StringLiterals;

namespace {

void Type(lesson2::TForm1& form, const QString& edit, QString text) {
    text.replace(u'.', QChar::fromLatin1(lessons::localeDecimalSeparator()));
    form.findChild<QLineEdit*>(edit)->setText(text);
}

} // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    common::InstallQtTranslations(app);
    if (argc != 3) {
        std::fprintf(stderr, "usage: %s <package folder> <output folder>\n", argv[0]);
        return 2;
    }
    const QString folder = QString::fromLocal8Bit(argv[1]) + u"/lessons/lesson2"_s;
    const QString out = QDir(QString::fromLocal8Bit(argv[2])).absolutePath();
    if (!QDir::setCurrent(folder)) {
        std::fprintf(stderr, "no lesson 2 folder at %s\n", qPrintable(folder));
        return 1;
    }
    bool ok = true;
    common::setMessageSink([&](const common::Message& message) {
        std::fprintf(stderr, "message: %s\n", qPrintable(message.text));
        ok = false;
    });

    lesson2::TForm1 form;
    form.resize(1180, 980);
    form.show();
    common::Pause(200);
    ok &= common::SaveWindow(form, out, u"lesson2-start.png"_s);

    form.findChild<QLineEdit*>(u"Edit1"_s)->setText(u"Иванов Иван Иванович"_s);
    form.Button1Click();
    common::Pause(100);
    ok &= common::SaveWindow(form, out, u"lesson2-problem1.png"_s);
    Type(form, u"Edit5"_s, u"210"_s);
    form.Button2Click();

    form.Button4Click();
    common::Pause(100);
    Type(form, u"Edit5"_s, u"4300"_s); // a wrong answer, to show both verdicts
    ok &= common::SaveWindow(form, out, u"lesson2-problem2.png"_s);
    form.Button2Click();

    form.Button4Click();
    const char* answers[] = {"33.3", "66.7", "149", "1.67", "5", "10"};
    for (int i = 0; i < 6; ++i) {
        Type(form, u"Edit%1"_s.arg(i + 5), QString::fromLatin1(answers[i]));
    }
    common::Pause(100);
    ok &= common::SaveWindow(form, out, u"lesson2-problem3.png"_s);
    form.Button2Click();

    form.Button5Click();
    common::Pause(100);
    ok &= common::SaveWindow(form, out, u"lesson2-checked.png"_s);
    ok &= common::SaveWindow(*form.results(), out, u"lesson2-results.png"_s);
    for (int row = 1; row <= 3; ++row) {
        form.results()->ButtonClick(row);
        common::Pause(100);
        ok &=
            common::SaveWindow(*form.solution(row + 3), out, u"lesson2-solution%1.png"_s.arg(row));
    }
    return ok ? 0 : 1;
}
