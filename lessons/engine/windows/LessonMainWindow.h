#pragma once

// The main window (TForm1) shared by the lesson programs.
//
// How a lesson plugs in: derive from LessonMainWindow, pass the lesson's LessonParameters (see
// lessons/engine/core/LessonRun.h) and LessonWindowTexts, build the lesson's problem controls into
// problemArea() (their object names are the ones the parameters name), register the results
// window as form 2 and the solution windows as forms 4, 5, ... with registerForm(), and implement
//   showitems(problem)          pictures and visibility of a problem; may throw common::AppError
//                               (a picture that cannot be opened), which stops the display;
//   showdata(variant, problem)  re-reads the variant file and writes statement, symbols, givens;
//   check(run, sink)            the lesson's check of every problem; texts go to sink, which puts
//                               them into the labels of the registered forms.
// The window does the rest: "Начать", the moves, "Ответить" with its emptiness test and its stop
// at a field that does not parse, "Проверка" with the heading and the results window, and the
// enabling of the buttons from the LessonRun's state. Every handler runs through
// common::runGuarded, so an error shows in the error box and ends that handler. The shared
// controls and their places are LessonMainWindowLayout's.

#include "lessons/engine/core/LabelText.h"
#include "lessons/engine/core/LessonRun.h"
#include "lessons/engine/windows/LessonMainWindowLayout.h"
#include "lessons/journal/core/JournalClient.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStringList>
#include <QVBoxLayout>
#include <QWidget>
#include <map>
#include <memory>

namespace lessons {

class LessonMainWindow : public QWidget, private LessonMainWindowLayout {
    Q_OBJECT
public:
    LessonMainWindow(LessonParameters parameters, const LessonWindowTexts& texts,
                     QWidget* parent = nullptr);

    const LessonRun& run() const { return run_; }

    // Secondary forms by number: 2 the results window, 4.. the solution windows; a secondary
    // window is handed out with its controls.
    void registerForm(int number, QWidget* form);
    QWidget* form(int number) const;

    // The lessons' journal: each check is sent to it once the results window shows, and a
    // failure to keep it is told after that. Without one (the default) nothing is recorded.
    void setJournal(std::unique_ptr<lessonjournal::JournalClient> journal);

    // The handlers of the fixed buttons.
    void Button1Click(); // "Начать"
    void Button2Click(); // "Ответить"
    void Button3Click(); // "Предыдущая задача"
    void Button4Click(); // "Следующая задача"
    void Button5Click(); // "Проверка"

protected:
    virtual void showitems(int problem) = 0;
    virtual void showdata(int variant, int problem) = 0;
    virtual void check(const LessonRun& run, const LabelSink& sink) = 0;

    // Where the lesson lays out its problem controls, between Memo1 and "Ответить".
    QVBoxLayout* problemArea() const { return problemArea_; }
    // The row of "Предыдущая задача", "Следующая задача", "Проверка"; a lesson may add buttons.
    QHBoxLayout* buttonRow() const { return buttonRow_; }
    QPlainTextEdit* memo() const { return memo_; }
    // Memo1 := the lines, one after the other.
    void setMemoLines(const QStringList& lines);

    // Tab walks the window top to bottom: Edit1, ComboBox1, "Начать", Memo1, then the lesson's
    // problem controls in the order given (as they stand on the screen), "Ответить" and the
    // buttons of the button row. Called once the problem controls are built; without it they
    // would come after the buttons created before them. It also makes the keypad's decimal key
    // type the locale's separator in the answer fields.
    void setProblemTabOrder(const QList<QWidget*>& controls);

    // The control of the main window with that object name, or an std::logic_error.
    QWidget* control(const QString& name) const;

    // Hides a problem control that a problem screen shows, keeping its place in the layout, so
    // that the controls around it stay where they are from screen to screen; returns it.
    static QWidget* hiddenKeepingPlace(QWidget* widget);

    // A plain-text label of this window; Label18 and Label19 carry the texts both lessons share.
    QLabel* makeLabel(const QString& name, const QString& text);
    QLabel* makeGivensHeading(); // Label18
    QLabel* makeAnswerPrompt();  // Label19

private:
    void updateButtons();
    void keepFocusInButtonRow(QWidget* focused);
    void displayProblem();
    void writeLabel(const LabelText& text);
    void sendToJournal();
    QString fieldText(std::string_view field) const;

    LessonRun run_;
    std::unique_ptr<lessonjournal::JournalClient> journal_;
    QStringList shownAtStart_;
    std::map<int, QWidget*> forms_;
};

} // namespace lessons
