#pragma once

// One subcommand of courseadmin: its name, a one-line summary for the overview, and the function
// that runs it on the arguments after its name. Each subcommand lives in a file of its own and is
// listed once in Commands.cpp.

#include <ostream>
#include <span>
#include <string>
#include <string_view>

namespace courseadmin {

// Exit statuses of the tool.
inline constexpr int kExitOk = 0;
inline constexpr int kExitProblemsFound = 1; // a check found something wrong
inline constexpr int kExitUsage = 2;         // bad arguments, missing or unusable input file

struct Io {
    std::ostream& out;
    std::ostream& err;
};

struct Command {
    std::string_view name;
    std::string_view summary;
    int (*run)(std::span<const std::string> args, Io io);
};

// Every subcommand, in the order the overview lists them.
std::span<const Command> AllCommands();

// Runs the tool on its arguments (without the program name); returns the exit status.
int RunCourseAdmin(std::span<const std::string> args, Io io);

} // namespace courseadmin
