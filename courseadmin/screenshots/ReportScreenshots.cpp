// Renders the item-analysis report as a teacher's browser shows it: a class of three groups takes
// the installed demo test over three days (answers drawn with a fixed seed from each student's
// ability and each question's difficulty), `courseadmin report` writes its page, and the browser
// engine the package ships renders the page offscreen: its top and its question table.
// Usage: courseadmin_report_screenshots <installed package folder> <output folder>

#include "common/core/ConfigFile.h"
#include "common/web/PageControl.h"
#include "common/widgets/Screenshot.h"
#include "courseadmin/Command.h"
#include "knowledgetest/core/Grading.h"
#include "knowledgetest/core/StatTables.h"

#include <QApplication>
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QTemporaryDir>
#include <QTimer>
#include <QUrl>
#include <QWebEngineView>
#include <cmath>
#include <cstdio>
#include <numeric>
#include <random>
#include <sstream>

using namespace Qt::StringLiterals;

namespace {

// A class's tests on the demo bank, written into fresh tables of a copy of the test folder.
bool MakeClass(const QString& installedTest, const QString& folder) {
    for (const QString& name : {u"mc.ini"_s, u"questions.ini"_s}) {
        if (!QFile::copy(installedTest + name, folder + name)) {
            return false;
        }
    }
    QDir(folder).mkpath(u"data"_s);
    using knowledgetest::TableKind;
    const QString answers = folder + u"data/answers.db"_s;
    const QString results = folder + u"data/results.db"_s;
    knowledgetest::CreateTableFile(TableKind::AnswerLog, answers);
    knowledgetest::CreateTableFile(TableKind::ResultTable, results);

    std::array<int, 51> rightOption{};
    const common::ConfigFile bank(folder + u"questions.ini"_s);
    for (int q = 1; q <= 50; ++q) {
        rightOption[q] =
            knowledgetest::RightOption(bank.readText(u"q"_s + QString::number(q), u"ta"_s));
    }
    std::mt19937 random(20261221);
    std::uniform_real_distribution<double> unit(0, 1);
    std::array<double, 51> difficulty{};
    for (double& d : difficulty) {
        d = unit(random) * 1.6 - 0.8;
    }
    const QStringList groups{u"РТ-31"_s, u"РТ-32"_s, u"СК-21"_s};
    const QStringList surnames{u"Иванов"_s,  u"Петрова"_s, u"Сидоров"_s, u"Кузнецова"_s,
                               u"Смирнов"_s, u"Попова"_s,  u"Волков"_s,  u"Лебедева"_s};
    for (int g = 0; g < groups.size(); ++g) {
        for (int s = 0; s < surnames.size(); ++s) {
            const knowledgetest::RegistrationRecord student{
                surnames[s], u"Студент"_s, u"Тестович"_s, groups[g], QString::number(10 + s)};
            const double ability = unit(random) * 2.0 - 1.1 + 0.3 * g;
            const QDate date(2026, 12, 14 + g);
            std::vector<int> numbers(50);
            std::iota(numbers.begin(), numbers.end(), 1);
            std::shuffle(numbers.begin(), numbers.end(), random);
            int right = 0;
            for (int n = 0; n < 10; ++n) {
                const int q = numbers[static_cast<std::size_t>(n)];
                const double p = 1.0 / (1.0 + std::exp(-(ability - difficulty[q]) * 2.5));
                const bool isRight = unit(random) < p;
                // A wrong answer is one of the question's two favourite distractors, or no
                // choice at all.
                const int r = rightOption[q];
                const int chosen = isRight ? r
                                   : unit(random) < 0.1
                                       ? 0
                                       : (r + (unit(random) < 0.7 ? 0 : 1)) % 5 + 1;
                right += isRight ? 1 : 0;
                knowledgetest::AppendAnswer(
                    answers, {date, QTime(9, 30 + n), student, n + 1, q, chosen, isRight});
            }
            knowledgetest::AppendResult(results, {date, QTime(9, 45), student, right, 10 - right,
                                                  knowledgetest::GradeFor(right, 10)});
        }
    }
    return true;
}

} // namespace

int main(int argc, char** argv) {
    common::PrepareWebEngine();
    QApplication app(argc, argv);
    if (argc != 3) {
        std::fprintf(stderr, "usage: %s <package folder> <output folder>\n", argv[0]);
        return 2;
    }
    const QString installedTest = QString::fromLocal8Bit(argv[1]) + u"/test/"_s;
    const QString out = QString::fromLocal8Bit(argv[2]);
    QTemporaryDir dir;
    const QString folder = dir.path() + u'/';
    if (!MakeClass(installedTest, folder)) {
        std::fprintf(stderr, "cannot copy the demo test from %s\n", qPrintable(installedTest));
        return 1;
    }
    std::ostringstream log;
    const std::vector<std::string> args = {"report",  folder.toStdString(),
                                           "--out",   (folder + u"report"_s).toStdString(),
                                           "--title", "Демонстрационный курс: входной тест"};
    if (courseadmin::RunCourseAdmin(args, {log, log}) != courseadmin::kExitOk) {
        std::fprintf(stderr, "%s", log.str().c_str());
        return 1;
    }

    QWebEngineView view;
    view.resize(1024, 1400);
    QEventLoop loop;
    QObject::connect(&view, &QWebEngineView::loadFinished, &loop, &QEventLoop::quit);
    QTimer::singleShot(20000, &loop, &QEventLoop::quit);
    view.load(QUrl::fromLocalFile(folder + u"report/index.html"_s));
    view.show();
    loop.exec();
    common::Pause(800);
    bool ok = common::SaveWindow(view, out, u"courseadmin-report.png"_s);
    view.page()->runJavaScript(u"document.getElementById('questions').scrollIntoView()"_s);
    common::Pause(800);
    ok &= common::SaveWindow(view, out, u"courseadmin-report-questions.png"_s);
    return ok ? 0 : 1;
}
