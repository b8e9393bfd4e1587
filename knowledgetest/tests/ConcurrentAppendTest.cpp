#include "knowledgetest/core/StatTables.h"

#include <QCoreApplication>
#include <QProcess>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <map>
#include <memory>

using namespace Qt::StringLiterals;

namespace {

// Several test programs append to one AnswerLog at the same moment: every row of every program is
// there afterwards, each program's rows in its own order.
TEST(ConcurrentAppend, EveryRowOfEveryProgramIsKept) {
    int argc = 1;
    char name[] = "test";
    char* argv[] = {name, nullptr};
    QCoreApplication app(argc, argv);
    QTemporaryDir dir;
    const QString file = dir.filePath(u"answers.db"_s);
    knowledgetest::CreateTableFile(knowledgetest::TableKind::AnswerLog, file);

    constexpr int kPrograms = 3;
    constexpr int kRows = 150;
    std::vector<std::unique_ptr<QProcess>> programs;
    for (int p = 0; p < kPrograms; ++p) {
        auto process = std::make_unique<QProcess>();
        process->setProcessChannelMode(QProcess::ForwardedChannels);
        process->start(QStringLiteral(APPEND_HELPER),
                       {file, QString::number(kRows), u"copy"_s + QString::number(p)});
        programs.push_back(std::move(process));
    }
    for (auto& process : programs) {
        ASSERT_TRUE(process->waitForFinished(120000));
        EXPECT_EQ(process->exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(process->exitCode(), 0);
    }

    std::map<QString, std::vector<int>> rowsByProgram;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(u"QSQLITE"_s, u"count"_s);
        db.setDatabaseName(file);
        ASSERT_TRUE(db.open());
        QSqlQuery q(db);
        ASSERT_TRUE(q.exec(u"SELECT Family, Nquest FROM AnswerLog ORDER BY rowid"_s));
        while (q.next()) {
            rowsByProgram[q.value(0).toString()].push_back(q.value(1).toInt());
        }
    }
    QSqlDatabase::removeDatabase(u"count"_s);
    ASSERT_EQ(rowsByProgram.size(), static_cast<std::size_t>(kPrograms));
    for (const auto& [program, rows] : rowsByProgram) {
        ASSERT_EQ(rows.size(), static_cast<std::size_t>(kRows)) << program.toStdString();
        for (int i = 0; i < kRows; ++i) {
            EXPECT_EQ(rows[i], i + 1);
        }
    }
}

} // namespace
