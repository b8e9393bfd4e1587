// courseadmin tables: makes the knowledge test's and the lessons' empty tables (files or server
// tables), exports their rows as CSV and copies a table's rows into an empty one.

#include "common/core/AppError.h"
#include "courseadmin/Command.h"
#include "knowledgetest/core/StatTables.h"

#include <QString>
#include <algorithm>
#include <optional>
#include <vector>

namespace courseadmin {
namespace {

// The caller picks the stream: requested help goes to standard output with a success code, and a
// call that could not be understood gets the same text on the error stream.
void PrintUsage(std::ostream& out) {
    out << "Вызов: courseadmin tables create answers|results|attempts|lessons ТАБЛИЦА\n"
           "           [--student-role РОЛЬ]\n"
           "           создать пустую таблицу AnswerLog (answers, вместе с таблицей попыток\n"
           "           Attempts), ResultTable (results) или журнал практических занятий\n"
           "           LessonJournal (lessons); attempts добавляет таблицу попыток\n"
           "           к уже созданной таблице AnswerLog\n"
           "       courseadmin tables export [answers|results|attempts|lessons] ТАБЛИЦА\n"
           "           напечатать строки таблицы в CSV\n"
           "       courseadmin tables copy [answers|results|attempts|lessons] ОТКУДА КУДА "
           "[--append]\n"
           "           скопировать все строки таблицы в пустую таблицу того же вида; с --append\n"
           "           добавить их (ответы и результаты) в непустую, пропуская строки, которые в\n"
           "           ней уже есть\n"
           "ТАБЛИЦА - файл таблицы (SQLite) или база данных сервера PostgreSQL, заданная URI\n"
           "postgresql://[пользователь@][узел][:порт]/база[?параметр=значение&...], никогда с\n"
           "паролем (вход по правилам сервера: peer, сертификат клиента или файл паролей\n"
           "преподавателя ~/.pgpass / PGPASSFILE).\n"
           "На сервере --student-role РОЛЬ даёт РОЛИ на новую таблицу только то, что нужно\n"
           "регистратору теста: на AnswerLog - INSERT, на ResultTable - INSERT и SELECT, на\n"
           "таблицу попыток - INSERT, SELECT и UPDATE (регистратор отмечает конец попытки).\n"
           "answers или results нужно указать, если в базе сервера есть обе таблицы; attempts\n"
           "указывается всегда (таблица попыток лежит в файле или базе таблицы AnswerLog), lessons "
           "-\n"
           "если журнал занятий лежит в базе вместе с таблицами теста.\n"
           "Существующий файл или таблица никогда не перезаписываются. CSV - в UTF-8, со строкой\n"
           "заголовка, старые строки первыми.\n";
}

// Serves as both test and conversion: RunTables calls it once to see whether a word names a kind
// and again to get the value. The match is exact and case-sensitive, and any other word gives
// nullopt.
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
    if (word == "lessons") {
        return knowledgetest::TableKind::LessonJournal;
    }
    return std::nullopt;
}

} // namespace

// Each recognised form of the call returns from inside the try block; whatever matches none of
// them falls through to the usage text at the end. Only AppError is caught, so other exceptions
// reach the caller.
int RunTables(std::span<const std::string> args, Io io) {
    if (args.size() == 1 && (args[0] == "--help" || args[0] == "-h")) {
        PrintUsage(io.out);
        return kExitOk;
    }
    const auto text = [](const std::string& s) { return QString::fromStdString(s); };
    try {
        // The size is checked first, since the later conditions index into args. An unknown kind
        // or a wrong number of words skips both inner branches and ends at the usage text.
        if (args.size() >= 3 && args[0] == "create" && KindOf(args[1])) {
            if (args.size() == 3) {
                knowledgetest::CreateTableFile(*KindOf(args[1]), text(args[2]));
                return kExitOk;
            }
            // An empty role name is refused here and leads to the usage text, before any table is
            // made.
            if (args.size() == 5 && args[3] == "--student-role" && !args[4].empty()) {
                const knowledgetest::TableKind kind = *KindOf(args[1]);
                knowledgetest::CreateTableFile(kind, text(args[2]), text(args[4]));
                // What the role may do, as granted: a new AnswerLog brings its Attempts.
                std::vector<knowledgetest::TableKind> granted{kind};
                if (kind == knowledgetest::TableKind::AnswerLog) {
                    granted.push_back(knowledgetest::TableKind::Attempts);
                }
                // Reached only if the creation did not throw. Creating "answers" prints two lines,
                // one for AnswerLog and one for Attempts; the other kinds print one.
                for (const knowledgetest::TableKind each : granted) {
                    io.out << "роли «" << args[4] << "» дано на "
                           << knowledgetest::TableName(each).toStdString() << ": "
                           << knowledgetest::StudentRights(each).toStdString() << "\n";
                }
                return kExitOk;
            }
        }
        // With two words the second is always the table, even if it reads "answers"; no kind is
        // passed on, so it is left to ExportCsv.
        if (args.size() == 2 && args[0] == "export") {
            knowledgetest::ExportCsv(text(args[1]), io.out);
            return kExitOk;
        }
        if (args.size() == 3 && args[0] == "export" && KindOf(args[1])) {
            knowledgetest::ExportCsv(text(args[2]), io.out, KindOf(args[1]));
            return kExitOk;
        }
        if (args.size() >= 3 && args[0] == "copy") {
            // A copy of the words after "copy", because the flag and the kind are removed from it
            // below while args is read-only.
            std::vector<std::string> words(args.begin() + 1, args.end());
            const auto flag = std::find(words.begin(), words.end(), "--append");
            // The result is saved before the erase, which invalidates the iterator. The flag may
            // stand anywhere after "copy".
            const bool append = flag != words.end();
            if (append) {
                words.erase(flag);
            }
            std::optional<knowledgetest::TableKind> kind;
            // A leading kind is taken only when three words remain. "copy answers A B --append"
            // shrinks from four words to three and then to two, whereas in "copy answers B" the
            // first word is the source table.
            if (words.size() == 3 && KindOf(words[0])) {
                kind = KindOf(words[0]);
                words.erase(words.begin());
            }
            if (words.size() == 2) {
                // An unset kind is passed on as it is when the user named none. The returned
                // number of rows is printed under a label that depends on the mode.
                const int rows =
                    knowledgetest::CopyTable(text(words[0]), text(words[1]), kind, append);
                io.out << (append ? "добавлено строк: " : "скопировано строк: ") << rows << "\n";
                return kExitOk;
            }
        }
    } catch (const common::AppError& error) {
        // A failed operation prints its message without the usage text, but returns the same exit
        // code as a malformed call.
        io.err << "courseadmin tables: " << error.what() << "\n";
        return kExitUsage;
    }
    PrintUsage(io.err);
    return kExitUsage;
}

} // namespace courseadmin
