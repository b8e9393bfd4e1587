// courseadmin check on a test folder with a bank of 1000, 4000 and 100000 questions.
//
// - Every question is checked from one reading of the file, so four times the questions take about
//   four times as long (target: a ratio of at most 4.5).
// - At 10^5 questions the check, run as the program a teacher runs (a child process), keeps at
//   most three times the question file's size in memory (its peak resident size, from wait4), and
//   takes at most 1.5 times a streaming pass: the file read once, a section at a time, with the
//   same checks of each question (the anchor, in this program).
// The ratios are printed from the same run.

#include "common/testing/BenchmarkRatios.h"
#include "courseadmin/CheckQuestionFile.h"
#include "courseadmin/Command.h"
#include "courseadmin/CueSimulation.h"
#include "knowledgetest/core/StatTables.h"
#include "knowledgetest/core/TestSettings.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <cstdio>
#include <map>
#include <sstream>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

using namespace Qt::StringLiterals;

namespace {

constexpr int kLargeBank = 100000;

QTemporaryDir& Folder() {
    static QTemporaryDir dir;
    return dir;
}

void Write(const QString& name, const QByteArray& bytes) {
    QFile file(name);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) ||
        file.write(bytes) != bytes.size()) {
        std::fprintf(stderr, "cannot write %s\n", qPrintable(name));
        std::exit(1);
    }
}

// A test folder whose bank holds `questions` sound questions, made once per size.
QString TestFolder(int questions) {
    static std::map<int, QString> made;
    if (const auto found = made.find(questions); found != made.end()) {
        return found->second;
    }
    const QString folder = Folder().filePath(QString::number(questions));
    QDir().mkpath(folder);
    Write(folder + u"/mc.ini"_s, "[Files]\nFileAnsQuest=questions.ini\nFileInfReg=reg.ini\n"
                                 "w=results.db\nFileTestTable=answers.db\nFileEnableAccess=a.ini\n"
                                 "[TestSettings]\nNQuestions=" +
                                     QByteArray::number(questions + 1) + "\nNQuestionsTest=10\n");
    QByteArray bank;
    for (int q = 1; q <= questions; ++q) {
        const QByteArray n = QByteArray::number(q);
        bank += "[q" + n + "]\nq=Вопрос номер " + n + " о затухании в оптическом волокне?\n";
        for (int a = 1; a <= 5; ++a) {
            bank +=
                "a" + QByteArray::number(a) + "=Ответ " + QByteArray::number(a) + " к " + n + "\n";
        }
        bank += "ta=" + QByteArray::number(q % 5 + 1) + "\n";
    }
    Write(folder + u"/questions.ini"_s, bank);
    Write(folder + u"/reg.ini"_s, "[RegData]\nFamily=И\nName=И\nFN=И\nGroup=1\nNZ=1\n");
    knowledgetest::CreateTableFile(knowledgetest::TableKind::ResultTable,
                                   folder + u"/results.db"_s);
    knowledgetest::CreateTableFile(knowledgetest::TableKind::AnswerLog, folder + u"/answers.db"_s);
    made.emplace(questions, folder);
    return folder;
}

void BM_CheckBank(benchmark::State& state) {
    const QString folder = TestFolder(static_cast<int>(state.range(0)));
    const std::vector<std::string> args = {"check", folder.toStdString()};
    for (auto _ : state) {
        std::ostringstream out;
        std::ostringstream err;
        if (courseadmin::RunCourseAdmin(args, {out, err}) != courseadmin::kExitOk) {
            state.SkipWithError(out.str().c_str());
            break;
        }
    }
}
BENCHMARK(BM_CheckBank)->Arg(1000)->Arg(4000)->Repetitions(5)->Unit(benchmark::kMillisecond);

// The courseadmin program checking the folder, as a child process with its output thrown away;
// its peak resident size in KiB, or -1 when it did not run or found a problem.
long RunCheckProgram(const QString& folder) {
    const QByteArray program = COURSEADMIN_PROGRAM;
    const QByteArray path = QFile::encodeName(folder);
    const pid_t child = fork();
    if (child == 0) {
        if (FILE* null = std::freopen("/dev/null", "w", stdout); null == nullptr) {
            _exit(127);
        }
        if (FILE* null = std::freopen("/dev/null", "w", stderr); null == nullptr) {
            _exit(127);
        }
        execl(program.constData(), program.constData(), "check", path.constData(), nullptr);
        _exit(127);
    }
    int status = 0;
    rusage usage{};
    if (child < 0 || wait4(child, &status, 0, &usage) != child || !WIFEXITED(status) ||
        WEXITSTATUS(status) != courseadmin::kExitOk) {
        return -1;
    }
    return usage.ru_maxrss;
}

void BM_CheckProgram(benchmark::State& state) {
    const QString folder = TestFolder(static_cast<int>(state.range(0)));
    long peak = 0;
    for (auto _ : state) {
        const long kib = RunCheckProgram(folder);
        if (kib < 0) {
            state.SkipWithError("courseadmin check did not pass the folder");
            break;
        }
        peak = std::max(peak, kib);
    }
    state.counters["peak_bytes"] = static_cast<double>(peak) * 1024;
    state.counters["file_bytes"] = static_cast<double>(QFile(folder + u"/questions.ini"_s).size());
}
BENCHMARK(BM_CheckProgram)
    ->Arg(kLargeBank)
    ->Iterations(1)
    ->Repetitions(5)
    ->Unit(benchmark::kMillisecond);

// The anchor: the question file read once with a plain loop (whole lines, UTF-8, each section's
// entries kept until the next section starts), each question put through the check's own checks
// of one question and its cue figures. Nothing of the rest of the check: no other file, no
// layout of the lines, no simulation of the bank.
void BM_StreamingPass(benchmark::State& state) {
    const QString folder = TestFolder(static_cast<int>(state.range(0)));
    const QString fileName = folder + u"/questions.ini"_s;
    knowledgetest::TestSettings settings;
    settings.file(knowledgetest::TestFile::Questions) = {{}, fileName};
    const knowledgetest::TestFiles files(settings, folder + u'/');
    for (auto _ : state) {
        QFile file(fileName);
        if (!file.open(QIODevice::ReadOnly)) {
            state.SkipWithError("cannot read the question file");
            break;
        }
        courseadmin::check::Report report;
        std::vector<courseadmin::cues::CueFacts> facts;
        std::vector<std::pair<QString, QString>> entries;
        qint32 number = 0;
        const auto finish = [&] {
            if (number == 0) {
                return;
            }
            const auto text = [&](const QString& key) {
                const QString folded = key.toCaseFolded();
                for (const auto& [name, value] : entries) {
                    if (name == folded) {
                        return value;
                    }
                }
                return QString();
            };
            const knowledgetest::Question question = knowledgetest::QuestionOf(text, files);
            courseadmin::check::CheckQuestion(fileName, folder + u'/', number, question,
                                              text(u"ta"_s), report);
            const knowledgetest::QuestionItem& item = question.item;
            facts.push_back(courseadmin::cues::CueFactsOf(
                {number, item.text, item.options, question.rightOption}));
        };
        while (!file.atEnd()) {
            const QString line = QString::fromUtf8(file.readLine()).trimmed();
            if (line.startsWith(u'[') && line.endsWith(u']')) {
                finish();
                number = line.sliced(2, line.size() - 3).toInt();
                entries.clear();
            } else if (const qsizetype equals = line.indexOf(u'='); equals > 0) {
                entries.emplace_back(line.first(equals).trimmed().toCaseFolded(),
                                     line.sliced(equals + 1).trimmed());
            }
        }
        finish();
        if (!report.problems().empty() || facts.size() != static_cast<size_t>(state.range(0))) {
            state.SkipWithError("the streaming pass read the bank wrong");
            break;
        }
        benchmark::DoNotOptimize(facts);
    }
}
BENCHMARK(BM_StreamingPass)
    ->Arg(kLargeBank)
    ->Iterations(1)
    ->Repetitions(5)
    ->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    // Each benchmark's repetitions interleaved with the others', so that the program and its
    // anchor see the same spread of the shared machine's load.
    std::vector<char*> args(argv, argv + argc);
    char interleave[] = "--benchmark_enable_random_interleaving=true";
    args.insert(args.begin() + 1, interleave);
    int count = static_cast<int>(args.size());
    benchmark::Initialize(&count, args.data());
    common::testing::RatioReporter t;
    benchmark::RunSpecifiedBenchmarks(&t);
    const char* big = "BM_CheckBank/4000";
    const char* small = "BM_CheckBank/1000";
    if (t.has(big) && t.has(small)) {
        common::testing::PrintGoal("courseadmin check, 4000 questions against 1000 (4 is linear)",
                                   t.nanoseconds(big) / t.nanoseconds(small), 4.5);
    }
    const std::string program = "BM_CheckProgram/" + std::to_string(kLargeBank);
    const std::string pass = "BM_StreamingPass/" + std::to_string(kLargeBank);
    if (t.has(program)) {
        const auto& counters = t.at(program).counters;
        std::printf("courseadmin check, 10^5 questions: %.0f ms, peak %.1f MB, question file "
                    "%.1f MB\n",
                    t.nanoseconds(program) / 1e6, counters.at("peak_bytes") / 1e6,
                    counters.at("file_bytes") / 1e6);
        common::testing::PrintGoal(
            "courseadmin check, 10^5 questions: peak memory against the question file's size",
            counters.at("peak_bytes") / counters.at("file_bytes"), 3.0);
    }
    if (t.has(program) && t.has(pass)) {
        common::testing::PrintGoal(
            "courseadmin check, 10^5 questions, against a streaming pass with the same checks",
            t.nanoseconds(program) / t.nanoseconds(pass), 1.5);
    }
    benchmark::Shutdown();
    return 0;
}
