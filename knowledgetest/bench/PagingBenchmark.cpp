// The statistics view's page read against the table's size: a page of ten rows read from a
// ResultTable of ten rows and from one of a million (anywhere in it), each on its own connection
// as the recorder reads one page per request, the count taken once per opening. The ratio is
// printed from the same run.

#include "common/testing/BenchmarkRatios.h"
#include "knowledgetest/core/ResultTableModel.h"
#include "knowledgetest/core/StatTables.h"
#include "knowledgetest/core/TableConnection.h"

#include <QCoreApplication>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <cstdio>
#include <map>

using namespace Qt::StringLiterals;
using namespace knowledgetest;

namespace {

constexpr int kPage = 10;

QTemporaryDir& Folder() {
    static QTemporaryDir dir;
    return dir;
}

QString TableWithRows(int rows) {
    static std::map<int, QString> made;
    if (const auto found = made.find(rows); found != made.end()) {
        return found->second;
    }
    const QString file = Folder().filePath(u"results"_s + QString::number(rows) + u".db"_s);
    CreateTableFile(TableKind::ResultTable, file);
    {
        TableConnection connection(file, TableConnection::Mode::ReadWrite, u"%1: %2"_s);
        QSqlQuery query(connection.database());
        if (!query.exec(u"WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE "
                        u"i < "_s +
                        QString::number(rows) +
                        u") INSERT INTO ResultTable SELECT '2026-12-21', '14:05:09', 'Соколова', "
                        u"'Анна', 'Игоревна', 'РТ-31', '47', i % 10 + 1, i % 50 + 1, i % 5 + 1, "
                        u"i FROM n"_s)) {
            std::fprintf(stderr, "cannot fill %s\n", qPrintable(file));
            std::exit(1);
        }
    }
    made.emplace(rows, file);
    return file;
}

void BM_ReadPage(benchmark::State& state) {
    const int rows = static_cast<int>(state.range(0));
    const QString file = TableWithRows(rows);
    ResultSnapshot snapshot;
    {
        const TableConnection connection(file, TableConnection::Mode::ReadOnly, u"%1: %2"_s);
        snapshot = TakeResultSnapshot(connection, file);
    }
    qint64 step = 0;
    for (auto _ : state) {
        // Pages spread over the whole table, the middle and both ends included.
        const int first = static_cast<int>((step++ * 7919 * kPage) % (rows - kPage + 1));
        const TableConnection connection(file, TableConnection::Mode::ReadOnly, u"%1: %2"_s);
        const auto page = ReadResultRange(connection, snapshot, first, kPage, file);
        if (page.size() != kPage) {
            state.SkipWithError("a short page");
            break;
        }
    }
}
BENCHMARK(BM_ReadPage)
    ->Arg(10)
    ->Arg(1000000)
    ->Iterations(2000)
    ->Repetitions(5)
    ->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    common::testing::RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    if (reporter.has("BM_ReadPage/1000000") && reporter.has("BM_ReadPage/10")) {
        common::testing::PrintGoal("statistics page, 1 000 000 rows / 10 rows, medians",
                                   reporter.nanoseconds("BM_ReadPage/1000000") /
                                       reporter.nanoseconds("BM_ReadPage/10"),
                                   1.5);
    }
    benchmark::Shutdown();
    return 0;
}
