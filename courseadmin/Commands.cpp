#include "courseadmin/Command.h"

namespace courseadmin {

// Add a subcommand here: declare its run function and list it in the table, one line each.
int RunKey(std::span<const std::string> args, Io io);
int RunTables(std::span<const std::string> args, Io io);
int RunCheck(std::span<const std::string> args, Io io);
int RunQuestions(std::span<const std::string> args, Io io);
int RunReport(std::span<const std::string> args, Io io);

namespace {
constexpr Command kCommands[] = {
    {"key", "print the answer key of a lesson's variant file", &RunKey},
    {"tables", "make the test's empty table files, export their rows as CSV", &RunTables},
    {"check", "check a package folder before a class: one line per problem", &RunCheck},
    {"questions",
     "import a question bank from GIFT, Aiken or Moodle XML; export to GIFT or "
     "Moodle XML",
     &RunQuestions},
    {"report", "item analysis of a test's statistics: questions.csv and a printable page",
     &RunReport},
};
} // namespace

std::span<const Command> AllCommands() {
    return kCommands;
}

} // namespace courseadmin
