// The statistics tables under load: appending one answer row to an AnswerLog of a thousand and of
// a million rows (the append must not grow with the table), and opening the statistics grid on a
// ResultTable of ten and of a hundred thousand rows; the same append and grid on a PostgreSQL
// server (the tests' throwaway server, through its Unix socket, and over TCP with TLS and
// scram-sha-256 as a classroom reaches it, the connection kept for the test or new for every
// answer). The ratios are printed from the same run.

#include "common/testing/BenchmarkRatios.h"
#include "knowledgetest/core/ResultTableModel.h"
#include "knowledgetest/core/StatTables.h"
#include "knowledgetest/core/TableConnection.h"
#include "knowledgetest/tests/TestServer.h"

#include <QApplication>
#include <QFile>
#include <QHeaderView>
#include <QSqlQuery>
#include <QTableView>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <cstdio>
#include <map>
#include <memory>
#include <optional>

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

// A server database holding an AnswerLog of a thousand rows and a ResultTable of ten or of a
// hundred thousand, made once per size.
QString ServerTableWithRows(TableKind kind, int rows) {
    static std::map<std::pair<int, int>, std::unique_ptr<pgtest::ScratchDatabase>> made;
    const auto key = std::make_pair(static_cast<int>(kind), rows);
    if (const auto found = made.find(key); found != made.end()) {
        return found->second->uri();
    }
    auto db = std::make_unique<pgtest::ScratchDatabase>();
    CreateTableFile(kind, db->uri());
    const QString values = kind == TableKind::AnswerLog
                               ? u"i % 10 + 1, i % 50 + 1, i % 5 + 1, 'Пр.'"_s
                               : u"i % 10 + 1, i % 50 + 1, i % 5 + 1"_s;
    QStringList fields;
    for (const FieldDef& f : TableFields(kind)) {
        fields << u'"' + f.name + u'"';
    }
    const QString error = db->exec(
        {u"INSERT INTO \""_s + TableName(kind) + u"\" ("_s + fields.join(u", "_s) +
             u") SELECT '2026-12-21', '14:05:09', 'Соколова', 'Анна', 'Игоревна', 'РТ-31', '47', "_s +
             values + u" FROM generate_series(1, "_s + QString::number(rows) + u") AS i"_s,
         u"VACUUM ANALYZE \""_s + TableName(kind) + u"\""_s});
    if (!error.isEmpty()) {
        std::fprintf(stderr, "%s\n", qPrintable(error));
    }
    const QString uri = db->uri();
    made.emplace(key, std::move(db));
    return uri;
}

void BM_AppendAnswerServer(benchmark::State& state) {
    const QString table = ServerTableWithRows(TableKind::AnswerLog, 1000);
    const AnswerRow row{QDate(2026, 12, 21), QTime(14, 5, 9), Student(), 3, 17, 2, true};
    for (int i = 0; i < 50; ++i) {
        AppendAnswer(table, row);
    }
    for (auto _ : state) {
        AppendAnswer(table, row);
    }
}
BENCHMARK(BM_AppendAnswerServer)->Iterations(200)->Repetitions(7)->Unit(benchmark::kMicrosecond);

// A database on the server reached over TCP with TLS and scram-sha-256, as a classroom reaches
// the department's server: a role with a password, the recorder's password file for it, an
// AnswerLog of a thousand rows. Its URI.
QString TlsTable() {
    static std::unique_ptr<pgtest::ScratchDatabase> db;
    static QString uri;
    if (db) {
        return uri;
    }
    db = std::make_unique<pgtest::ScratchDatabase>();
    const QString role = db->name() + u"_rec"_s;
    db->exec({u"CREATE ROLE "_s + role + u" LOGIN PASSWORD 'bench-only'"_s});
    CreateTableFile(TableKind::AnswerLog, db->uri(), role);
    db->exec({u"INSERT INTO \"AnswerLog\" (\"Date_\", \"Time_\", \"Family\", \"Nquest\") "_s
              u"SELECT '2026-12-21', '14:05:09', 'Соколова', g FROM generate_series(1, 1000) g"_s});
    const QString passfile = Folder().filePath(u"pgpass"_s);
    QFile file(passfile);
    file.open(QIODevice::WriteOnly);
    file.write((u"localhost:*:"_s + db->name() + u':' + role + u":bench-only\n"_s).toUtf8());
    file.close();
    file.setPermissions(QFile::ReadOwner | QFile::WriteOwner);
    UseServerCredentials({passfile, {}, {}, {}});
    uri = pgtest::TlsUri(db->folder(), db->name(), role);
    return uri;
}

// The recorder's way: one connection for the whole test, one transaction per answer.
void BM_AppendAnswerServerTls(benchmark::State& state) {
    const QString table = TlsTable();
    const AnswerRow row{QDate(2026, 12, 21), QTime(14, 5, 9), Student(), 3, 17, 2, true};
    AttemptTables tables(table, table);
    for (int i = 0; i < 50; ++i) {
        tables.AppendAnswer(row);
    }
    for (auto _ : state) {
        tables.AppendAnswer(row);
    }
}
BENCHMARK(BM_AppendAnswerServerTls)->Iterations(200)->Repetitions(7)->Unit(benchmark::kMicrosecond);

// A new TLS connection and scram login for every answer, as the one-row functions do.
void BM_AppendAnswerServerTlsNewConnection(benchmark::State& state) {
    const QString table = TlsTable();
    const AnswerRow row{QDate(2026, 12, 21), QTime(14, 5, 9), Student(), 3, 17, 2, true};
    for (int i = 0; i < 5; ++i) {
        AppendAnswer(table, row);
    }
    for (auto _ : state) {
        AppendAnswer(table, row);
    }
}
BENCHMARK(BM_AppendAnswerServerTlsNewConnection)
    ->Iterations(50)
    ->Repetitions(5)
    ->Unit(benchmark::kMicrosecond);

void BM_OpenStatisticsServer(benchmark::State& state) {
    const QString table =
        ServerTableWithRows(TableKind::ResultTable, static_cast<int>(state.range(0)));
    ResultTableModel model;
    QTableView grid;
    grid.setModel(&model);
    grid.verticalHeader()->hide();
    grid.resize(888, 480);
    grid.show();
    for (auto _ : state) {
        model.open(table);
        grid.scrollToBottom();
        benchmark::DoNotOptimize(grid.grab());
        model.close();
    }
}
BENCHMARK(BM_OpenStatisticsServer)
    ->Arg(10)
    ->Arg(100000)
    ->Repetitions(5)
    ->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    common::testing::RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    const auto ratio = [&](const char* big, const char* small) {
        return reporter.has(big) && reporter.has(small)
                   ? std::optional(reporter.nanoseconds(big) / reporter.nanoseconds(small))
                   : std::nullopt;
    };
    const auto print = [&](const char* big, const char* small, const char* what) {
        if (const auto r = ratio(big, small)) {
            std::printf("%s: %s\n", what, common::testing::RatioText(*r).c_str());
        }
    };
    if (const auto r = ratio("BM_AppendAnswer/1000000", "BM_AppendAnswer/1000")) {
        common::testing::PrintGoal("append one answer, 1 000 000 rows / 1 000 rows, medians", *r,
                                   1.5);
    }
    print("BM_OpenStatistics/100000", "BM_OpenStatistics/10",
          "open the statistics view, 100 000 rows / 10 rows, medians");
    print("BM_AppendAnswerServer", "BM_AppendAnswer/1000",
          "append one answer, server table / table file, 1 000 rows each, medians");
    print("BM_AppendAnswerServerTls", "BM_AppendAnswer/1000",
          "append one answer over TLS and scram-sha-256, connection kept for the test / table "
          "file, medians (aim about 2)");
    print("BM_AppendAnswerServerTlsNewConnection", "BM_AppendAnswer/1000",
          "append one answer over TLS and scram-sha-256, a new connection each / table file, "
          "medians");
    print("BM_OpenStatisticsServer/100000", "BM_OpenStatisticsServer/10",
          "open the statistics view on the server, 100 000 rows / 10 rows, medians");
    print("BM_OpenStatisticsServer/10", "BM_OpenStatistics/10",
          "open the statistics view, server table / table file, 10 rows each, medians");
    benchmark::Shutdown();
    return 0;
}
