#include "courseadmin/Command.h"

namespace courseadmin {

// Add a subcommand here: declare its run function and list it in the table, one line each.
int RunKey(std::span<const std::string> args, Io io);
int RunTables(std::span<const std::string> args, Io io);
int RunCheck(std::span<const std::string> args, Io io);
int RunQuestions(std::span<const std::string> args, Io io);
int RunReport(std::span<const std::string> args, Io io);
int RunVariants(std::span<const std::string> args, Io io);

namespace {
constexpr Command kCommands[] = {
    {"key", "ключ ответов к файлу вариантов занятия", &RunKey},
    {"tables", "пустые таблицы теста, выгрузка их строк в CSV", &RunTables},
    {"variants",
     "варианты занятия: выгрузка в таблицу CSV и загрузка из неё, новые варианты, карточки "
     "для печати",
     &RunVariants},
    {"check", "проверка папки пакета перед занятием: строка на каждую неполадку", &RunCheck},
    {"questions",
     "импорт банка вопросов из GIFT, Aiken или Moodle XML; экспорт в GIFT или "
     "Moodle XML",
     &RunQuestions},
    {"report", "анализ вопросов по статистике теста: questions.csv и страница для печати",
     &RunReport},
};
} // namespace

std::span<const Command> AllCommands() {
    return kCommands;
}

} // namespace courseadmin
