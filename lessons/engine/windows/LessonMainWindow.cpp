/*
 * Drives a lesson from its buttons: each handler changes the LessonRun, refreshes the buttons from
 * its state and has the derived lesson show the current problem. Controls are found by object
 * name, in this window for input and in the registered forms for results. Handlers do their work
 * inside runGuarded and refresh the buttons again after it, so the buttons match the run even when
 * a step failed. A check fills the result and solution windows, and then goes to the journal if
 * one is set.
 */
#include "lessons/engine/windows/LessonMainWindow.h"

#include "common/widgets/ButtonKeys.h"
#include "common/widgets/ErrorBox.h"
#include "common/widgets/PlainLabel.h"
#include "lessons/engine/windows/DecimalKey.h"
#include "lessons/engine/windows/Pictures.h"
#include "lessons/engine/windows/ResultsWindow.h"
#include "lessons/engine/windows/SolutionWindow.h"
#include "lessons/engine/windows/VariantSelector.h"

#include <QFont>
#include <stdexcept>
#include <utility>

namespace lessons {

LessonMainWindow::LessonMainWindow(LessonParameters parameters, const LessonWindowTexts& texts,
                                   QWidget* parent)
    : QWidget(parent), run_(std::move(parameters)), shownAtStart_(texts.shownAtStart) {
    setObjectName(QStringLiteral("Form1"));
    setWindowTitle(texts.caption);
    common::InstallButtonKeys();

    // setupControls must come first: the memo and the buttons used below do not exist before it.
    // The lesson's virtual methods are not called here, since the derived part is not built yet;
    // the first problem appears on "Начать".
    setupControls(*this, texts);
    setMemoLines(texts.memoBeforeStart);

    connect(start_, &QPushButton::clicked, this, &LessonMainWindow::Button1Click);
    connect(answer_, &QPushButton::clicked, this, &LessonMainWindow::Button2Click);
    connect(previous_, &QPushButton::clicked, this, &LessonMainWindow::Button3Click);
    connect(next_, &QPushButton::clicked, this, &LessonMainWindow::Button4Click);
    connect(check_, &QPushButton::clicked, this, &LessonMainWindow::Button5Click);
    updateButtons();
}

QLabel* LessonMainWindow::makeLabel(const QString& name, const QString& text) {
    return common::MakePlainLabel(this, name, text);
}

QLabel* LessonMainWindow::makeGivensHeading() {
    return makeLabel(QStringLiteral("Label18"),
                     QStringLiteral("Исходные данные для решения задачи:"));
}

QLabel* LessonMainWindow::makeAnswerPrompt() {
    return makeLabel(QStringLiteral("Label19"),
                     QStringLiteral("Введите ниже свой ответ и нажмите кнопку \"Ответить\"!"));
}

// Registering a number again replaces the earlier form. The map holds plain pointers and does not
// delete the forms.
void LessonMainWindow::registerForm(int number, QWidget* form) {
    forms_[number] = form;
}

QWidget* LessonMainWindow::form(int number) const {
    const auto it = forms_.find(number);
    if (it == forms_.end()) {
        throw std::logic_error("lesson window: form " + std::to_string(number) +
                               " is not registered");
    }
    // Callers look up labels in the returned form, so a secondary window must have its controls by
    // then. Other widgets are returned as they are.
    if (const auto* secondary = qobject_cast<const SecondaryWindow*>(it->second)) {
        secondary->ensureControls();
    }
    return it->second;
}

QWidget* LessonMainWindow::hiddenKeepingPlace(QWidget* widget) {
    QSizePolicy policy = widget->sizePolicy();
    policy.setRetainSizeWhenHidden(true);
    widget->setSizePolicy(policy);
    widget->hide();
    return widget;
}

QWidget* LessonMainWindow::control(const QString& name) const {
    // The secondary windows are children too and reuse names (Label5, Edit2): only controls that
    // sit in this window count.
    for (QWidget* widget : findChildren<QWidget*>(name)) {
        // A secondary window is its own window(), even as a child of this one, so its controls
        // fail this test.
        if (widget->window() == this) {
            return widget;
        }
    }
    throw std::logic_error("lesson window: no control " + name.toStdString());
}

void LessonMainWindow::setProblemTabOrder(const QList<QWidget*>& controls) {
    for (const auto& fields : run_.parameters().answerFields) {
        for (const auto& field : fields) {
            if (auto* edit = qobject_cast<QLineEdit*>(control(QString::fromStdString(field)))) {
                TypeLocaleSeparatorFromKeypad(edit);
            }
        }
    }
    // setTabOrder links two widgets at a time, so the pairs must run from front to back: memo, A,
    // B, answer gives memo to A, A to B, B to answer. Layout items without a widget, such as
    // stretches, are skipped.
    QList<QWidget*> chain{memo_};
    chain += controls;
    chain << answer_;
    for (int i = 0; i < buttonRow_->count(); ++i) {
        if (QWidget* button = buttonRow_->itemAt(i)->widget()) {
            chain << button;
        }
    }
    for (qsizetype i = 1; i < chain.size(); ++i) {
        QWidget::setTabOrder(chain[i - 1], chain[i]);
    }
}

void LessonMainWindow::setMemoLines(const QStringList& lines) {
    // One change with the caret on the first line: a screen reader reads the new statement from
    // its start (line by line appends were read from the last line only).
    memo_->setPlainText(lines.join(u'\n'));
    memo_->moveCursor(QTextCursor::Start);
}

QString LessonMainWindow::fieldText(std::string_view field) const {
    // The length is passed along because a string_view need not end in a zero character.
    auto* edit = qobject_cast<QLineEdit*>(
        control(QString::fromUtf8(field.data(), static_cast<qsizetype>(field.size()))));
    if (edit == nullptr) {
        throw std::logic_error("lesson window: " + std::string(field) + " is not an edit box");
    }
    return edit->text();
}

void LessonMainWindow::updateButtons() {
    // The focus is noted before the buttons change, because disabling the focused one moves it at
    // once.
    QWidget* focused = focusWidget();
    const ButtonStates states = run_.buttons();
    start_->setEnabled(states.start);
    previous_->setEnabled(states.previous);
    next_->setEnabled(states.next);
    answer_->setEnabled(states.answer);
    check_->setEnabled(states.check);
    keepFocusInButtonRow(focused);
}

void LessonMainWindow::keepFocusInButtonRow(QWidget* focused) {
    // A disabled button hands the focus on along the Tab chain, which from the last button of the
    // row wraps to "Ф.И.О.". The focus stays in the row instead, on the nearest enabled button,
    // to the right first.
    QList<QWidget*> row;
    for (int i = 0; i < buttonRow_->count(); ++i) {
        if (QWidget* button = buttonRow_->itemAt(i)->widget()) {
            row << button;
        }
    }
    const auto at = row.indexOf(focused);
    // No focus, or focus outside the row, gives -1 and ends here before the pointer is used.
    if (at < 0 || focused->isEnabled()) {
        return;
    }
    // With three buttons and the focus on the middle one, index 1, step 1 tries index 2 and then
    // index 0. If no button qualifies, the focus stays where Qt put it.
    for (qsizetype step = 1; step < row.size(); ++step) {
        for (const qsizetype i : {at + step, at - step}) {
            if (i >= 0 && i < row.size() && row[i]->isEnabled() && row[i]->isVisibleTo(this)) {
                row[i]->setFocus(Qt::TabFocusReason);
                return;
            }
        }
    }
}

// An error thrown by showitems leaves showdata uncalled, so the texts of the previous display
// remain.
void LessonMainWindow::displayProblem() {
    showitems(run_.currentProblem());
    showdata(run_.variantNumber(), run_.currentProblem());
}

// markStarted comes last: if the problem cannot be displayed or a control name is unknown, the run
// is not marked as started. The buttons are refreshed before the display, and again after
// markStarted.
void LessonMainWindow::Button1Click() {
    common::runGuarded([&] {
        run_.begin(variant_->currentIndex());
        updateButtons();
        displayProblem();
        for (const auto& name : shownAtStart_) {
            control(name)->show();
        }
        run_.markStarted();
    });
    updateButtons();
}

void LessonMainWindow::Button3Click() {
    common::runGuarded([&] {
        // The run moves first and returns the name of the answer field to empty. If the display
        // then fails, the run already stands at the new problem. Button4Click works the same way
        // in the other direction.
        const std::string& cleared = run_.previous();
        qobject_cast<QLineEdit*>(control(QString::fromStdString(cleared)))->clear();
        updateButtons();
        displayProblem();
    });
    updateButtons();
}

void LessonMainWindow::Button4Click() {
    common::runGuarded([&] {
        const std::string& cleared = run_.next();
        qobject_cast<QLineEdit*>(control(QString::fromStdString(cleared)))->clear();
        updateButtons();
        displayProblem();
    });
    updateButtons();
}

void LessonMainWindow::Button2Click() {
    common::runGuarded([&] {
        // The run asks for field texts by name through this function and so needs no widgets. Only
        // an empty answer gets a message here.
        const auto texts = [this](std::string_view field) {
            return fieldText(field).toStdString();
        };
        if (run_.storeAnswer(texts, localeDecimalSeparator()) == AnswerOutcome::Empty) {
            common::showMessageWithBeep(QStringLiteral("Вы должны ввести ответ!"));
        }
    });
    updateButtons();
}

void LessonMainWindow::writeLabel(const LabelText& text) {
    // form() has built the window's controls by now, so a label not found means a wrong name, not
    // a window still to be filled.
    auto* label = form(text.form)->findChild<QLabel*>(QString::fromStdString(text.label));
    if (label == nullptr) {
        throw std::logic_error("lesson window: form " + std::to_string(text.form) +
                               " has no label " + text.label);
    }
    label->setText(QString::fromStdString(text.text));
}

// The window takes ownership. A null pointer turns recording off, as Button5Click tests it before
// sending.
void LessonMainWindow::setJournal(std::unique_ptr<lessonjournal::JournalClient> journal) {
    journal_ = std::move(journal);
}

void LessonMainWindow::sendToJournal() {
    lessonjournal::JournalCheck sent;
    sent.variant = run_.variantNumber();
    sent.separator = localeDecimalSeparator();
    sent.student = name_->text();
    // Answers go in problem order from 1, so their position in the list gives the problem. An
    // empty string from Record means success.
    for (int problem = 1; problem <= run_.problemCount(); ++problem) {
        sent.answers.push_back(run_.answerTexts(problem));
    }
    const QString failure = journal_->Record(sent);
    if (!failure.isEmpty()) {
        common::showError(failure);
    }
}

void LessonMainWindow::Button5Click() {
    // Every check the student makes is kept, one that stops at a fault in the formulas too: the
    // recorder judges it again itself.
    const bool checking = run_.buttons().check;
    common::runGuarded([&] {
        // The labels are written first, because the descriptions and row readings that follow are
        // refreshed after a change to them.
        check(run_, [this](const LabelText& text) { writeLabel(text); });
        for (const auto& [number, window] : forms_) {
            if (auto* solution = qobject_cast<SolutionWindow*>(window)) {
                solution->updateDescription();
            }
        }
        auto* results = form(2);
        const QString heading = QString::fromStdString(ResultsHeading(name_->text().toStdString()));
        if (auto* resultsWindow = qobject_cast<ResultsWindow*>(results)) {
            resultsWindow->setHeading(heading);
            resultsWindow->updateRowReadings();
        } else {
            // A results form that is not a ResultsWindow gets its heading in the label the
            // lesson's parameters name.
            results->findChild<QLabel*>(QString::fromStdString(run_.parameters().headingLabel))
                ->setText(heading);
        }
        results->show();
        // The window may still be open behind this one from an earlier check, and show alone would
        // not bring it forward.
        results->raise();
        results->activateWindow();
        // Reached only when the results are on screen: an error above leaves the check unfinished
        // and the fields enabled.
        run_.finishCheck();
        for (const auto& field : run_.parameters().disabledAfterCheck) {
            control(QString::fromStdString(field))->setEnabled(false);
        }
    });
    updateButtons();
    // Outside the guarded part, so that a check which ended in an error is sent too.
    if (checking && journal_) {
        sendToJournal();
    }
}

} // namespace lessons
