// The statistics tables under load: appending one answer row to an AnswerLog of a thousand and of
// a million rows (the append must not grow with the table), and opening the statistics grid on a
// ResultTable of ten and of a hundred thousand rows. The ratios are printed from the same run.

#include "knowledgetest/core/ResultTableModel.h"
#include "knowledgetest/core/StatTables.h"
#include "knowledgetest/core/TableConnection.h"

#include <QApplication>
#include <QHeaderView>
#include <QSqlQuery>
#include <QTableView>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <cstdio>
#include <map>
#include <memory>

using namespace Qt::StringLiterals;
using namespace knowledgetest;

namespace {

QTemporaryDir& Folder() {
    static QTemporaryDir dir;
    return dir;
}

RegistrationRecord Student() {
    return {u"Соколова"_s, u"Анна"_s, u"Игоревна"_s, u"РТ-31"_s, u"47"_s};
}

// A table file of the given kind holding rows rows, made once per size.
QString TableWithRows(TableKind kind, int rows) {
    static std::map<std::pair<int, int>, QString> made;
    const auto key = std::make_pair(static_cast<int>(kind), rows);
    if (const auto found = made.find(key); found != made.end()) {
        return found->second;
    }
    const QString file = Folder().filePath(TableName(kind) + QString::number(rows) + u".db"_s);
    CreateTableFile(kind, file);
    {
        TableConnection connection(file, TableConnection::Mode::ReadWrite, u"%1: %2"_s);
        QSqlQuery query(connection.database());
        query.exec(u"BEGIN"_s);
        if (kind == TableKind::AnswerLog) {
            query.prepare(u"INSERT INTO AnswerLog VALUES ('2026-12-21', '14:05:09', 'Соколова', "
                          u"'Анна', 'Игоревна', 'РТ-31', '47', ?, ?, ?, 'Пр.')"_s);
        } else {
            query.prepare(u"INSERT INTO ResultTable VALUES ('2026-12-21', '14:05:09', 'Соколова', "
                          u"'Анна', 'Игоревна', 'РТ-31', '47', ?, ?, ?)"_s);
        }
        for (int i = 0; i < rows; ++i) {
            query.addBindValue(i % 10 + 1);
            query.addBindValue(i % 50 + 1);
            query.addBindValue(i % 5 + 1);
            query.exec();
        }
        query.exec(u"COMMIT"_s);
    }
    made.emplace(key, file);
    return file;
}

void BM_AppendAnswer(benchmark::State& state) {
    const QString file = TableWithRows(TableKind::AnswerLog, static_cast<int>(state.range(0)));
    const AnswerRow row{QDate(2026, 12, 21), QTime(14, 5, 9), Student(), 3, 17, 2, true};
    for (int i = 0; i < 50; ++i) { // warm-up: the file's pages and its journal's folder in cache
        AppendAnswer(file, row);
    }
    for (auto _ : state) {
        AppendAnswer(file, row);
    }
}
BENCHMARK(BM_AppendAnswer)
    ->Arg(1000)
    ->Arg(1000000)
    ->Iterations(200)
    ->Repetitions(7)
    ->Unit(benchmark::kMicrosecond);

// Opening the statistics view: the table opened, the grid scrolled to the newest row and painted.
void BM_OpenStatistics(benchmark::State& state) {
    const QString file = TableWithRows(TableKind::ResultTable, static_cast<int>(state.range(0)));
    ResultTableModel model;
    QTableView grid;
    grid.setModel(&model);
    grid.verticalHeader()->hide();
    grid.resize(888, 480);
    grid.show();
    for (auto _ : state) {
        model.open(file);
        grid.scrollToBottom();
        benchmark::DoNotOptimize(grid.grab());
        model.close();
    }
}
BENCHMARK(BM_OpenStatistics)->Arg(10)->Arg(100000)->Repetitions(5)->Unit(benchmark::kMillisecond);

class RatioReporter : public benchmark::ConsoleReporter {
public:
    std::map<std::string, double> nanoseconds;
    void ReportRuns(const std::vector<Run>& runs) override {
        for (const Run& run : runs) {
            // The median of the repetitions: the machine is shared and single runs vary.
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
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    const auto& t = reporter.nanoseconds;
    const auto ratio = [&](const char* big, const char* small, const char* what) {
        if (t.count(big) && t.count(small)) {
            std::printf("%s: %.2f\n", what, t.at(big) / t.at(small));
        }
    };
    ratio("BM_AppendAnswer/1000000/iterations:200/repeats:7",
          "BM_AppendAnswer/1000/iterations:200/repeats:7",
          "append one answer, 1 000 000 rows / 1 000 rows, medians (target at most 1.50)");
    ratio("BM_OpenStatistics/100000/repeats:5", "BM_OpenStatistics/10/repeats:5",
          "open the statistics view, 100 000 rows / 10 rows, medians");
    benchmark::Shutdown();
    return 0;
}
