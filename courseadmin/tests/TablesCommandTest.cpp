#include "courseadmin/Command.h"
#include "knowledgetest/core/StatTables.h"

#include <QFile>
#include <QTemporaryDir>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sstream>

using namespace Qt::StringLiterals;
using ::testing::HasSubstr;

namespace {

struct TablesCommand : ::testing::Test {
    QTemporaryDir dir;
    std::ostringstream out, err;

    int Run(std::vector<std::string> args) {
        out.str({});
        err.str({});
        return courseadmin::RunCourseAdmin(args, {out, err});
    }
    std::string File(const char* name) {
        return dir.filePath(QString::fromUtf8(name)).toStdString();
    }
};

TEST_F(TablesCommand, CreatesBothTablesAndExportsTheirRows) {
    ASSERT_EQ(Run({"tables", "create", "answers", File("a.db")}), courseadmin::kExitOk)
        << err.str();
    ASSERT_EQ(Run({"tables", "create", "results", File("r.db")}), courseadmin::kExitOk)
        << err.str();
    const QString answers = QString::fromStdString(File("a.db"));
    knowledgetest::CheckTableFile(knowledgetest::TableKind::AnswerLog, answers);
    knowledgetest::CheckTableFile(knowledgetest::TableKind::ResultTable,
                                  QString::fromStdString(File("r.db")));
    knowledgetest::AppendAnswer(answers, {QDate(2026, 12, 21),
                                          QTime(14, 5, 9),
                                          {u"Иванов"_s, u"Пётр"_s, {}, {}, {}},
                                          1,
                                          7,
                                          2,
                                          false});
    ASSERT_EQ(Run({"tables", "export", File("a.db")}), courseadmin::kExitOk);
    EXPECT_EQ(out.str(), "Date_,Time_,Family,Name,FN,Group,NZ,Nquest,N_qu,N_ans,res\r\n"
                         "2026-12-21,14:05:09,Иванов,Пётр,,,,1,7,2,Непр.\r\n");
}

TEST_F(TablesCommand, RefusesToOverwriteAndReportsBadInput) {
    ASSERT_EQ(Run({"tables", "create", "answers", File("a.db")}), courseadmin::kExitOk);
    const auto size = QFile(QString::fromStdString(File("a.db"))).size();
    EXPECT_EQ(Run({"tables", "create", "results", File("a.db")}), courseadmin::kExitUsage);
    EXPECT_THAT(err.str(), HasSubstr("файл уже есть"));
    EXPECT_EQ(QFile(QString::fromStdString(File("a.db"))).size(), size);

    EXPECT_EQ(Run({"tables", "export", File("none.db")}), courseadmin::kExitUsage);
    EXPECT_THAT(err.str(), HasSubstr(File("none.db")));
    EXPECT_FALSE(QFile::exists(QString::fromStdString(File("none.db"))));

    EXPECT_EQ(Run({"tables", "create", "scores", File("s.db")}), courseadmin::kExitUsage);
    EXPECT_THAT(err.str(), HasSubstr("Usage"));
    EXPECT_EQ(Run({"tables", "--help"}), courseadmin::kExitOk);
    EXPECT_THAT(out.str(), HasSubstr("tables export FILE"));
}

} // namespace
