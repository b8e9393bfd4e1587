#include "lessons/lesson1/app/TForm1.h"

#include "lessons/engine/core/VariantFile.h"
#include "lessons/engine/windows/Pictures.h"

#include <algorithm>
#include <array>

namespace lesson1 {
namespace {

lessons::LessonWindowTexts Lesson1Texts() {
    lessons::LessonWindowTexts texts;
    texts.caption = QStringLiteral("Практическое занятие №1");
    texts.title = QStringLiteral("Расчет затухания в оптических кабелях");
    for (const auto line : MemoBeforeStart()) {
        texts.memoBeforeStart << QString::fromUtf8(line.data(),
                                                   static_cast<qsizetype>(line.size()));
    }
    // Edit2 is the answer field of every problem: it appears with the start and stays.
    texts.shownAtStart = {QStringLiteral("Label5"), QStringLiteral("Edit2"),
                          QStringLiteral("Label18"), QStringLiteral("Label19")};
    return texts;
}

QString Q(std::string_view text) {
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

} // namespace

TForm1::TForm1(LessonEdition edition, QWidget* parent)
    : lessons::LessonMainWindow(Lesson1Parameters(), Lesson1Texts(), parent), edition_(edition) {
    buildProblemArea();

    auto* results = new TForm2(this);
    registerForm(2, results);
    const std::array<lessons::SolutionWindow*, 6> solutions{new TForm4(this), new TForm5(this),
                                                            new TForm6(this), new TForm7(this),
                                                            new TForm8(this), new TForm9(this)};
    for (int n = 0; n < 6; ++n) {
        registerForm(n + 4, solutions[static_cast<std::size_t>(n)]);
        results->setSolutionWindow(n + 1, solutions[static_cast<std::size_t>(n)]);
    }

    if (edition_ == LessonEdition::Author) {
        editor_ = new TForm10(this);
        auto* variants = new QPushButton(QStringLiteral("Варианты"), this);
        variants->setObjectName(QStringLiteral("Button6"));
        buttonRow()->insertWidget(3, variants);
        connect(variants, &QPushButton::clicked, this, &TForm1::Button6Click);
    }
}

TForm2* TForm1::results() const {
    return static_cast<TForm2*>(form(2));
}

lessons::SolutionWindow* TForm1::solution(int number) const {
    return static_cast<lessons::SolutionWindow*>(form(number));
}

TForm10* TForm1::editor() const {
    if (editor_ != nullptr) {
        editor_->ensureControls();
    }
    return editor_;
}

void TForm1::applySpokenNames(const ProblemScreen& screen) {
    for (const SpokenName& spoken : screen.names) {
        control(Q(spoken.control))->setAccessibleName(Q(spoken.name));
    }
}

void TForm1::Button6Click() {
    if (editor_ != nullptr) {
        editor_->showNonModal();
    }
}

void TForm1::showitems(int problem) {
    const ProblemScreen* screen = FindProblemScreen(problem);
    if (screen == nullptr) {
        return;
    }
    for (const PictureLoad& load : screen->pictures) {
        lessons::loadPicture(qobject_cast<QLabel*>(control(Q(load.box))), Q(load.file));
    }
    applySpokenNames(*screen);
    for (const auto name : ProblemControls()) {
        const bool shown = std::find(screen->visible.begin(), screen->visible.end(), name) !=
                           screen->visible.end();
        control(Q(name))->setVisible(shown);
    }
    placeSubscript();
}

void TForm1::showdata(int variant, int problem) {
    lessons::ReadVariantTable(table_);
    const ProblemScreen* screen = FindProblemScreen(problem);
    if (screen == nullptr) {
        return;
    }
    if (!screen->answerUnit.empty()) {
        qobject_cast<QLabel*>(control(QStringLiteral("Label5")))->setText(Q(screen->answerUnit));
    }
    if (!screen->symbol.empty()) {
        qobject_cast<QLabel*>(control(QStringLiteral("Label9")))->setText(Q(screen->symbol));
        qobject_cast<QLabel*>(control(QStringLiteral("Label10")))->setText(Q(screen->subscript));
        placeSubscript();
    }
    QStringList lines;
    for (const auto& line : StatementLines(*screen, edition_)) {
        lines << QString::fromStdString(line);
    }
    setMemoLines(lines);
    const char separator = lessons::localeDecimalSeparator();
    for (const auto& given : FillGivens(problem, table_.record(variant), edition_, separator)) {
        qobject_cast<QLineEdit*>(control(Q(given.field)))
            ->setText(QString::fromStdString(given.text));
    }
}

void TForm1::check(const lessons::LessonRun& run, const lessons::LabelSink& sink) {
    const char separator = lessons::localeDecimalSeparator();
    const VariantRecord& record = table_.record(run.variantNumber());
    for (int problem = 1; problem <= kProblemCount; ++problem) {
        CheckProblem(problem, record, run.answers(problem), separator, sink);
    }
}

} // namespace lesson1
