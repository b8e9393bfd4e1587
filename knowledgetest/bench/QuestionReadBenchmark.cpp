// One question read as the test reads it (the question file opened afresh, its section looked
// up) from a question file of a thousand and of a hundred thousand questions, the wanted section
// last in the file: the time of the read and the peak memory of a process that makes it, for the
// test's streaming reader and, for comparison, for the whole-file reader. The ratios of the big
// file to the small one are printed after the run.
//
// The peak memory is measured in a child process per case (this program started again with
// --peak), so that one case's allocations never count for another's.

#include "common/core/ConfigFile.h"
#include "common/testing/BenchmarkRatios.h"
#include "knowledgetest/core/QuestionBank.h"

#include <QCoreApplication>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <cstdio>
#include <cstring>
#include <map>
#include <vector>

using namespace Qt::StringLiterals;
using namespace knowledgetest;

namespace {

QTemporaryDir& Folder() {
    static QTemporaryDir dir;
    return dir;
}

// A UTF-8 question file of count questions in Russian, about 420 bytes each, made once.
QString QuestionFile(int count) {
    static std::map<int, QString> made;
    if (const auto found = made.find(count); found != made.end()) {
        return found->second;
    }
    const QString name = Folder().filePath(u"questions"_s + QString::number(count) + u".ini"_s);
    QFile file(name);
    if (!file.open(QIODevice::WriteOnly)) {
        std::abort();
    }
    const QByteArray question = u"Какое из окон прозрачности кварцевого волокна имеет наименьшее "
                                u"затухание при длине волны, указанной на рисунке?"_s.toUtf8();
    const QByteArray option = u"окно прозрачности около 1,55 мкм"_s.toUtf8();
    for (int n = 1; n <= count; ++n) {
        QByteArray section =
            "[q" + QByteArray::number(n) + "]\nq=" + question + ' ' + QByteArray::number(n) + '\n';
        for (int k = 1; k <= 5; ++k) {
            section +=
                "a" + QByteArray::number(k) + '=' + option + ' ' + QByteArray::number(k) + '\n';
        }
        section += "ta=" + QByteArray::number(n % 5 + 1) + "\n\n";
        file.write(section);
    }
    made[count] = name;
    return name;
}

// One section [q1] of count keys (the five options and "ta" among them), in Russian, UTF-8.
QString ManyKeysFile(int count) {
    static std::map<int, QString> made;
    if (const auto found = made.find(count); found != made.end()) {
        return found->second;
    }
    const QString name = Folder().filePath(u"keys"_s + QString::number(count) + u".ini"_s);
    QFile file(name);
    if (!file.open(QIODevice::WriteOnly)) {
        std::abort();
    }
    QByteArray bytes = "[q1]\nq=" + u"Вопрос с множеством ключей"_s.toUtf8() + "\nta=3\n";
    for (int k = 1; k <= count; ++k) {
        bytes += "a" + QByteArray::number(k) + '=' + u"вариант ответа "_s.toUtf8() +
                 QByteArray::number(k) + '\n';
    }
    file.write(bytes);
    made[count] = name;
    return name;
}

TestSettings SettingsFor(const QString& questions) {
    TestSettings s;
    s.file(TestFile::Questions) = {{}, questions};
    return s;
}

// The test's read: QuestionBank::Read of the last question.
Question StreamingRead(const QString& questions, int count) {
    TestFiles files(SettingsFor(questions), {});
    return QuestionBank(files).Read(count);
}

// The same keys through the whole-file reader, as the test read them before.
QString WholeFileRead(const QString& questions, int count) {
    const common::ConfigFile file(questions);
    const QString section = u"q"_s + QString::number(count);
    QString all = file.readText(section, u"q"_s);
    for (int k = 1; k <= 5; ++k) {
        all += file.readText(section, u"a"_s + QString::number(k));
    }
    return all + file.readText(section, u"ta"_s);
}

void BM_StreamingRead(benchmark::State& state) {
    const int count = static_cast<int>(state.range(0));
    const QString questions = QuestionFile(count);
    for (auto _ : state) {
        const Question q = StreamingRead(questions, count);
        if (q.rightOption != count % 5 + 1) {
            state.SkipWithError("wrong question read");
        }
        benchmark::DoNotOptimize(q);
    }
    state.counters["file_bytes"] = static_cast<double>(QFile(questions).size());
}
BENCHMARK(BM_StreamingRead)->Arg(1000)->Arg(100000)->Repetitions(5)->Unit(benchmark::kMillisecond);

// A section of many keys: the time per key must not grow with their number.
void BM_ManyKeysSection(benchmark::State& state) {
    const int count = static_cast<int>(state.range(0));
    const QString questions = ManyKeysFile(count);
    for (auto _ : state) {
        const Question q = StreamingRead(questions, 1);
        if (q.rightOption != 3) {
            state.SkipWithError("wrong question read");
        }
        benchmark::DoNotOptimize(q);
    }
}
// Repeated often, and the repetitions run in a random order among the other benchmarks' (main):
// the load of a shared machine changes from second to second, and a size measured in one quiet
// and the other in one busy stretch would tell of the machine, not of the reader.
BENCHMARK(BM_ManyKeysSection)
    ->Arg(10000)
    ->Arg(40000)
    ->Repetitions(9)
    ->Unit(benchmark::kMillisecond);

// The anchor: grep finding the same section (the last one, so that it too reads the whole file)
// and printing its lines, started as a process as a teacher would start it.
void BM_GrepSection(benchmark::State& state) {
    const int count = static_cast<int>(state.range(0));
    const QString questions = QuestionFile(count);
    const QString section = u"[q"_s + QString::number(count) + u"]"_s;
    for (auto _ : state) {
        QProcess grep;
        grep.start(u"grep"_s, {u"-F"_s, u"-x"_s, u"-A7"_s, section, questions});
        if (!grep.waitForFinished(60000) || grep.exitCode() != 0) {
            state.SkipWithError("grep failed");
            break;
        }
        benchmark::DoNotOptimize(grep.readAllStandardOutput());
    }
}
BENCHMARK(BM_GrepSection)->Arg(100000)->Repetitions(5)->Unit(benchmark::kMillisecond);

void BM_WholeFileRead(benchmark::State& state) {
    const int count = static_cast<int>(state.range(0));
    const QString questions = QuestionFile(count);
    for (auto _ : state) {
        benchmark::DoNotOptimize(WholeFileRead(questions, count));
    }
}
BENCHMARK(BM_WholeFileRead)
    ->Arg(1000)
    ->Arg(100000)
    ->Iterations(2)
    ->Repetitions(3)
    ->Unit(benchmark::kMillisecond);

// The peak resident memory of this process, in KiB.
long PeakKiB() {
    QFile status(u"/proc/self/status"_s);
    if (!status.open(QIODevice::ReadOnly)) {
        return -1;
    }
    for (const QByteArray& line : status.readAll().split('\n')) {
        if (line.startsWith("VmHWM:")) {
            return line.mid(6).trimmed().split(' ').first().toLong();
        }
    }
    return -1;
}

// The child's peak memory after one read of the kind, in KiB.
long ChildPeak(const char* kind, int count) {
    QProcess child;
    child.start(
        QCoreApplication::applicationFilePath(),
        {u"--peak"_s, QString::fromLatin1(kind), QuestionFile(count), QString::number(count)});
    if (!child.waitForFinished(120000) || child.exitCode() != 0) {
        return -1;
    }
    return child.readAllStandardOutput().trimmed().toLong();
}

} // namespace

int main(int argc, char** argv) {
    if (argc == 5 && std::strcmp(argv[1], "--peak") == 0) {
        const QString questions = QString::fromLocal8Bit(argv[3]);
        const int count = std::atoi(argv[4]);
        if (std::strcmp(argv[2], "stream") == 0) {
            benchmark::DoNotOptimize(StreamingRead(questions, count));
        } else {
            benchmark::DoNotOptimize(WholeFileRead(questions, count));
        }
        std::printf("%ld\n", PeakKiB());
        return 0;
    }
    QCoreApplication app(argc, argv);
    // Each benchmark's repetitions interleaved with the others', so that the sizes compared below
    // see the same spread of the machine's load.
    std::vector<char*> args(argv, argv + argc);
    char interleave[] = "--benchmark_enable_random_interleaving=true";
    args.insert(args.begin() + 1, interleave);
    int count = static_cast<int>(args.size());
    benchmark::Initialize(&count, args.data());
    common::testing::RatioReporter t;
    benchmark::RunSpecifiedBenchmarks(&t);
    for (const char* name : {"BM_StreamingRead", "BM_WholeFileRead"}) {
        const std::string small = std::string(name) + "/1000", big = std::string(name) + "/100000";
        if (t.has(small) && t.has(big)) {
            std::printf("time, %s: %.3f ms (10^3 questions), %.3f ms (10^5), ratio %.1f\n", name,
                        t.nanoseconds(small) / 1e6, t.nanoseconds(big) / 1e6,
                        t.nanoseconds(big) / t.nanoseconds(small));
        }
    }

    if (t.has("BM_StreamingRead/100000") && t.has("BM_GrepSection/100000")) {
        common::testing::PrintGoal(
            "one question of 10^5 against grep of its section",
            t.nanoseconds("BM_StreamingRead/100000") / t.nanoseconds("BM_GrepSection/100000"), 5.0);
    }
    if (t.has("BM_ManyKeysSection/10000") && t.has("BM_ManyKeysSection/40000")) {
        // Time per key at 4*10^4 keys against 10^4: 1 is linear, 4 would be quadratic.
        common::testing::PrintGoal("time per key of a section, 4*10^4 keys against 10^4",
                                   t.nanoseconds("BM_ManyKeysSection/40000") / 4 /
                                       t.nanoseconds("BM_ManyKeysSection/10000"),
                                   1.5);
    }

    for (const char* kind : {"stream", "whole"}) {
        const long small = ChildPeak(kind, 1000);
        const long big = ChildPeak(kind, 100000);
        std::printf(
            "peak memory, %s reader: %ld KiB (10^3 questions), %ld KiB (10^5), ratio %.2f\n", kind,
            small, big, small > 0 ? static_cast<double>(big) / small : 0.0);
    }
    benchmark::Shutdown();
    return 0;
}
