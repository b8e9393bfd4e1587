// courseadmin check DIR: one line per problem found in a package folder, exit status 1 when
// anything is wrong.

#include "courseadmin/Command.h"
#include "courseadmin/PackageCheck.h"

#include <QFileInfo>
#include <QString>

namespace courseadmin {
namespace {

void PrintCheckHelp(std::ostream& out) {
    out << "Usage: courseadmin check DIR\n\n"
           "Checks a package folder (or any folder with an mc.ini or a dano.dat) and every folder\n"
           "under it, and prints one line per problem: the file, then what is wrong.\n\n"
           "  mc.ini             sections and keys that the programs beside it (shell, "
           "pagereader,\n"
           "                     test; all three when there is none) do not read, integer\n"
           "                     settings that are not numbers, folder values without a final\n"
           "                     \"/\", files and programs it names that do not exist or cannot\n"
           "                     be started, a FileTest that names no program of the package;\n"
           "                     for the test also NQuestionsTest within its limits; a folder\n"
           "                     with one of these programs and no mc.ini\n"
           "  question file      every question the test can draw (1 to NQuestions - 1): its\n"
           "                     section, text, five different options, \"ta\" one digit 1 to 5,\n"
           "                     its page; a bank where the right option is the unique\n"
           "                     longest in more than a quarter of the questions\n"
           "  registration file  section [RegData] and its five keys\n"
           "  table files        each opens as its table and can take a row\n"
           "  protection         warnings (on the error stream; they do not change the exit\n"
           "                     status) when the test's recorder is not set-group-ID or its\n"
           "                     files are open to every user, as in a folder installed by an\n"
           "                     ordinary user\n"
           "  dano.dat           its size, every variant's answers by the lesson's own check\n"
           "                     (no fault, no zero answer), every picture the lesson shows;\n"
           "                     a lesson program's folder without one\n\n"
           "Relative names are taken against the folder of the mc.ini, where the package's shell\n"
           "starts each program.\n\n"
           "Exit status: 0 when all is well, 1 when a problem is found, 2 on bad arguments.\n";
}

} // namespace

int RunCheck(std::span<const std::string> args, Io io) {
    if (args.size() == 1 && (args[0] == "--help" || args[0] == "-h")) {
        PrintCheckHelp(io.out);
        return kExitOk;
    }
    if (args.size() != 1 || args[0].starts_with("-")) {
        io.err << "courseadmin check: expected one folder\nTry 'courseadmin check --help'.\n";
        return kExitUsage;
    }
    const QString root = QString::fromStdString(args[0]);
    if (!QFileInfo(root).isDir()) {
        io.err << "courseadmin check: '" << args[0] << "' is not a folder\n";
        return kExitUsage;
    }
    check::Report report;
    check::CheckPackage(root, report);
    for (const check::Problem& problem : report.problems()) {
        io.out << problem.file.toStdString() << ": " << problem.what.toStdString() << "\n";
    }
    for (const check::Problem& warning : report.warnings()) {
        io.err << warning.file.toStdString() << ": warning: " << warning.what.toStdString() << "\n";
    }
    if (report.configFiles == 0 && report.lessonFolders == 0) {
        io.out << args[0] << ": no mc.ini and no dano.dat in this folder or under it\n";
        return kExitProblemsFound;
    }
    io.err << "courseadmin check: " << report.configFiles << " mc.ini, " << report.questionFiles
           << " question file(s), " << report.lessonFolders << " lesson folder(s): "
           << (report.problems().empty() ? std::string("no problems")
                                         : std::to_string(report.problems().size()) + " problem(s)")
           << "\n";
    return report.problems().empty() ? kExitOk : kExitProblemsFound;
}

} // namespace courseadmin
