#include "courseadmin/Command.h"

#include <array>

namespace courseadmin {

// Add a subcommand here: declare its run function and list it in the table.
namespace {
constexpr std::array<Command, 0> kCommands{};
} // namespace

std::span<const Command> AllCommands() { return kCommands; }

} // namespace courseadmin
