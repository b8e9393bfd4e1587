// `courseadmin tables export` against the sqlite3 command's own CSV output of the same rows from
// the same file, at a million answer rows, both written to /dev/null. The ratio is printed from
// the same run.

#include "common/testing/BenchmarkRatios.h"
#include "knowledgetest/core/StatTables.h"
#include "knowledgetest/core/TableConnection.h"

#include <QCoreApplication>
#include <QProcess>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <cstdio>
#include <fstream>

using namespace Qt::StringLiterals;
using namespace knowledgetest;

namespace {

constexpr int kRows = 1000000;

QTemporaryDir& Folder() {
    static QTemporaryDir dir;
    return dir;
}

// An AnswerLog of kRows rows with Cyrillic names, some holding a comma or quotes, and attempts.
const QString& AnswerFile() {
    static const QString file = [] {
        const QString name = Folder().filePath(u"answers.db"_s);
        CreateTableFile(TableKind::AnswerLog, name);
        TableConnection connection(name, TableConnection::Mode::ReadWrite, u"%1: %2"_s);
        QSqlQuery query(connection.database());
        const bool made = query.exec(
            u"WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < "_s +
            QString::number(kRows) +
            u") INSERT INTO AnswerLog SELECT '2026-12-21', '14:05:09', "
            u"CASE WHEN i % 97 = 0 THEN 'Смит, \"Джон\"' ELSE 'Соколова' END, 'Анна', "
            u"'Игоревна', 'РТ-31', '47', i % 10 + 1, i % 50 + 1, i % 5 + 1, 'Пр.', "
            u"CASE WHEN i % 13 = 0 THEN NULL ELSE i / 10 END FROM n"_s);
        if (!made) {
            std::fprintf(stderr, "cannot fill %s\n", qPrintable(name));
            std::exit(1);
        }
        return name;
    }();
    return file;
}

void BM_TablesExport(benchmark::State& state) {
    const QString file = AnswerFile();
    for (auto _ : state) {
        std::ofstream out("/dev/null", std::ios::binary);
        ExportCsv(file, out, TableKind::AnswerLog);
    }
}
BENCHMARK(BM_TablesExport)->Iterations(1)->Repetitions(5)->Unit(benchmark::kMillisecond);

// The same columns in the same order through the sqlite3 program, its header included.
void BM_Sqlite3Csv(benchmark::State& state) {
    const QString file = AnswerFile();
    QStringList columns;
    for (const FieldDef& f : TableFields(TableKind::AnswerLog)) {
        columns << u'"' + f.name + u'"';
    }
    columns << u"\"Attempt\""_s;
    const QString sql =
        u"SELECT "_s + columns.join(u", "_s) + u" FROM \"AnswerLog\" ORDER BY rowid"_s;
    for (auto _ : state) {
        QProcess sqlite;
        sqlite.setStandardOutputFile(QProcess::nullDevice());
        sqlite.start(u"sqlite3"_s, {u"-readonly"_s, u"-csv"_s, u"-header"_s, file, sql});
        if (!sqlite.waitForFinished(-1) || sqlite.exitCode() != 0) {
            state.SkipWithError("sqlite3 failed");
            break;
        }
    }
}
BENCHMARK(BM_Sqlite3Csv)->Iterations(1)->Repetitions(5)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    common::testing::RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    const char* const ours = "BM_TablesExport";
    const char* const floor = "BM_Sqlite3Csv";
    if (reporter.has(ours) && reporter.has(floor)) {
        common::testing::PrintGoal("tables export / sqlite3 -csv, 1 000 000 rows, medians",
                                   reporter.nanoseconds(ours) / reporter.nanoseconds(floor), 1.3);
    }
    benchmark::Shutdown();
    return 0;
}
