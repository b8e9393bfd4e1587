// courseadmin tables: makes the knowledge test's empty table files and exports their rows as CSV.

#include "common/core/AppError.h"
#include "courseadmin/Command.h"
#include "knowledgetest/core/StatTables.h"

#include <QString>

namespace courseadmin {
namespace {

void PrintUsage(std::ostream& out) {
    out << "Usage: courseadmin tables create answers FILE   make an empty AnswerLog table file\n"
           "       courseadmin tables create results FILE   make an empty ResultTable table file\n"
           "       courseadmin tables export FILE           print the rows of either table as CSV\n"
           "An existing file is never overwritten. CSV is UTF-8 with a header row, oldest row "
           "first.\n";
}

} // namespace

int RunTables(std::span<const std::string> args, Io io) {
    using knowledgetest::TableKind;
    if (args.size() == 1 && (args[0] == "--help" || args[0] == "-h")) {
        PrintUsage(io.out);
        return kExitOk;
    }
    try {
        if (args.size() == 3 && args[0] == "create" &&
            (args[1] == "answers" || args[1] == "results")) {
            const TableKind kind =
                args[1] == "answers" ? TableKind::AnswerLog : TableKind::ResultTable;
            knowledgetest::CreateTableFile(kind, QString::fromStdString(args[2]));
            return kExitOk;
        }
        if (args.size() == 2 && args[0] == "export") {
            knowledgetest::ExportCsv(QString::fromStdString(args[1]), io.out);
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
