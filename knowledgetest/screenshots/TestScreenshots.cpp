// Renders the knowledge test on the installed demo questions: a question with its options, a
// question with its page, the pass panel, the review, the statistics grid and the fail panel.
// The installed folder is copied first, so the installed tables get no rows.
// Usage: knowledgetest_screenshots <installed package folder> <output folder>

#include "common/core/ConfigFile.h"
#include "common/core/QtTranslations.h"
#include "common/web/PageControl.h"
#include "common/widgets/Screenshot.h"
#include "knowledgetest/core/StatTables.h"
#include "knowledgetest/windows/TForm1.h"

#include <QApplication>
#include <QDir>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QFile>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QTemporaryDir>
#include <cstdio>
#include <functional>

using namespace Qt::StringLiterals;
using namespace knowledgetest;

namespace {

bool WaitFor(const std::function<bool()>& condition, int timeoutMs = 20000) {
    QElapsedTimer clock;
    clock.start();
    while (!condition()) {
        if (clock.elapsed() > timeoutMs) {
            std::fprintf(stderr, "timed out waiting\n");
            return false;
        }
        common::Pause(20);
    }
    return true;
}

void CopyFolder(const QString& from, const QString& to) {
    QDirIterator it(from, QDir::Files | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString file = it.next();
        const QString target = to + QDir(from).relativeFilePath(file);
        QDir().mkpath(QFileInfo(target).path());
        QFile::copy(file, target);
    }
}

// The copied folder asks two questions: the first of the installed file without a page and
// the first with one, as q1 and q2.
bool PrepareTwoQuestions(const QString& folder, int nErrors) {
    const common::ConfigFile installed(folder + u"questions.ini"_s);
    QString withoutPage, withPage;
    for (int n = 1; n < 200 && (withoutPage.isEmpty() || withPage.isEmpty()); ++n) {
        const QString section = u"q"_s + QString::number(n);
        if (installed.readText(section, u"q"_s).isEmpty()) {
            continue;
        }
        const bool hasPage = !installed.readText(section, u"FileHTML"_s).isEmpty();
        QString& slot = hasPage ? withPage : withoutPage;
        if (!slot.isEmpty()) {
            continue;
        }
        slot = QString();
        for (const QString& key : {u"q"_s, u"a1"_s, u"a2"_s, u"a3"_s, u"a4"_s, u"a5"_s, u"ta"_s,
                                   u"FileHTML"_s, u"PathHTML"_s}) {
            const QString value = installed.readText(section, key);
            if (!value.isEmpty()) {
                slot += key + u'=' + value + u'\n';
            }
        }
    }
    if (withoutPage.isEmpty() || withPage.isEmpty()) {
        std::fprintf(stderr, "the installed questions have no question with and without a page\n");
        return false;
    }
    QFile questions(folder + u"shots.ini"_s);
    QFile mc(folder + u"mc.ini"_s);
    if (!questions.open(QIODevice::WriteOnly) || !mc.open(QIODevice::WriteOnly)) {
        return false;
    }
    questions.write((u"[q1]\n"_s + withoutPage + u"\n[q2]\n"_s + withPage).toUtf8());
    mc.write(u"[Files]\nFileAnsQuest=shots.ini\nFileInfReg=registration.ini\nw=data/results.db\n"
             u"FileTestTable=data/answers.db\nFileEnableAccess=data/access.ini\n"
             u"[TestSettings]\nNQuestions=3\nNQuestionsTest=2\nNErrors=%1\n"
             u"[MiscSettings]\nSpeedShift=12\nDelayItem=50\n"_s.arg(nErrors)
                 .toUtf8());
    return true;
}

void FreshTables(const QString& folder) {
    QDir().mkpath(folder + u"data"_s);
    QFile::remove(folder + u"data/answers.db"_s);
    QFile::remove(folder + u"data/results.db"_s);
    CreateTableFile(TableKind::AnswerLog, folder + u"data/answers.db"_s);
    CreateTableFile(TableKind::ResultTable, folder + u"data/results.db"_s);
    const std::vector<ResultRow> earlier{
        {QDate(2026, 12, 14),
         QTime(10, 12, 40),
         {u"Кузнецов"_s, u"Илья"_s, u"Петрович"_s, u"РТ-31"_s, u"12"_s},
         8,
         2,
         4},
        {QDate(2026, 12, 14),
         QTime(10, 31, 5),
         {u"Морозова"_s, u"Дарья"_s, u"Олеговна"_s, u"РТ-31"_s, u"33"_s},
         5,
         5,
         3},
        {QDate(2026, 12, 15),
         QTime(9, 2, 17),
         {u"Лебедев"_s, u"Артём"_s, u"Сергеевич"_s, u"РТ-32"_s, u"08"_s},
         10,
         0,
         5},
        {QDate(2026, 12, 18),
         QTime(14, 45, 51),
         {u"Новикова"_s, u"Елена"_s, u"Андреевна"_s, u"РТ-32"_s, u"21"_s},
         6,
         4,
         3},
    };
    for (const ResultRow& row : earlier) {
        AppendResult(folder + u"data/results.db"_s, row);
    }
}

struct Shooter {
    QString out;
    bool ok = true;
    void save(TForm1& form, const QString& name) { ok &= common::SaveWindow(form, out, name); }
};

// Waits until the question on screen is ready to answer, its text in place.
bool WaitForQuestion(TForm1& form) {
    auto* answer = form.findChild<QPushButton*>(u"BitBtn1"_s);
    auto* text = form.findChild<QLabel*>(u"Label2"_s);
    return WaitFor([&] { return answer->isEnabled() && text->x() == 0; });
}

// The right option of the question on screen, from the copied question file (the window never
// knows it).
int RightOptionOnScreen(TForm1& form, const QString& folder) {
    const common::ConfigFile questions(folder + u"shots.ini"_s);
    return RightOption(
        questions.readText(u"q"_s + QString::number(form.run()->currentQuestion()), u"ta"_s));
}

void Answer(TForm1& form, const QString& folder, bool right) {
    const int rightOption = RightOptionOnScreen(form, folder);
    const int option = right ? rightOption : rightOption % 5 + 1;
    form.findChild<QRadioButton*>(u"RadioButton"_s + QString::number(option))->click();
    form.findChild<QPushButton*>(u"BitBtn1"_s)->click();
}

} // namespace

int main(int argc, char** argv) {
    common::PrepareWebEngine();
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    QApplication app(argc, argv);
    common::InstallQtTranslations(app);
    // The application name, not the display name: X11 would add that to the window caption.
    QApplication::setApplicationName(u"Тест"_s);
    if (argc != 3) {
        std::fprintf(stderr, "usage: %s <package folder> <output folder>\n", argv[0]);
        return 2;
    }
    QTemporaryDir temp;
    const QString folder = temp.path() + u"/test/"_s;
    CopyFolder(QString::fromLocal8Bit(argv[1]) + u"/test/"_s, folder);
    QDir::setCurrent(folder); // as the shell starts the test
    Shooter shots{QString::fromLocal8Bit(argv[2])};

    // A passed test: both questions right, then the review and the statistics.
    if (!PrepareTwoQuestions(folder, 1)) {
        return 1;
    }
    FreshTables(folder);
    {
        TForm1 form(folder);
        form.show();
        for (int i = 0; i < 2; ++i) {
            shots.ok &= WaitForQuestion(form);
            const bool hasPage = form.run()->currentQuestion() == 2;
            if (hasPage) {
                auto* panel = form.findChild<QWidget*>(u"Panel12"_s);
                shots.ok &= WaitFor([&] { return panel->isVisible(); });
                common::Pause(1500);
            }
            form.findChild<QRadioButton*>(u"RadioButton"_s +
                                          QString::number(RightOptionOnScreen(form, folder)))
                ->click();
            shots.save(form, hasPage ? u"test-question-page.png"_s : u"test-question.png"_s);
            form.findChild<QPushButton*>(u"BitBtn1"_s)->click();
            if (i == 0) {
                // At once: the verdict is on screen as the click returns, and the options start
                // to go 50 ms later (a pause here caught some of them gone, some not).
                shots.save(form, u"test-verdict.png"_s);
            }
        }
        common::Pause(300);
        shots.save(form, u"test-passed.png"_s);

        form.findChild<QPushButton*>(u"BitBtn2"_s)->click();
        while (form.run()->drawnQuestion(form.run()->reviewIndex()) != 2) {
            form.findChild<QPushButton*>(u"BitBtn6"_s)->click();
        }
        auto* reviewPage = form.findChild<QWidget*>(u"Panel11"_s);
        shots.ok &= WaitFor([&] { return reviewPage->isVisible(); });
        common::Pause(1500);
        shots.save(form, u"test-review.png"_s);
        form.findChild<QPushButton*>(u"BitBtn7"_s)->click();

        form.findChild<QPushButton*>(u"BitBtn4"_s)->click();
        common::Pause(300);
        shots.save(form, u"test-statistics.png"_s);
    }

    // A failed test: both answers wrong.
    if (!PrepareTwoQuestions(folder, 0)) {
        return 1;
    }
    {
        TForm1 form(folder);
        form.show();
        for (int i = 0; i < 2; ++i) {
            shots.ok &= WaitForQuestion(form);
            Answer(form, folder, false);
        }
        common::Pause(300);
        shots.save(form, u"test-failed.png"_s);
    }
    return shots.ok ? 0 : 1;
}
