#include "lessons/engine/windows/LessonMainWindowLayout.h"

#include "common/widgets/PlainLabel.h"
#include "lessons/engine/windows/VariantSelector.h"

#include <QFont>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

namespace lessons {

namespace {

// A scroll area that asks for the whole height of its sheet (a plain one asks for a few lines).
class SheetArea final : public QScrollArea {
public:
    using QScrollArea::QScrollArea;
    QSize sizeHint() const override {
        const QSize sheet = widget() != nullptr ? widget()->sizeHint() : QSize();
        return {QScrollArea::sizeHint().width(), sheet.height() + 2 * frameWidth()};
    }
};

QLabel* MakeLabel(QWidget& form, const QString& name, const QString& text) {
    return common::MakePlainLabel(&form, name, text);
}

} // namespace

void LessonMainWindowLayout::setupControls(QWidget& form, const LessonWindowTexts& texts) {
    // The controls down to the problem's lie on a sheet that scrolls when the screen (at its
    // scaling) is too small for it, so that no control is ever cut off; "Ответить" and the
    // navigation buttons stand beneath it, always in view. Where there is room the sheet takes
    // the height of its controls and the buttons follow right after them.
    auto* scroll = new SheetArea(&form);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setFocusPolicy(Qt::NoFocus);
    scroll->setWidgetResizable(true);
    auto* sheet = new QWidget(scroll);
    scroll->setWidget(sheet);
    auto* fill = new QVBoxLayout(&form);
    fill->setContentsMargins(0, 0, 0, 0);
    fill->addWidget(scroll);
    auto* column = new QVBoxLayout(sheet);
    column->setContentsMargins(24, 12, 24, 0);
    auto* footer = new QVBoxLayout;
    footer->setContentsMargins(24, column->spacing(), 24, 12);
    fill->addLayout(footer);
    fill->addStretch(1);

    auto* title = MakeLabel(form, QStringLiteral("Label1"), texts.title);
    QFont titleFont(QStringLiteral("Times New Roman"));
    titleFont.setPixelSize(27);
    titleFont.setBold(true);
    titleFont.setItalic(true);
    title->setFont(titleFont);
    column->addWidget(title, 0, Qt::AlignHCenter);

    auto* nameRow = new QHBoxLayout;
    auto* nameLabel = MakeLabel(form, QStringLiteral("Label2"), QStringLiteral("Ф.И.О."));
    name_ = new QLineEdit(&form);
    name_->setObjectName(QStringLiteral("Edit1"));
    name_->setAccessibleName(QStringLiteral("Ф.И.О."));
    name_->setMinimumWidth(360);
    nameLabel->setBuddy(name_);
    nameRow->addWidget(nameLabel);
    nameRow->addWidget(name_);
    nameRow->addStretch();
    column->addLayout(nameRow);

    auto* variantRow = new QHBoxLayout;
    auto* variantLabel = MakeLabel(form, QStringLiteral("Label3"), QStringLiteral("Вариант"));
    variant_ = new VariantSelector(QStringLiteral("Вариант"), &form);
    variant_->setObjectName(QStringLiteral("ComboBox1"));
    variant_->setEditable(false); // a pure drop-down list: the variant always stays 1..10
    variant_->addItems({QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("3"),
                        QStringLiteral("4"), QStringLiteral("5"), QStringLiteral("6"),
                        QStringLiteral("7"), QStringLiteral("8"), QStringLiteral("9"),
                        QStringLiteral("0")});
    variant_->setCurrentIndex(0);
    variantLabel->setBuddy(variant_);
    variantRow->addWidget(variantLabel);
    variantRow->addWidget(variant_);
    variantRow->addWidget(MakeLabel(form, QStringLiteral("Label4"),
                                    QStringLiteral("Сооттветствует последней цифре в зачетной "
                                                   "книжке")));
    variantRow->addStretch();
    column->addLayout(variantRow);

    start_ = new QPushButton(QStringLiteral("Начать"), &form);
    start_->setObjectName(QStringLiteral("Button1"));
    column->addWidget(start_, 0, Qt::AlignLeft);

    memo_ = new QPlainTextEdit(&form);
    memo_->setObjectName(QStringLiteral("Memo1"));
    memo_->setAccessibleName(QStringLiteral("Условие задачи"));
    memo_->setReadOnly(true);
    memo_->setMinimumHeight(110);
    memo_->setMaximumHeight(150);
    column->addWidget(memo_);

    problemArea_ = new QVBoxLayout;
    column->addLayout(problemArea_);

    column->addStretch();

    answer_ = new QPushButton(QStringLiteral("Ответить"), &form);
    answer_->setObjectName(QStringLiteral("Button2"));
    footer->addWidget(answer_, 0, Qt::AlignLeft);

    footer->addWidget(MakeLabel(form, QStringLiteral("Label8"),
                                QStringLiteral("Нажмите кнопку \"Проверка\", если Вы решили все "
                                               "задачи")));

    buttonRow_ = new QHBoxLayout;
    previous_ = new QPushButton(QStringLiteral("Предыдущая задача"), &form);
    previous_->setObjectName(QStringLiteral("Button3"));
    next_ = new QPushButton(texts.nextCaption, &form);
    next_->setObjectName(QStringLiteral("Button4"));
    check_ = new QPushButton(QStringLiteral("Проверка"), &form);
    check_->setObjectName(QStringLiteral("Button5"));
    buttonRow_->addWidget(previous_);
    buttonRow_->addWidget(next_);
    buttonRow_->addWidget(check_);
    buttonRow_->addStretch();
    footer->addLayout(buttonRow_);
}

} // namespace lessons
