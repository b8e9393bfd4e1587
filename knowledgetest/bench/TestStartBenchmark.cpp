// The test program's start up to its first question on screen, against the least a Qt Widgets
// program does to show the same: the real program file, copied with its recorder into a copy of
// the demo course's test folder, is started there with a probe preloaded that ends it at the
// moment its first question is on screen (QuestionShownProbe.cpp). Two copies of the folder, with
// a question file made from the demo's: in one no question has a figure, in the other every
// question shows the same demo figure.
//
// - Without a figure, against a minimal window with the same kinds of controls that starts the
//   recorder and shows a text once the recorder has greeted it (MinimalQuestionWindow.cpp): the
//   time to the question text's first paint, and the memory of the whole process tree at that
//   moment (tree_MB: its resident set with each page of a file counted once, so that the
//   libraries the window and the recorder share count once; the proportional set size, which
//   also depends on what else runs on the machine, is shown beside it).
// - With a figure, against a minimal window with a child browser view that loads the same page
//   (MinimalPageWindow.cpp): the time to the first paint of the page view that shows the page.
//
// The platform is the environment's: offscreen as the tests run, or under Xvfb with a window
// manager when run in common/testing/desktop-session.sh; the goal lines name it.

#include "common/testing/BenchmarkRatios.h"
#include "common/testing/ProgramStart.h"
#include "knowledgetest/core/StatTables.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <array>
#include <benchmark/benchmark.h>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

using namespace Qt::StringLiterals;
using common::testing::ProgramStart;

namespace {

// The demo figure every question of the folder with figures shows.
const QString kFigure = u"pages/q3.html"_s;

struct Case {
    std::string name;
    ProgramStart start;
};

// The demo questions with every question's page taken away, or with kFigure given to every one.
QByteArray QuestionFile(const QByteArray& demo, bool withFigure) {
    QByteArray file;
    for (const QByteArray& line : demo.split('\n')) {
        if (line.startsWith("FileHTML=") || line.startsWith("PathHTML=")) {
            continue;
        }
        file += line + '\n';
        if (withFigure && line.startsWith("[q")) {
            file += "FileHTML=" + kFigure.toUtf8() + "\nPathHTML=\n";
        }
    }
    return file;
}

bool CopyFile(const QString& from, const QString& to) {
    QFile::remove(to);
    return QFile::copy(from, to);
}

// A copy of the demo test folder with the program, its recorder and the page control's engine
// module in it, as the package installs them, and tables of its own.
bool MakeTestFolder(const QString& folder, bool withFigure) {
    const QString demo = QStringLiteral(DEMO_TEST_FOLDER);
    if (!QDir().mkpath(folder + u"/pages"_s) || !QDir().mkpath(folder + u"/data"_s)) {
        return false;
    }
    for (const QString& name : {u"mc.ini"_s, u"registration.ini"_s}) {
        if (!CopyFile(demo + u'/' + name, folder + u'/' + name)) {
            return false;
        }
    }
    for (const QString& page : QDir(demo + u"/pages"_s).entryList(QDir::Files)) {
        CopyFile(demo + u"/pages/"_s + page, folder + u"/pages/"_s + page);
    }
    QFile demoQuestions(demo + u"/questions.ini"_s);
    QFile questions(folder + u"/questions.ini"_s);
    if (!demoQuestions.open(QIODevice::ReadOnly) || !questions.open(QIODevice::WriteOnly)) {
        return false;
    }
    questions.write(QuestionFile(demoQuestions.readAll(), withFigure));
    questions.close();
    if (!CopyFile(QStringLiteral(TEST_PROGRAM), folder + u"/test"_s) ||
        !CopyFile(QStringLiteral(TEST_RECORDER), folder + u"/testrecorder"_s) ||
        !CopyFile(QStringLiteral(WEB_ENGINE_MODULE), folder + u"/libcoursewebengine.so"_s)) {
        return false;
    }
    knowledgetest::CreateTableFile(knowledgetest::TableKind::AnswerLog,
                                   folder + u"/data/answers.db"_s);
    knowledgetest::CreateTableFile(knowledgetest::TableKind::ResultTable,
                                   folder + u"/data/results.db"_s);
    return true;
}

void BM_StartToFirstQuestion(benchmark::State& state, const Case& c) {
    const std::string report = common::testing::MakeReportFile("teststart");
    // The probe's figures after its clock, summed over the iterations.
    std::array<double, 4> sums{};
    for (auto _ : state) {
        const common::testing::StartReport run =
            common::testing::StartWithProbe(c.start, START_PROBE, report);
        if (!run.ok || run.probeValues.size() < sums.size()) {
            state.SkipWithError("the program did not show its first question");
            break;
        }
        state.SetIterationTime(run.seconds);
        for (std::size_t k = 0; k < sums.size(); ++k) {
            sums[k] += static_cast<double>(run.probeValues[k]);
        }
    }
    using benchmark::Counter;
    state.counters["tree_MB"] = Counter(sums[0] / 1024.0, Counter::kAvgIterations);
    state.counters["tree_pss_MB"] = Counter(sums[1] / 1024.0, Counter::kAvgIterations);
    state.counters["tree_rss_MB"] = Counter(sums[2] / 1024.0, Counter::kAvgIterations);
    state.counters["processes"] = Counter(sums[3], Counter::kAvgIterations);
    common::testing::RemoveReportFile(report);
}

} // namespace

int main(int argc, char** argv) {
    const QByteArray platformVariable = qgetenv("QT_QPA_PLATFORM");
    const std::string platform =
        platformVariable.startsWith("xcb")
            ? "under Xvfb"
            : (platformVariable.startsWith("offscreen") ? "offscreen" : "");
    if (platform.empty()) {
        std::fprintf(stderr, "QT_QPA_PLATFORM must be offscreen or xcb, not \"%s\"\n",
                     platformVariable.constData());
        return 1;
    }
    if (platform == "under Xvfb" && qgetenv("COURSE_DESKTOP_SESSION").isEmpty()) {
        std::fprintf(stderr, "xcb without common/testing/desktop-session.sh\n");
        return 1;
    }
    QTemporaryDir work;
    const QString plain = work.path() + u"/plain"_s;
    const QString figure = work.path() + u"/figure"_s;
    if (!work.isValid() || !MakeTestFolder(plain, false) || !MakeTestFolder(figure, true)) {
        std::fprintf(stderr, "cannot make the test folders\n");
        return 1;
    }
    const auto in = [](const QString& folder, const QString& name) {
        return (folder + u'/' + name).toStdString();
    };
    const std::vector<std::string> text{"COURSE_START_SHOWN=text"};
    const std::vector<std::string> page{"COURSE_START_SHOWN=page"};
    const std::vector<Case> cases = {
        {"question_anchor",
         {MINIMAL_QUESTION_WINDOW, {in(plain, u"testrecorder"_s)}, plain.toStdString(), text}},
        {"test_without_figure", {in(plain, u"test"_s), {}, plain.toStdString(), text}},
        {"page_anchor", {MINIMAL_PAGE_WINDOW, {in(figure, kFigure)}, figure.toStdString(), page}},
        {"test_with_figure", {in(figure, u"test"_s), {}, figure.toStdString(), page}},
    };
    for (const Case& c : cases) {
        benchmark::RegisterBenchmark(("BM_StartToFirstQuestion/" + c.name).c_str(),
                                     BM_StartToFirstQuestion, c)
            ->UseManualTime()
            ->Iterations(2)
            ->Repetitions(6)
            ->Unit(benchmark::kMillisecond);
    }
    // Each case's repetitions interleaved with the others' in a random order and their medians
    // compared, so that a program and its anchor see the same spread of a shared machine's load
    // (measured one after the other, a busy minute fell on one of them).
    std::vector<char*> args(argv, argv + argc);
    char interleave[] = "--benchmark_enable_random_interleaving=true";
    args.insert(args.begin() + 1, interleave);
    int count = static_cast<int>(args.size());
    benchmark::Initialize(&count, args.data());
    common::testing::RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    const auto has = [&](const char* name) {
        return reporter.has(std::string("BM_StartToFirstQuestion/") + name);
    };
    const auto figures = [&](const char* name) {
        return reporter.at(std::string("BM_StartToFirstQuestion/") + name);
    };
    bool measured = true;
    for (const Case& c : cases) {
        if (!has(c.name.c_str())) {
            std::printf("%s was not measured\n", c.name.c_str());
            measured = false;
        }
    }
    if (has("question_anchor") && has("test_without_figure")) {
        const auto anchor = figures("question_anchor");
        const auto test = figures("test_without_figure");
        common::testing::PrintGoal("test start to a question without a figure " + platform +
                                       " against the question window",
                                   test.nanoseconds / anchor.nanoseconds, 1.3);
        common::testing::PrintGoal("test process tree memory without a figure " + platform +
                                       " against the question window",
                                   test.counters.at("tree_MB") / anchor.counters.at("tree_MB"),
                                   1.3);
    }
    if (has("page_anchor") && has("test_with_figure")) {
        common::testing::PrintGoal(
            "test start to a question with a figure " + platform + " against the page window",
            figures("test_with_figure").nanoseconds / figures("page_anchor").nanoseconds, 1.2);
    }
    benchmark::Shutdown();
    return measured ? 0 : 1;
}
