// courseadmin tables: makes the knowledge test's empty tables (files or server tables), exports
// their rows as CSV and copies a table's rows into an empty one.

#include "common/core/AppError.h"
#include "courseadmin/Command.h"
#include "knowledgetest/core/StatTables.h"

#include <QString>
#include <optional>

namespace courseadmin {
namespace {

void PrintUsage(std::ostream& out) {
    out << "Usage: courseadmin tables create answers|results TABLE [--student-role ROLE]\n"
           "           make an empty AnswerLog (answers) or ResultTable (results) table\n"
           "       courseadmin tables export [answers|results] TABLE\n"
           "           print the rows of the table as CSV\n"
           "       courseadmin tables copy [answers|results] FROM TO\n"
           "           copy every row of a table into an empty table of the same kind\n"
           "TABLE is a table file (SQLite) or a PostgreSQL server database named by a URI,\n"
           "postgresql://[user@][host][:port]/database[?param=value&...], never with a password\n"
           "(the server's own login: peer, a client certificate or ~/.pgpass / PGPASSFILE).\n"
           "On a server, --student-role ROLE grants ROLE only INSERT and SELECT on the new table.\n"
           "answers or results must be named when a server database holds both tables.\n"
           "An existing file or table is never overwritten. CSV is UTF-8 with a header row, oldest "
           "row first.\n";
}

std::optional<knowledgetest::TableKind> KindOf(const std::string& word) {
    if (word == "answers") {
        return knowledgetest::TableKind::AnswerLog;
    }
    if (word == "results") {
        return knowledgetest::TableKind::ResultTable;
    }
    return std::nullopt;
}

} // namespace

int RunTables(std::span<const std::string> args, Io io) {
    if (args.size() == 1 && (args[0] == "--help" || args[0] == "-h")) {
        PrintUsage(io.out);
        return kExitOk;
    }
    const auto text = [](const std::string& s) { return QString::fromStdString(s); };
    try {
        if (args.size() >= 3 && args[0] == "create" && KindOf(args[1])) {
            if (args.size() == 3) {
                knowledgetest::CreateTableFile(*KindOf(args[1]), text(args[2]));
                return kExitOk;
            }
            if (args.size() == 5 && args[3] == "--student-role" && !args[4].empty()) {
                knowledgetest::CreateTableFile(*KindOf(args[1]), text(args[2]), text(args[4]));
                return kExitOk;
            }
        }
        if (args.size() == 2 && args[0] == "export") {
            knowledgetest::ExportCsv(text(args[1]), io.out);
            return kExitOk;
        }
        if (args.size() == 3 && args[0] == "export" && KindOf(args[1])) {
            knowledgetest::ExportCsv(text(args[2]), io.out, KindOf(args[1]));
            return kExitOk;
        }
        if (args.size() == 3 && args[0] == "copy") {
            const int rows = knowledgetest::CopyTable(text(args[1]), text(args[2]));
            io.out << "rows copied: " << rows << "\n";
            return kExitOk;
        }
        if (args.size() == 4 && args[0] == "copy" && KindOf(args[1])) {
            const int rows =
                knowledgetest::CopyTable(text(args[2]), text(args[3]), KindOf(args[1]));
            io.out << "rows copied: " << rows << "\n";
            return kExitOk;
        }
    } catch (const common::AppError& error) {
        io.err << "courseadmin tables: " << error.what() << "\n";
        return kExitUsage;
    }
    PrintUsage(io.err);
    return kExitUsage;
}

} // namespace courseadmin
