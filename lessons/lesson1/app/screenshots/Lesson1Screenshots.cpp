// Renders lesson 1's windows in telling states: `lesson1_screenshots <package> <output folder>`.
// Runs in the installed lesson 1 folder on its demo dano.dat, as a student and an author would.

#include "common/core/AppError.h"
#include "common/core/QtTranslations.h"
#include "common/widgets/ErrorBox.h"
#include "common/widgets/Screenshot.h"
#include "lessons/engine/core/NumberFormat.h"
#include "lessons/engine/core/VariantFile.h"
#include "lessons/engine/windows/Pictures.h"
#include "lessons/lesson1/app/TForm1.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QLineEdit>
#include <QPushButton>
#include <cstdio>
#include <map>
#include <vector>

namespace {

QString outputFolder;
int failures = 0;

void Save(QWidget* window, const QString& name) {
    QApplication::processEvents();
    if (!common::SaveWindow(*window, outputFolder, name + QStringLiteral(".png"))) {
        ++failures;
    }
}

template <class T>
T* Find(QWidget* window, const char* name) {
    for (T* widget : window->findChildren<T*>(QString::fromUtf8(name))) {
        if (widget->window() == window) { // not a control of a window it owns
            return widget;
        }
    }
    throw std::runtime_error(std::string("no control ") + name);
}

void Click(QWidget* window, const char* button) {
    Find<QPushButton>(window, button)->click();
}

void Type(QWidget* window, const char* edit, const QString& text) {
    Find<QLineEdit>(window, edit)->setText(text);
}

// The correct answers of a variant as the results window shows them, to answer right.
std::map<int, std::vector<QString>> CorrectAnswers(int variant) {
    lesson1::VariantTable table;
    lessons::ReadVariantTable(table);
    const char separator = lessons::localeDecimalSeparator();
    std::map<int, std::vector<QString>> answers;
    for (int problem = 1; problem <= lesson1::kProblemCount; ++problem) {
        const std::vector<double> ones(lesson1::kAnswerPlaces, 1.0);
        lesson1::CheckProblem(
            problem, table.record(variant), ones, separator, [&](const lessons::LabelText& label) {
                if (label.role == lessons::LabelRole::CorrectAnswer) {
                    answers[problem].push_back(QString::fromStdString(label.text));
                }
            });
    }
    return answers;
}

void AnswerProblem(lesson1::TForm1& form, const std::vector<QString>& texts) {
    const char* fields[] = {"Edit2", "Edit3", "Edit4"};
    for (std::size_t i = 0; i < texts.size(); ++i) {
        Type(&form, fields[i], texts[i]);
    }
    Click(&form, "Button2");
}

void StudentRun() {
    lesson1::TForm1 form(lesson1::LessonEdition::Student);
    form.resize(1100, 820);
    form.show();
    Type(&form, "Edit1", QStringLiteral("Петров Пётр"));
    Save(&form, QStringLiteral("lesson1-before-start"));
    Find<QComboBox>(&form, "ComboBox1")->setCurrentIndex(2); // variant 3
    Click(&form, "Button1");
    auto correct = CorrectAnswers(3);
    // Problem 1 right, 2 with one wrong value, 3 right, 4 skipped (0), 5 wrong, 6 right.
    const char separator = lessons::localeDecimalSeparator();
    correct[2][1] = QString::fromStdString(lessons::FormatGeneral(0.4L, 3, separator));
    correct[4] = {QStringLiteral("0")};
    correct[5] = {QString::fromStdString(lessons::FormatGeneral(1.5L, 3, separator))};
    for (int problem = 1; problem <= 6; ++problem) {
        AnswerProblem(form, correct[problem]);
        Save(&form, QStringLiteral("lesson1-problem%1").arg(problem));
        if (problem < 6) {
            Click(&form, "Button4");
        }
    }
    Click(&form, "Button5");
    Save(&form, QStringLiteral("lesson1-after-check"));
    Save(form.results(), QStringLiteral("lesson1-results"));
}

void AuthorRun() {
    lesson1::TForm1 form(lesson1::LessonEdition::Author);
    form.resize(1100, 820);
    form.show();
    Type(&form, "Edit1", QStringLiteral("Автор курса"));
    Find<QComboBox>(&form, "ComboBox1")->setCurrentIndex(0);
    Click(&form, "Button1");
    const auto correct = CorrectAnswers(1);
    for (int problem = 1; problem <= 6; ++problem) {
        AnswerProblem(form, correct.at(problem));
        if (problem == 2) {
            Save(&form, QStringLiteral("lesson1author-problem2"));
        }
        if (problem < 6) {
            Click(&form, "Button4");
        }
    }
    Click(&form, "Button5");
    Save(form.results(), QStringLiteral("lesson1author-results"));
    for (int row = 1; row <= 6; ++row) {
        form.results()->ButtonClick(row);
        Save(form.solution(row + 3), QStringLiteral("lesson1-solution%1").arg(row));
    }
    Click(&form, "Button6");
    Click(form.editor(), "Button3");
    Click(form.editor(), "Button1");
    Click(form.editor(), "Button1");
    Save(form.editor(), QStringLiteral("lesson1-editor"));
}

} // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    QApplication app(argc, argv);
    common::InstallQtTranslations(app);
    if (argc != 3) {
        std::fprintf(stderr, "usage: %s PACKAGE_FOLDER OUTPUT_FOLDER\n", argv[0]);
        return 2;
    }
    outputFolder = QDir(QString::fromLocal8Bit(argv[2])).absolutePath();
    QDir().mkpath(outputFolder);
    const QString lessonFolder =
        QDir(QString::fromLocal8Bit(argv[1])).filePath(QStringLiteral(LESSON1_FOLDER));
    if (!QDir::setCurrent(lessonFolder)) {
        std::fprintf(stderr, "no lesson 1 folder %s\n", qPrintable(lessonFolder));
        return 1;
    }
    common::setMessageSink([](const common::Message& message) {
        std::fprintf(stderr, "message: %s\n", qPrintable(message.text));
        ++failures;
    });
    try {
        StudentRun();
        AuthorRun();
    } catch (const std::exception& error) {
        std::fprintf(stderr, "lesson 1 screenshots: %s\n", error.what());
        return 1;
    }
    return failures == 0 ? 0 : 1;
}
