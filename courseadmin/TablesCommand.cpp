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
    out << "Вызов: courseadmin tables create answers|results|attempts ТАБЛИЦА [--student-role "
           "РОЛЬ]\n"
           "           создать пустую таблицу AnswerLog (answers, вместе с таблицей попыток\n"
           "           Attempts) или ResultTable (results); attempts добавляет таблицу попыток\n"
           "           к уже созданной таблице AnswerLog\n"
           "       courseadmin tables export [answers|results|attempts] ТАБЛИЦА\n"
           "           напечатать строки таблицы в CSV\n"
           "       courseadmin tables copy [answers|results|attempts] ОТКУДА КУДА\n"
           "           скопировать все строки таблицы в пустую таблицу того же вида\n"
           "ТАБЛИЦА - файл таблицы (SQLite) или база данных сервера PostgreSQL, заданная URI\n"
           "postgresql://[пользователь@][узел][:порт]/база[?параметр=значение&...], никогда с\n"
           "паролем (вход по правилам сервера: peer, сертификат клиента или ~/.pgpass / "
           "PGPASSFILE).\n"
           "На сервере --student-role РОЛЬ даёт РОЛИ на новую таблицу только INSERT и SELECT\n"
           "(на таблицу попыток еще UPDATE: регистратор отмечает конец попытки).\n"
           "answers или results нужно указать, если в базе сервера есть обе таблицы; attempts\n"
           "указывается всегда (таблица попыток лежит в файле или базе таблицы AnswerLog).\n"
           "Существующий файл или таблица никогда не перезаписываются. CSV - в UTF-8, со строкой\n"
           "заголовка, старые строки первыми.\n";
}

std::optional<knowledgetest::TableKind> KindOf(const std::string& word) {
    if (word == "answers") {
        return knowledgetest::TableKind::AnswerLog;
    }
    if (word == "results") {
        return knowledgetest::TableKind::ResultTable;
    }
    if (word == "attempts") {
        return knowledgetest::TableKind::Attempts;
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
            io.out << "скопировано строк: " << rows << "\n";
            return kExitOk;
        }
        if (args.size() == 4 && args[0] == "copy" && KindOf(args[1])) {
            const int rows =
                knowledgetest::CopyTable(text(args[2]), text(args[3]), KindOf(args[1]));
            io.out << "скопировано строк: " << rows << "\n";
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
