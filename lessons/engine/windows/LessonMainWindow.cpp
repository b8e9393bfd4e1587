#include "lessons/engine/windows/LessonMainWindow.h"

#include "common/widgets/ErrorBox.h"
#include "common/widgets/PlainLabel.h"
#include "lessons/engine/windows/Pictures.h"
#include "lessons/engine/windows/SolutionWindow.h"

#include <QAbstractItemView>
#include <QFont>
#include <QItemSelectionModel>
#include <QScrollArea>
#include <stdexcept>
#include <utility>

namespace lessons {

LessonMainWindow::LessonMainWindow(LessonParameters parameters, const LessonWindowTexts& texts,
                                   QWidget* parent)
    : QWidget(parent), run_(std::move(parameters)), shownAtStart_(texts.shownAtStart) {
    setObjectName(QStringLiteral("Form1"));
    setWindowTitle(texts.caption);

    // Everything lies on one sheet that scrolls when the screen (at its scaling) is too small
    // for it, so that no control is ever cut off.
    auto* scroll = new QScrollArea(this);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setFocusPolicy(Qt::NoFocus);
    scroll->setWidgetResizable(true);
    auto* sheet = new QWidget(scroll);
    scroll->setWidget(sheet);
    auto* fill = new QVBoxLayout(this);
    fill->setContentsMargins(0, 0, 0, 0);
    fill->addWidget(scroll);
    auto* column = new QVBoxLayout(sheet);
    column->setContentsMargins(24, 12, 24, 12);

    auto* title = makeLabel(QStringLiteral("Label1"), texts.title);
    QFont titleFont(QStringLiteral("Times New Roman"));
    titleFont.setPixelSize(27);
    titleFont.setBold(true);
    titleFont.setItalic(true);
    title->setFont(titleFont);
    column->addWidget(title, 0, Qt::AlignHCenter);

    auto* nameRow = new QHBoxLayout;
    auto* nameLabel = makeLabel(QStringLiteral("Label2"), QStringLiteral("Ф.И.О."));
    name_ = new QLineEdit(this);
    name_->setObjectName(QStringLiteral("Edit1"));
    name_->setAccessibleName(QStringLiteral("Ф.И.О."));
    name_->setMinimumWidth(360);
    nameLabel->setBuddy(name_);
    nameRow->addWidget(nameLabel);
    nameRow->addWidget(name_);
    nameRow->addStretch();
    column->addLayout(nameRow);

    auto* variantRow = new QHBoxLayout;
    auto* variantLabel = makeLabel(QStringLiteral("Label3"), QStringLiteral("Вариант"));
    variant_ = new QComboBox(this);
    variant_->setObjectName(QStringLiteral("ComboBox1"));
    variant_->setAccessibleName(QStringLiteral("Вариант"));
    variant_->setEditable(false); // a pure drop-down list: the variant always stays 1..10
    variant_->addItems({QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("3"),
                        QStringLiteral("4"), QStringLiteral("5"), QStringLiteral("6"),
                        QStringLiteral("7"), QStringLiteral("8"), QStringLiteral("9"),
                        QStringLiteral("0")});
    variant_->setCurrentIndex(0);
    followListSelection();
    variantLabel->setBuddy(variant_);
    variantRow->addWidget(variantLabel);
    variantRow->addWidget(variant_);
    variantRow->addWidget(makeLabel(QStringLiteral("Label4"),
                                    QStringLiteral("Сооттветствует последней цифре в зачетной "
                                                   "книжке")));
    variantRow->addStretch();
    column->addLayout(variantRow);

    start_ = new QPushButton(QStringLiteral("Начать"), this);
    start_->setObjectName(QStringLiteral("Button1"));
    column->addWidget(start_, 0, Qt::AlignLeft);

    memo_ = new QPlainTextEdit(this);
    memo_->setObjectName(QStringLiteral("Memo1"));
    memo_->setAccessibleName(QStringLiteral("Условие задачи"));
    memo_->setReadOnly(true);
    memo_->setMinimumHeight(110);
    memo_->setMaximumHeight(150);
    setMemoLines(texts.memoBeforeStart);
    column->addWidget(memo_);

    problemArea_ = new QVBoxLayout;
    column->addLayout(problemArea_);

    answer_ = new QPushButton(QStringLiteral("Ответить"), this);
    answer_->setObjectName(QStringLiteral("Button2"));
    column->addWidget(answer_, 0, Qt::AlignLeft);

    column->addWidget(makeLabel(QStringLiteral("Label8"),
                                QStringLiteral("Нажмите кнопку \"Проверка\", если Вы решили все "
                                               "задачи")));

    buttonRow_ = new QHBoxLayout;
    previous_ = new QPushButton(QStringLiteral("Предыдущая задача"), this);
    previous_->setObjectName(QStringLiteral("Button3"));
    next_ = new QPushButton(texts.nextCaption, this);
    next_->setObjectName(QStringLiteral("Button4"));
    check_ = new QPushButton(QStringLiteral("Проверка"), this);
    check_->setObjectName(QStringLiteral("Button5"));
    buttonRow_->addWidget(previous_);
    buttonRow_->addWidget(next_);
    buttonRow_->addWidget(check_);
    buttonRow_->addStretch();
    column->addLayout(buttonRow_);
    column->addStretch();

    connect(start_, &QPushButton::clicked, this, &LessonMainWindow::Button1Click);
    connect(answer_, &QPushButton::clicked, this, &LessonMainWindow::Button2Click);
    connect(previous_, &QPushButton::clicked, this, &LessonMainWindow::Button3Click);
    connect(next_, &QPushButton::clicked, this, &LessonMainWindow::Button4Click);
    connect(check_, &QPushButton::clicked, this, &LessonMainWindow::Button5Click);
    updateButtons();
}

void LessonMainWindow::followListSelection() {
    // A screen reader chooses an item by selecting it in the selector's list (the item's Toggle
    // action, the list's row selection), which by itself only highlights the item. A selection
    // counts as the choice when the list is closed, or when it differs from the item under the
    // pointer or the keys of the open list (which move the current item along with it).
    QAbstractItemView* list = variant_->view();
    connect(list->selectionModel(), &QItemSelectionModel::selectionChanged, this,
            [this, list](const QItemSelection& selected) {
                if (selected.indexes().isEmpty()) {
                    return;
                }
                const QModelIndex chosen = selected.indexes().constFirst();
                const bool listOpen = list->isVisible();
                if (listOpen && chosen == list->currentIndex()) {
                    return;
                }
                variant_->setCurrentIndex(chosen.row());
                if (listOpen) {
                    variant_->hidePopup();
                }
            });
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

void LessonMainWindow::registerForm(int number, QWidget* form) {
    forms_[number] = form;
}

QWidget* LessonMainWindow::form(int number) const {
    const auto it = forms_.find(number);
    if (it == forms_.end()) {
        throw std::logic_error("lesson window: form " + std::to_string(number) +
                               " is not registered");
    }
    return it->second;
}

QWidget* LessonMainWindow::control(const QString& name) const {
    // The secondary windows are children too and reuse names (Label5, Edit2): only controls that
    // sit in this window count.
    for (QWidget* widget : findChildren<QWidget*>(name)) {
        if (widget->window() == this) {
            return widget;
        }
    }
    throw std::logic_error("lesson window: no control " + name.toStdString());
}

void LessonMainWindow::setProblemTabOrder(const QList<QWidget*>& controls) {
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
    memo_->clear();
    for (const auto& line : lines) {
        memo_->appendPlainText(line);
    }
}

QString LessonMainWindow::fieldText(std::string_view field) const {
    auto* edit = qobject_cast<QLineEdit*>(
        control(QString::fromUtf8(field.data(), static_cast<qsizetype>(field.size()))));
    if (edit == nullptr) {
        throw std::logic_error("lesson window: " + std::string(field) + " is not an edit box");
    }
    return edit->text();
}

void LessonMainWindow::updateButtons() {
    const ButtonStates states = run_.buttons();
    start_->setEnabled(states.start);
    previous_->setEnabled(states.previous);
    next_->setEnabled(states.next);
    answer_->setEnabled(states.answer);
    check_->setEnabled(states.check);
}

void LessonMainWindow::displayProblem() {
    showitems(run_.currentProblem());
    showdata(run_.variantNumber(), run_.currentProblem());
}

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
    auto* label = form(text.form)->findChild<QLabel*>(QString::fromStdString(text.label));
    if (label == nullptr) {
        throw std::logic_error("lesson window: form " + std::to_string(text.form) +
                               " has no label " + text.label);
    }
    label->setText(QString::fromStdString(text.text));
}

void LessonMainWindow::setJournal(std::unique_ptr<lessonjournal::JournalClient> journal) {
    journal_ = std::move(journal);
}

void LessonMainWindow::sendToJournal() {
    lessonjournal::JournalCheck sent;
    sent.variant = run_.variantNumber();
    sent.separator = localeDecimalSeparator();
    sent.student = name_->text();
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
        check(run_, [this](const LabelText& text) { writeLabel(text); });
        for (const auto& [number, window] : forms_) {
            if (auto* solution = qobject_cast<SolutionWindow*>(window)) {
                solution->updateDescription();
            }
        }
        auto* results = form(2);
        auto* heading =
            results->findChild<QLabel*>(QString::fromStdString(run_.parameters().headingLabel));
        heading->setText(QString::fromStdString(ResultsHeading(name_->text().toStdString())));
        results->show();
        results->raise();
        results->activateWindow();
        run_.finishCheck();
        for (const auto& field : run_.parameters().disabledAfterCheck) {
            control(QString::fromStdString(field))->setEnabled(false);
        }
    });
    updateButtons();
    if (checking && journal_) {
        sendToJournal();
    }
}

} // namespace lessons
