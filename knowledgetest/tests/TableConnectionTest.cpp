/*
 * Checks which kind a table fault is given: Retryable, System or User. The first table hands
 * FaultKind errors built from an engine code and an error type, while the busy-file test gives it
 * an error that the SQLite driver itself produced under a real lock. The last table runs the table
 * functions on files in a temporary folder, new for each row, and looks at the AppError they
 * throw. Every row carries its expected kind, so another fault is covered by adding a row.
 */
#include "knowledgetest/core/TableConnection.h"

#include "common/core/AppError.h"
#include "knowledgetest/core/StatTables.h"

#include <QDir>
#include <QFile>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <functional>
#include <gtest/gtest.h>
#include <ostream>

using namespace Qt::StringLiterals;
using namespace knowledgetest;
using Kind = common::AppError::Kind;

namespace {

// What the engines report, by the code they give it.
struct CodeCase {
    const char* name;
    // Empty stands for an error that came without an engine code; the type then decides alone.
    const char16_t* code;
    QSqlError::ErrorType type;
    Kind kind;
};
// GoogleTest finds this by argument-dependent lookup; without it a row would print as raw bytes,
// pointers included.
void PrintTo(const CodeCase& c, std::ostream* out) {
    *out << c.name;
}

class EngineCode : public ::testing::TestWithParam<CodeCase> {};

TEST_P(EngineCode, GivesTheKindOfFault) {
    const CodeCase& c = GetParam();
    // The message is the same for each row, so only the type and the code can lead to the kind.
    EXPECT_EQ(FaultKind(QSqlError(u"message"_s, {}, c.type, QString::fromUtf16(c.code))), c.kind);
}

// 517 is an extended SQLite code: 2 * 256 + 5, so its low byte is the busy code 5. The
// five-character codes are SQLSTATE values from the server. A code outweighs the type: 28P01 is
// System although it comes as a ConnectionError, which without a code gives Retryable.
INSTANTIATE_TEST_SUITE_P(
    Table, EngineCode,
    ::testing::Values(
        CodeCase{"SqliteBusy", u"5", QSqlError::StatementError, Kind::Retryable},
        CodeCase{"SqliteLocked", u"6", QSqlError::StatementError, Kind::Retryable},
        CodeCase{"SqliteBusySnapshot", u"517", QSqlError::StatementError, Kind::Retryable},
        CodeCase{"SqliteReadOnly", u"8", QSqlError::StatementError, Kind::System},
        CodeCase{"SqliteCannotOpen", u"14", QSqlError::ConnectionError, Kind::System},
        CodeCase{"SqliteNotADatabase", u"26", QSqlError::StatementError, Kind::System},
        CodeCase{"ServerLinkLost", u"08006", QSqlError::StatementError, Kind::Retryable},
        CodeCase{"ServerDeadlock", u"40P01", QSqlError::StatementError, Kind::Retryable},
        CodeCase{"ServerStatementTimeout", u"57014", QSqlError::StatementError, Kind::Retryable},
        CodeCase{"ServerShuttingDown", u"57P01", QSqlError::StatementError, Kind::Retryable},
        CodeCase{"ServerTooManyClients", u"53300", QSqlError::ConnectionError, Kind::Retryable},
        CodeCase{"ServerNoRight", u"42501", QSqlError::StatementError, Kind::System},
        CodeCase{"ServerNoTable", u"42P01", QSqlError::StatementError, Kind::System},
        CodeCase{"ServerPasswordRefused", u"28P01", QSqlError::ConnectionError, Kind::System},
        CodeCase{"ServerNotReached", u"", QSqlError::ConnectionError, Kind::Retryable},
        CodeCase{"NoCodeAtAll", u"", QSqlError::StatementError, Kind::System}),
    [](const ::testing::TestParamInfo<CodeCase>& info) { return std::string(info.param.name); });

// A file another connection is writing is busy: the driver's own error says so.
TEST(BusyFile, IsRetryable) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString file = dir.filePath(u"answers.db"_s);
    CreateTableFile(TableKind::AnswerLog, file);
    // Registers and sets up a connection but does not open it. Each call needs its own name,
    // because addDatabase replaces a connection that already has the name.
    const auto open = [&](const QString& name) {
        QSqlDatabase db = QSqlDatabase::addDatabase(u"QSQLITE"_s, name);
        db.setDatabaseName(file);
        // With no wait for the lock, the second BEGIN below fails at once instead of holding up
        // the test.
        db.setConnectOptions(u"QSQLITE_BUSY_TIMEOUT=0"_s);
        return db;
    };
    {
        // The connection and query objects must be gone before removeDatabase is called, or Qt
        // warns that the connection is still in use; this block ends their lives in time.
        QSqlDatabase writer = open(u"writer"_s);
        QSqlDatabase other = open(u"other"_s);
        ASSERT_TRUE(writer.open());
        ASSERT_TRUE(other.open());
        QSqlQuery holding(writer);
        // IMMEDIATE takes the write lock now; a plain BEGIN would take none until the first
        // statement, and the other connection would not be refused.
        ASSERT_TRUE(holding.exec(u"BEGIN IMMEDIATE"_s));
        QSqlQuery waiting(other);
        ASSERT_FALSE(waiting.exec(u"BEGIN IMMEDIATE"_s));
        EXPECT_EQ(FaultKind(waiting.lastError()), Kind::Retryable)
            << waiting.lastError().text().toStdString() << " "
            << waiting.lastError().nativeErrorCode().toStdString();
        holding.exec(u"ROLLBACK"_s);
    }
    QSqlDatabase::removeDatabase(u"writer"_s);
    QSqlDatabase::removeDatabase(u"other"_s);
}

// The kind of a table's faults where they are thrown, on a file.
struct SiteCase {
    const char* name;
    // Gets the folder with a slash at its end and must leave by throwing an AppError.
    std::function<void(const QString& folder)> fails;
    Kind kind;
};
void PrintTo(const SiteCase& c, std::ostream* out) {
    *out << c.name;
}

class ThrowSite : public ::testing::TestWithParam<SiteCase> {};

TEST_P(ThrowSite, ThrowsItsKind) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // QTemporaryDir gives its path without a final slash, and the rows append bare file names.
    const QString folder = dir.path() + u'/';
    try {
        GetParam().fails(folder);
        // FAIL returns from the test and throws nothing, so the catch below cannot swallow it.
        FAIL() << "no fault";
    } catch (const common::AppError& error) {
        EXPECT_EQ(error.kind(), GetParam().kind) << error.what();
        EXPECT_EQ(error.text().toStdString(), error.what());
    }
}

// The file is closed on return, so the bytes are on disk before a table function opens it. A
// failed ASSERT leaves only this helper, not the calling row.
void WriteFile(const QString& name, const QByteArray& bytes) {
    QFile file(name);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

const QString kOpen = u"Не удается открыть таблицу %1: %2"_s;

INSTANTIATE_TEST_SUITE_P(
    Table, ThrowSite,
    ::testing::Values(
        // A table file the settings name and that is not there is the system's fault: the
        // student cannot mend it, and once it is back the same request works.
        SiteCase{"MissingFile",
                 [](const QString& folder) {
                     // Constructing the object is enough to fail. SQLite by default creates a file
                     // that is missing, so ReadWrite has to refuse it instead.
                     TableConnection(folder + u"none.db"_s, TableConnection::Mode::ReadWrite,
                                     kOpen);
                 },
                 Kind::System},
        SiteCase{"FolderInPlaceOfTheFile",
                 [](const QString& folder) {
                     TableConnection(folder, TableConnection::Mode::ReadWrite, kOpen);
                 },
                 Kind::System},
        SiteCase{"NotADatabase",
                 [](const QString& folder) {
                     // SQLite can open such a file without complaint and notices the wrong header
                     // only when it first reads, so the check has to read.
                     WriteFile(folder + u"answers.db"_s, "a text, no table");
                     CheckTableFile(TableKind::AnswerLog, folder + u"answers.db"_s);
                 },
                 Kind::System},
        SiteCase{"NoSuchTableInTheFile",
                 [](const QString& folder) {
                     // The file is a sound database of the other kind: the check must look for the
                     // table it was asked about, not just for a database.
                     CreateTableFile(TableKind::ResultTable, folder + u"answers.db"_s);
                     CheckTableFile(TableKind::AnswerLog, folder + u"answers.db"_s);
                 },
                 Kind::System},
        // What the administrator's command asks for does not fit the place.
        SiteCase{"NewTableOverAnExistingFile",
                 [](const QString& folder) {
                     // To SQLite an empty file is a valid empty database, so the refusal rests on
                     // the file being there and not on its content.
                     WriteFile(folder + u"answers.db"_s, {});
                     CreateTableFile(TableKind::AnswerLog, folder + u"answers.db"_s);
                 },
                 Kind::User},
        SiteCase{"RoleForAFile",
                 [](const QString& folder) {
                     CreateTableFile(TableKind::AnswerLog, folder + u"answers.db"_s, u"students"_s);
                 },
                 Kind::User},
        SiteCase{"CopyIntoATableThatIsNotEmpty",
                 [](const QString& folder) {
                     const QString from = folder + u"from.db"_s;
                     const QString to = folder + u"to.db"_s;
                     CreateTableFile(TableKind::ResultTable, from);
                     CreateTableFile(TableKind::ResultTable, to);
                     // One row makes the target non-empty; the source stays empty, so nothing in
                     // the copied rows can cause the refusal.
                     ResultRow row;
                     row.date = QDate(2026, 1, 2);
                     row.time = QTime(10, 0);
                     AppendResult(to, row);
                     CopyTable(from, to, TableKind::ResultTable, false);
                 },
                 Kind::User}),
    [](const ::testing::TestParamInfo<SiteCase>& info) { return std::string(info.param.name); });

} // namespace
