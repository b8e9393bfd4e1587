// Lesson 1's problem controls in its main window, as they are laid out: the given values with
// their pictures and symbols, the moduli of problem 3 and the three answer boxes. Which of them a
// problem shows, and with which names, is the handlers' (TForm1.cpp).

#include "lessons/engine/windows/Pictures.h"
#include "lessons/lesson1/app/TForm1.h"

#include <QFontMetrics>
#include <QGridLayout>
#include <QPainter>
#include <algorithm>
#include <map>
#include <string_view>

namespace lesson1 {
namespace {

// The symbol in front of Edit6 ("n=", "N="): drawn with room between the letter and the equals
// sign, where Label10 puts the subscript. Its text stays the caption as it is.
class SymbolLabel final : public QLabel {
public:
    using QLabel::QLabel;
    static constexpr int kGap = 9;

    QString letter() const {
        const qsizetype equals = text().indexOf(u'=');
        return equals < 0 ? text() : text().left(equals);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setFont(font());
        painter.setPen(palette().color(QPalette::WindowText));
        const QFontMetrics metrics(font());
        const int baseline = (height() + metrics.ascent() - metrics.descent()) / 2;
        const QString head = letter();
        painter.drawText(0, baseline, head);
        painter.drawText(metrics.horizontalAdvance(head) + kGap, baseline, text().mid(head.size()));
    }
};

} // namespace

void TForm1::buildProblemArea() {
    auto* grid = new QGridLayout;
    grid->setHorizontalSpacing(8);
    grid->setVerticalSpacing(6);

    const auto picture = [&](const char* name, const QString& accessible) {
        auto* box = lessons::makePictureBox(this, QString::fromUtf8(name), accessible);
        box->setMinimumSize(80, 30);
        return hiddenKeepingPlace(box);
    };
    const auto edit = [&](const char* name, const QString& accessible, bool readOnly) {
        auto* e = new QLineEdit(this);
        e->setObjectName(QString::fromUtf8(name));
        e->setAccessibleName(accessible);
        e->setReadOnly(readOnly);
        e->setFixedWidth(120);
        return hiddenKeepingPlace(e);
    };
    const auto label = [&](const char* name, const char* text) {
        return hiddenKeepingPlace(makeLabel(QString::fromUtf8(name), QString::fromUtf8(text)));
    };

    grid->addWidget(hiddenKeepingPlace(makeGivensHeading()), 0, 0, 1, 8);

    grid->addWidget(picture("Image1", QStringLiteral("Обозначение первого данного")), 1, 0);
    grid->addWidget(edit("Edit5", QStringLiteral("Первое данное"), true), 1, 1);

    // Image6 and the symbol n= with its subscript share the place before Edit6.
    auto* symbolPlace = new QWidget(this);
    symbolPlace->setFixedSize(80, 30);
    auto* image6 = lessons::makePictureBox(symbolPlace, QStringLiteral("Image6"),
                                           QStringLiteral("Обозначение второго данного"));
    hiddenKeepingPlace(image6);
    auto* symbol = new SymbolLabel(QStringLiteral("n="), symbolPlace);
    symbol->setObjectName(QStringLiteral("Label9"));
    symbol->setTextFormat(Qt::PlainText);
    hiddenKeepingPlace(symbol);
    auto* subscript = hiddenKeepingPlace(makeLabel(QStringLiteral("Label10"), QStringLiteral("2")));
    subscript->setParent(symbolPlace);
    QFont symbolFont(QStringLiteral("Times New Roman"));
    symbolFont.setPixelSize(19);
    symbol->setFont(symbolFont);
    QFont subscriptFont = symbolFont;
    subscriptFont.setPixelSize(13);
    subscript->setFont(subscriptFont);
    symbol->setGeometry(4, 2, 70, 26);
    // Label10 is placed behind the letter when a problem shows them (showitems, and showdata for
    // a new symbol). Measuring the letter here would load the symbol's font at the start.
    grid->addWidget(symbolPlace, 2, 0);
    grid->addWidget(edit("Edit6", QStringLiteral("Второе данное"), true), 2, 1);

    grid->addWidget(picture("Image2", QStringLiteral("Обозначение третьего данного")), 3, 0);
    grid->addWidget(edit("Edit7", QStringLiteral("Третье данное"), true), 3, 1);
    grid->addWidget(label("Label11", "мм"), 3, 2);

    // E0 and Ec of problem 3, each with its unit and the exponent 2.
    const auto modulus = [&](const char* symbolName, const char* symbolText, const char* field,
                             const QString& accessible, const char* unitName, const char* powerName,
                             int column) {
        grid->addWidget(label(symbolName, symbolText), 4, column, Qt::AlignRight);
        grid->addWidget(edit(field, accessible, true), 4, column + 1);
        auto* unit = new QHBoxLayout;
        unit->setSpacing(0);
        unit->addWidget(label(unitName, "Н/м"));
        // The exponent alone keeps no place while hidden: lower than the field beside it, and in a
        // cell no wider than the answers' units below it (Eo) or at the end of the row (Ec), it
        // moves no other control when shown. A hidden label is not measured, so its small font
        // loads with problem 3, not at the start.
        auto* power = makeLabel(QString::fromUtf8(powerName), QStringLiteral("2"));
        power->hide();
        QFont small = power->font();
        small.setPixelSize(std::max(8, small.pixelSize() > 0 ? small.pixelSize() * 3 / 4 : 9));
        power->setFont(small);
        unit->addWidget(power, 0, Qt::AlignTop);
        unit->addStretch();
        grid->addLayout(unit, 4, column + 2);
    };
    modulus("Label12", "Eo=", "Edit9", QStringLiteral("Модуль Eo"), "Label13", "Label16", 0);
    modulus("Label14", "Ec=", "Edit11", QStringLiteral("Модуль Ec"), "Label15", "Label17", 3);

    // The prompt keeps its distance from the moduli row of problem 3.
    auto* prompt = makeAnswerPrompt();
    prompt->setContentsMargins(0, 10, 0, 0);
    grid->addWidget(hiddenKeepingPlace(prompt), 5, 0, 1, 8);

    const char* units[] = {"Label5", "Label6", "Label7"};
    const char* answers[] = {"Edit2", "Edit3", "Edit4"};
    const char* pictures[] = {"Image3", "Image4", "Image5"};
    for (int i = 0; i < 3; ++i) {
        grid->addWidget(picture(pictures[i], QStringLiteral("Обозначение ответа %1").arg(i + 1)),
                        6 + i, 0);
        grid->addWidget(edit(answers[i], QStringLiteral("Ответ %1").arg(i + 1), false), 6 + i, 1);
        grid->addWidget(label(units[i], "дБ/км"), 6 + i, 2);
    }
    grid->setColumnStretch(7, 1);
    problemArea()->addLayout(grid);

    // As they stand on the screen: the given values, then the answers.
    QList<QWidget*> tabOrder;
    for (const char* name :
         {"Edit5", "Edit6", "Edit7", "Edit9", "Edit11", "Edit2", "Edit3", "Edit4"}) {
        tabOrder << control(QString::fromUtf8(name));
    }
    setProblemTabOrder(tabOrder);

    // Until a problem names them, each control carries the name of the first problem that shows
    // it; each is named once.
    std::map<std::string_view, std::string_view> firstNames;
    for (int problem = 1; problem <= kProblemCount; ++problem) {
        for (const SpokenName& spoken : FindProblemScreen(problem)->names) {
            firstNames.emplace(spoken.control, spoken.name); // an earlier problem's name stays
        }
    }
    for (const auto& [name, spoken] : firstNames) {
        control(QString::fromUtf8(name.data(), static_cast<qsizetype>(name.size())))
            ->setAccessibleName(
                QString::fromUtf8(spoken.data(), static_cast<qsizetype>(spoken.size())));
    }
}

void TForm1::placeSubscript() {
    auto* symbol = static_cast<SymbolLabel*>(control(QStringLiteral("Label9")));
    const int letter = QFontMetrics(symbol->font()).horizontalAdvance(symbol->letter());
    control(QStringLiteral("Label10"))
        ->setGeometry(symbol->x() + letter, 14, SymbolLabel::kGap + 4, 16);
}

} // namespace lesson1
