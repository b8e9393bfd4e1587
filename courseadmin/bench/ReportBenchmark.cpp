// courseadmin report on an answer table of a thousand and of a hundred thousand rows: the rows
// are read one at a time into per-question counters, so the cost per row stays the same (target:
// a per-row ratio near 1) and the peak memory does not grow with the rows. Both figures are
// printed from the same run.

#include "courseadmin/Command.h"
#include "knowledgetest/core/StatTables.h"
#include "knowledgetest/core/TableConnection.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <cstdio>
#include <map>
#include <sstream>
#include <sys/resource.h>

using namespace Qt::StringLiterals;
using knowledgetest::TableKind;

namespace {

QTemporaryDir& Folder() {
    static QTemporaryDir dir;
    return dir;
}

long PeakKilobytes() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

// A test folder whose answer table holds `rows` rows: tests of 10 questions out of 50 by 200
// students over 20 days; made once per size.
QString TestFolder(int rows) {
    static std::map<int, QString> made;
    if (const auto found = made.find(rows); found != made.end()) {
        return found->second;
    }
    const QString folder = Folder().filePath(QString::number(rows)) + u'/';
    QDir().mkpath(folder);
    QFile ini(folder + u"mc.ini"_s);
    ini.open(QIODevice::WriteOnly);
    ini.write("[Files]\nFileAnsQuest=questions.ini\nFileTestTable=answers.db\nw=results.db\n"
              "[TestSettings]\nNQuestions=51\nNErrors=4\n");
    ini.close();
    QFile bank(folder + u"questions.ini"_s);
    bank.open(QIODevice::WriteOnly);
    for (int q = 1; q <= 50; ++q) {
        bank.write("[q" + QByteArray::number(q) +
                   "]\nq=Вопрос\na1=один\na2=два\na3=три\n"
                   "a4=четыре\na5=пять\nta=" +
                   QByteArray::number(q % 5 + 1) + "\n");
    }
    bank.close();
    knowledgetest::CreateTableFile(TableKind::AnswerLog, folder + u"answers.db"_s);
    knowledgetest::CreateTableFile(TableKind::ResultTable, folder + u"results.db"_s);
    const auto fill = [&](TableKind kind, const QString& file, int count) {
        knowledgetest::TableConnection connection(
            file, knowledgetest::TableConnection::Mode::ReadWrite, u"%1: %2"_s, kind);
        QSqlQuery query(connection.database());
        query.exec(u"BEGIN"_s);
        for (int i = 0; i < count; ++i) {
            const int test = i / 10;
            const QString date = QDate(2026, 12, 1).addDays(test % 20).toString(u"yyyy-MM-dd"_s);
            const QString family = u"Студент"_s + QString::number(test % 200);
            if (kind == TableKind::AnswerLog) {
                query.prepare(u"INSERT INTO AnswerLog VALUES (?, '10:00:00', ?, 'Имя', 'Отч', "
                              u"'РТ-31', '07', ?, ?, ?, ?)"_s);
                const int q = (i * 7) % 50 + 1;
                const int chosen = (i * 13 + test) % 6;
                query.addBindValue(date);
                query.addBindValue(family);
                query.addBindValue(i % 10 + 1);
                query.addBindValue(q);
                query.addBindValue(chosen);
                query.addBindValue(chosen == q % 5 + 1 ? u"Пр."_s : u"Непр."_s);
            } else {
                query.prepare(u"INSERT INTO ResultTable VALUES (?, '10:05:00', ?, 'Имя', 'Отч', "
                              u"'РТ-31', '07', 6, 4, 3)"_s);
                query.addBindValue(date);
                query.addBindValue(family);
            }
            query.exec();
        }
        query.exec(u"COMMIT"_s);
    };
    fill(TableKind::AnswerLog, folder + u"answers.db"_s, rows);
    fill(TableKind::ResultTable, folder + u"results.db"_s, rows / 10);
    made.emplace(rows, folder);
    return folder;
}

std::map<int, long> peakGrowth; // kilobytes the peak grew during a size's runs

void BM_Report(benchmark::State& state) {
    const int rows = static_cast<int>(state.range(0));
    const QString folder = TestFolder(rows);
    const std::vector<std::string> args = {"report", folder.toStdString(), "--out",
                                           (folder + u"out"_s).toStdString()};
    const long before = PeakKilobytes();
    for (auto _ : state) {
        std::ostringstream out;
        std::ostringstream err;
        if (courseadmin::RunCourseAdmin(args, {out, err}) != courseadmin::kExitOk) {
            state.SkipWithError(err.str().c_str());
            break;
        }
    }
    peakGrowth[rows] = std::max(peakGrowth[rows], PeakKilobytes() - before);
    state.SetItemsProcessed(state.iterations() * rows);
}
BENCHMARK(BM_Report)->Arg(1000)->Arg(100000)->Repetitions(5)->Unit(benchmark::kMillisecond);

class RatioReporter : public benchmark::ConsoleReporter {
public:
    std::map<std::string, double> nanoseconds;
    void ReportRuns(const std::vector<Run>& runs) override {
        for (const Run& run : runs) {
            if (run.run_type == Run::RT_Aggregate && run.aggregate_name == "median" &&
                !run.error_occurred && run.iterations > 0) {
                nanoseconds[run.run_name.str()] =
                    run.real_accumulated_time * 1e9 / static_cast<double>(run.iterations);
            }
        }
        ConsoleReporter::ReportRuns(runs);
    }
};

} // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    const auto& t = reporter.nanoseconds;
    const char* big = "BM_Report/100000/repeats:5";
    const char* small = "BM_Report/1000/repeats:5";
    if (t.count(big) && t.count(small)) {
        std::printf("courseadmin report: %.0f ms for 100 000 rows, %.0f ms for 1 000 rows\n",
                    t.at(big) / 1e6, t.at(small) / 1e6);
        std::printf("per-row cost, 100 000 rows / 1 000 rows, medians (the fixed cost of the page "
                    "and its charts falls on few rows at 1 000): %.2f\n",
                    (t.at(big) / 100000) / (t.at(small) / 1000));
        std::printf("report time, 100 000 rows / 1 000 rows (target at most 100, linear): %.1f\n",
                    t.at(big) / t.at(small));
    }
    std::printf("peak memory growth while reporting: 1 000 rows %ld kB, 100 000 rows %ld kB\n",
                peakGrowth[1000], peakGrowth[100000]);
    benchmark::Shutdown();
    return 0;
}
