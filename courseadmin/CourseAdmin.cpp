#include "courseadmin/Command.h"

namespace courseadmin {
namespace {

void PrintOverview(std::ostream& out) {
    out << "courseadmin: средства администратора учебного пакета по оптическим кабелям.\n\n"
           "Вызов: courseadmin КОМАНДА [АРГУМЕНТЫ]\n"
           "       courseadmin КОМАНДА --help\n\n"
           "Команды:\n";
    for (const Command& command : AllCommands()) {
        out << "  " << command.name << "\t" << command.summary << "\n";
    }
}

} // namespace

int RunCourseAdmin(std::span<const std::string> args, Io io) {
    if (args.empty() || args[0] == "--help" || args[0] == "-h" || args[0] == "help") {
        PrintOverview(args.empty() ? io.err : io.out);
        return args.empty() ? kExitUsage : kExitOk;
    }
    for (const Command& command : AllCommands()) {
        if (args[0] == command.name) {
            return command.run(args.subspan(1), io);
        }
    }
    io.err << "courseadmin: неизвестная команда '" << args[0] << "'\n\n";
    PrintOverview(io.err);
    return kExitUsage;
}

} // namespace courseadmin
