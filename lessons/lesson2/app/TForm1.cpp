#include "lessons/lesson2/app/TForm1.h"

#include "lessons/engine/core/VariantFile.h"
#include "lessons/engine/windows/Pictures.h"
#include "lessons/lesson2/core/Lesson2Screens.h"

#include <array>

namespace lesson2 {
namespace {

QString Q(std::string_view text) {
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

lessons::LessonWindowTexts Lesson2Texts() {
    lessons::LessonWindowTexts texts;
    texts.caption = QStringLiteral("Практическое занятие №2");
    texts.title = QStringLiteral("Расчет дисперсии в оптических кабелях");
    for (const auto line : MemoBeforeStart()) {
        texts.memoBeforeStart << Q(line);
    }
    texts.nextCaption = QStringLiteral("Cледующая задача"); // its first letter is a Latin C
    texts.shownAtStart = {QStringLiteral("Label5"), QStringLiteral("Label18"),
                          QStringLiteral("Label19")};
    return texts;
}

} // namespace

TForm1::TForm1(QWidget* parent)
    : lessons::LessonMainWindow(Lesson2Parameters(), Lesson2Texts(), parent) {
    buildProblemArea();

    auto* results = new TForm2(this);
    registerForm(2, results);
    const std::array<lessons::SolutionWindow*, 3> solutions{new TForm4(this), new TForm5(this),
                                                            new TForm6(this)};
    for (int n = 0; n < 3; ++n) {
        registerForm(n + 4, solutions[static_cast<std::size_t>(n)]);
        results->setSolutionWindow(n + 1, solutions[static_cast<std::size_t>(n)]);
    }
}

TForm2* TForm1::results() const {
    return static_cast<TForm2*>(form(2));
}

lessons::SolutionWindow* TForm1::solution(int number) const {
    return static_cast<lessons::SolutionWindow*>(form(number));
}

void TForm1::showitems(int problem) {
    const ProblemScreen* screen = FindProblemScreen(problem);
    if (screen == nullptr) {
        return;
    }
    for (const PictureLoad& load : screen->pictures) {
        auto* box = qobject_cast<QLabel*>(control(Q(load.box)));
        lessons::loadPicture(box, Q(load.file));
        box->setAccessibleName(Q(load.name));
        box->show();
    }
    for (const AnswerField& answer : screen->answerFields) {
        control(Q(answer.field))->setAccessibleName(Q(answer.name));
    }
    for (const auto name : screen->shown) {
        control(Q(name))->show();
    }
    for (const auto name : screen->hidden) {
        control(Q(name))->hide();
    }
}

void TForm1::showdata(int variant, int problem) {
    lessons::ReadVariantTable(table_);
    const ProblemScreen* screen = FindProblemScreen(problem);
    if (screen == nullptr) {
        return;
    }
    qobject_cast<QLabel*>(control(QStringLiteral("Label5")))->setText(Q(screen->answerUnit));
    QStringList lines;
    for (const auto line : screen->statement) {
        lines << Q(line);
    }
    setMemoLines(lines);
    const char separator = lessons::localeDecimalSeparator();
    for (const auto& given : FillGivens(problem, table_.record(variant), separator)) {
        auto* box = qobject_cast<QLineEdit*>(control(Q(given.field)));
        box->setText(QString::fromStdString(given.text));
        box->setAccessibleName(Q(given.name));
    }
}

void TForm1::check(const lessons::LessonRun& run, const lessons::LabelSink& sink) {
    const char separator = lessons::localeDecimalSeparator();
    const VariantRecord& record = table_.record(run.variantNumber());
    for (int problem = 1; problem <= kProblemCount; ++problem) {
        CheckProblem(problem, record, run.answers(problem), separator, sink);
    }
}

} // namespace lesson2
