#pragma once

// LessonMainWindowLayout: the controls every lesson's main window shares, as they are laid out,
// apart from what the window does with them (LessonMainWindow.cpp). setupControls() creates the
// title, "Ф.И.О.", the variant selector, "Начать", Memo1, the place of the lesson's problem
// controls, "Ответить" and the button row, with their object names, texts and fonts, in the
// order that gives the Tab chain. LessonMainWindow inherits it privately.

#include <QString>
#include <QStringList>

class QComboBox;
class QHBoxLayout;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QVBoxLayout;
class QWidget;

namespace lessons {

struct LessonWindowTexts {
    QString caption; // "Практическое занятие №1"
    QString title; // Label1, "Расчет затухания в оптических кабелях"
    QStringList memoBeforeStart; // Memo1's text until the start, line by line
    QString nextCaption = QStringLiteral("Следующая задача");
    QStringList shownAtStart; // controls the start shows, e.g. "Label5", "Label18", "Label19"
};

class LessonMainWindowLayout {
protected:
    // Creates the controls on form.
    void setupControls(QWidget& form, const LessonWindowTexts& texts);

    QVBoxLayout* problemArea_ = nullptr;
    QHBoxLayout* buttonRow_ = nullptr;
    QPlainTextEdit* memo_ = nullptr;
    QLineEdit* name_ = nullptr;
    QComboBox* variant_ = nullptr;
    QPushButton* start_ = nullptr;
    QPushButton* answer_ = nullptr;
    QPushButton* previous_ = nullptr;
    QPushButton* next_ = nullptr;
    QPushButton* check_ = nullptr;
};

} // namespace lessons
