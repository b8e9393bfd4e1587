// courseadmin check on a test folder with a bank of 1000 and of 4000 questions: every question is
// checked from one reading of the file, so four times the questions take about four times as long
// (target: a ratio of at most 4.5). The ratio is printed from the same run.

#include "common/testing/BenchmarkRatios.h"
#include "courseadmin/Command.h"
#include "knowledgetest/core/StatTables.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <cstdio>
#include <map>
#include <sstream>

using namespace Qt::StringLiterals;

namespace {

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

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    common::testing::RatioReporter t;
    benchmark::RunSpecifiedBenchmarks(&t);
    const char* big = "BM_CheckBank/4000";
    const char* small = "BM_CheckBank/1000";
    if (t.has(big) && t.has(small)) {
        common::testing::PrintGoal("courseadmin check, 4000 questions against 1000 (4 is linear)",
                                   t.nanoseconds(big) / t.nanoseconds(small), 4.5);
    }
    benchmark::Shutdown();
    return 0;
}
