// The knowledge test's statistics tables under load and faults, with real processes: eight copies
// appending at once, a copy killed in the middle of appending, and a copy whose disk is full.
// Every copy is the statwriter program, which appends through the test's own table code.

#include "common/core/AppError.h"
#include "knowledgetest/core/StatTables.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QProcess>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <iostream>
#include <map>
#include <memory>
#include <set>

using namespace Qt::StringLiterals;
using knowledgetest::TableKind;

namespace {

// The rows of one table: for every Family the row numbers (Nquest or t_ansv) in table order.
using RowsByTag = std::map<QString, std::vector<int>>;

class Tables {
public:
    Tables() {
        knowledgetest::CreateTableFile(TableKind::AnswerLog, answers);
        knowledgetest::CreateTableFile(TableKind::ResultTable, results);
    }

    RowsByTag rows(TableKind kind) const {
        RowsByTag rows;
        query(
            kind == TableKind::AnswerLog ? answers : results,
            kind == TableKind::AnswerLog
                ? u"SELECT Family, Nquest FROM AnswerLog ORDER BY rowid"_s
                : u"SELECT Family, t_ansv FROM ResultTable ORDER BY rowid"_s,
            [&](const QSqlQuery& q) { rows[q.value(0).toString()].push_back(q.value(1).toInt()); });
        return rows;
    }

    // PRAGMA integrity_check's answer, its lines joined; "ok" for a sound file.
    static QString integrity(const QString& file) {
        QStringList lines;
        query(file, u"PRAGMA integrity_check"_s,
              [&](const QSqlQuery& q) { lines << q.value(0).toString(); });
        return lines.join(u"; "_s);
    }

    QTemporaryDir dir;
    QString answers = dir.filePath(u"answers.db"_s);
    QString results = dir.filePath(u"results.db"_s);

private:
    template <typename Row>
    static void query(const QString& file, const QString& sql, Row row) {
        static int counter = 0;
        const QString name = u"systemtest-"_s + QString::number(++counter);
        {
            QSqlDatabase db = QSqlDatabase::addDatabase(u"QSQLITE"_s, name);
            db.setDatabaseName(file);
            db.setConnectOptions(u"QSQLITE_BUSY_TIMEOUT=30000"_s);
            ASSERT_TRUE(db.open());
            QSqlQuery q(db);
            ASSERT_TRUE(q.exec(sql)) << sql.toStdString();
            while (q.next()) {
                row(q);
            }
        }
        QSqlDatabase::removeDatabase(name);
    }
};

std::unique_ptr<QProcess> StartWriter(const Tables& tables, const QString& tag, int answerRows,
                                      int resultRows, QStringList extra = {}) {
    auto process = std::make_unique<QProcess>();
    process->start(QStringLiteral(STAT_WRITER),
                   QStringList{tables.answers, tables.results, tag, QString::number(answerRows),
                               QString::number(resultRows)} +
                       extra);
    EXPECT_TRUE(process->waitForStarted());
    return process;
}

// The appends a writer reported as returned: "A n" and "R n" lines.
struct Acknowledged {
    std::set<int> answers;
    std::set<int> results;

    void parse(const QByteArray& output) {
        for (const QByteArray& line : output.split('\n')) {
            if (line.size() > 2 && line[1] == ' ') {
                (line[0] == 'A' ? answers : results).insert(line.mid(2).toInt());
            }
        }
    }
};

std::vector<int> Range(int from, int to) {
    std::vector<int> numbers;
    for (int n = from; n <= to; ++n) {
        numbers.push_back(n);
    }
    return numbers;
}

class StatisticsFaultTest : public testing::Test {
protected:
    static void SetUpTestSuite() {
        static int argc = 1;
        static char name[] = "systemtests";
        static char* argv[] = {name, nullptr};
        if (QCoreApplication::instance() == nullptr) {
            new QCoreApplication(argc, argv);
        }
    }
};

TEST_F(StatisticsFaultTest, EightWritersAtOnceLoseNoRow) {
    constexpr int kWriters = 8;
    constexpr int kAnswerRows = 1000;
    constexpr int kResultRows = 100;
    const Tables tables;
    QElapsedTimer clock;
    clock.start();
    std::vector<std::unique_ptr<QProcess>> writers;
    for (int w = 1; w <= kWriters; ++w) {
        writers.push_back(
            StartWriter(tables, u"writer"_s + QString::number(w), kAnswerRows, kResultRows));
    }
    int acknowledged = 0;
    for (auto& writer : writers) {
        ASSERT_TRUE(writer->waitForFinished(15 * 60 * 1000));
        EXPECT_EQ(writer->exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(writer->exitCode(), 0) << writer->readAllStandardError().toStdString();
        Acknowledged ack;
        ack.parse(writer->readAllStandardOutput());
        acknowledged += static_cast<int>(ack.answers.size() + ack.results.size());
    }
    const double seconds = static_cast<double>(clock.elapsed()) / 1000.0;

    EXPECT_EQ(Tables::integrity(tables.answers), u"ok"_s);
    EXPECT_EQ(Tables::integrity(tables.results), u"ok"_s);
    const RowsByTag answers = tables.rows(TableKind::AnswerLog);
    const RowsByTag results = tables.rows(TableKind::ResultTable);
    int found = 0;
    for (int w = 1; w <= kWriters; ++w) {
        const QString tag = u"writer"_s + QString::number(w);
        // Each writer's rows exactly once and in the order it appended them.
        EXPECT_EQ(answers.count(tag) ? answers.at(tag) : std::vector<int>(), Range(1, kAnswerRows))
            << tag.toStdString();
        EXPECT_EQ(results.count(tag) ? results.at(tag) : std::vector<int>(), Range(1, kResultRows))
            << tag.toStdString();
    }
    for (const auto* table : {&answers, &results}) {
        for (const auto& [tag, rows] : *table) {
            found += static_cast<int>(rows.size());
        }
    }
    const int written = kWriters * (kAnswerRows + kResultRows);
    EXPECT_EQ(acknowledged, written);
    EXPECT_EQ(found, written);
    std::cout << "load: " << kWriters << " writers, rows written " << written << ", rows found "
              << found << ", lost " << written - std::min(found, written) << ", in " << seconds
              << " s\n";
    RecordProperty("rows_written", written);
    RecordProperty("rows_found", found);
}

struct KillCase {
    const char* name;
    int afterAcknowledged; // kill once this many appends have returned; 0: after afterMs
    int afterMs;
};

void PrintTo(const KillCase& c, std::ostream* os) {
    *os << c.name;
}

class KilledWriter : public StatisticsFaultTest, public testing::WithParamInterface<KillCase> {};

TEST_P(KilledWriter, KeepsEveryReturnedAppendAndASoundFile) {
    const KillCase& c = GetParam();
    const Tables tables;
    auto writer = StartWriter(tables, u"killed"_s, 1000000, 100000);
    Acknowledged ack;
    QByteArray output;
    QElapsedTimer clock;
    clock.start();
    while (true) {
        writer->waitForReadyRead(5);
        output += writer->readAllStandardOutput();
        const int lines = static_cast<int>(output.count('\n'));
        if (c.afterAcknowledged > 0 ? lines >= c.afterAcknowledged : clock.elapsed() >= c.afterMs) {
            break;
        }
        ASSERT_LT(clock.elapsed(), 120000) << "the writer appended too slowly";
        ASSERT_EQ(writer->state(), QProcess::Running);
    }
    writer->kill(); // SIGKILL
    ASSERT_TRUE(writer->waitForFinished(10000));
    EXPECT_EQ(writer->exitStatus(), QProcess::CrashExit);
    output += writer->readAllStandardOutput();
    ack.parse(output);

    EXPECT_EQ(Tables::integrity(tables.answers), u"ok"_s);
    EXPECT_EQ(Tables::integrity(tables.results), u"ok"_s);
    const auto check = [](const RowsByTag& rows, const std::set<int>& acknowledged) -> std::size_t {
        const std::vector<int> present =
            rows.count(u"killed"_s) ? rows.at(u"killed"_s) : std::vector<int>();
        // Every returned append is there; at most the one in flight has been added besides.
        const int returned = static_cast<int>(acknowledged.size());
        EXPECT_EQ(std::vector<int>(acknowledged.begin(), acknowledged.end()), Range(1, returned));
        EXPECT_GE(present.size(), acknowledged.size());
        EXPECT_LE(present.size(), acknowledged.size() + 1);
        EXPECT_EQ(present, Range(1, static_cast<int>(present.size())));
        return present.size();
    };
    const auto answers = check(tables.rows(TableKind::AnswerLog), ack.answers);
    const auto results = check(tables.rows(TableKind::ResultTable), ack.results);

    // The file a writer died in takes the next copy's rows.
    knowledgetest::AppendAnswer(tables.answers,
                                {QDate::currentDate(), QTime::currentTime(), {}, 1, 1, 1, true});
    EXPECT_EQ(Tables::integrity(tables.answers), u"ok"_s);
    std::cout << "killed after " << ack.answers.size() << " answer and " << ack.results.size()
              << " result appends had returned: " << answers << " answer and " << results
              << " result rows present\n";
}

INSTANTIATE_TEST_SUITE_P(
    Cases, KilledWriter,
    testing::Values(KillCase{"AfterTheFirstAppend", 1, 0}, KillCase{"After137Appends", 137, 0},
                    KillCase{"After1000Appends", 1000, 0}, KillCase{"After25ms", 0, 25},
                    KillCase{"After333ms", 0, 333}, KillCase{"After1500ms", 0, 1500}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(StatisticsFaultTest, FullDiskFailsTheAppendNamingTheFileAndKeepsEarlierRows) {
    const Tables tables;
    knowledgetest::RegistrationRecord early;
    early.Family = u"early"_s;
    for (int n = 1; n <= 30; ++n) {
        knowledgetest::AppendAnswer(
            tables.answers, {QDate::currentDate(), QTime::currentTime(), early, n, n, 1, true});
    }
    for (int n = 1; n <= 3; ++n) {
        knowledgetest::AppendResult(tables.results,
                                    {QDate::currentDate(), QTime::currentTime(), early, n, 0, 5});
    }
    // No file of the writer may grow past four pages beyond the larger table file as it is now:
    // room for some rows and the rollback journal, then the disk is full.
    const qint64 limit =
        std::max(QFileInfo(tables.answers).size(), QFileInfo(tables.results).size()) + 4 * 4096;
    auto writer = StartWriter(tables, u"full"_s, 100000, 10000, {QString::number(limit)});
    ASSERT_TRUE(writer->waitForFinished(120000));
    EXPECT_EQ(writer->exitStatus(), QProcess::NormalExit);
    Acknowledged ack;
    ack.parse(writer->readAllStandardOutput());
    EXPECT_EQ(writer->exitCode(), 1);
    EXPECT_GT(ack.answers.size(), 0u) << "no append fitted before the disk was full";
    const QString error = QString::fromUtf8(writer->readAllStandardError()).trimmed();
    EXPECT_TRUE(
        error.startsWith(u"Не удается записать строку в таблицу в файле "_s + tables.answers) ||
        error.startsWith(u"Не удается записать строку в таблицу в файле "_s + tables.results))
        << error.toStdString();

    EXPECT_EQ(Tables::integrity(tables.answers), u"ok"_s);
    EXPECT_EQ(Tables::integrity(tables.results), u"ok"_s);
    const RowsByTag answers = tables.rows(TableKind::AnswerLog);
    const RowsByTag results = tables.rows(TableKind::ResultTable);
    EXPECT_EQ(answers.at(u"early"_s), Range(1, 30));
    EXPECT_EQ(results.at(u"early"_s), Range(1, 3));
    // Exactly the appends that returned; the failed one left nothing behind.
    const auto present = [](const RowsByTag& rows) {
        return rows.count(u"full"_s) ? rows.at(u"full"_s) : std::vector<int>();
    };
    EXPECT_EQ(present(answers), std::vector<int>(ack.answers.begin(), ack.answers.end()));
    EXPECT_EQ(present(results), std::vector<int>(ack.results.begin(), ack.results.end()));

    // With room again, the same files take rows.
    knowledgetest::AppendAnswer(
        tables.answers, {QDate::currentDate(), QTime::currentTime(), early, 31, 1, 1, true});
    EXPECT_EQ(tables.rows(TableKind::AnswerLog).at(u"early"_s), Range(1, 31));
    std::cout << "full disk at " << limit << " bytes: " << ack.answers.size() << " answer and "
              << ack.results.size() << " result appends returned, then: " << error.toStdString()
              << "\n";
}

} // namespace
