#include "courseadmin/Command.h"

#include <array>

namespace courseadmin {

// Add a subcommand here: declare its run function and list it in the table.
int RunTables(std::span<const std::string> args, Io io);

namespace {
constexpr std::array kCommands{
    Command{"tables", "make the test's empty table files, export their rows as CSV", RunTables},
};
} // namespace

std::span<const Command> AllCommands() { return kCommands; }

} // namespace courseadmin
