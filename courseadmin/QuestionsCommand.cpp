// courseadmin questions: question banks in from GIFT, Aiken and Moodle XML, and out to GIFT and
// Moodle XML.

#include "courseadmin/Command.h"
#include "courseadmin/QuestionFormats.h"

#include <QFile>
#include <QFileInfo>
#include <QString>
#include <optional>

namespace courseadmin {
namespace {

using questions::Format;

void PrintQuestionsHelp(std::ostream& out) {
    out << "Usage: courseadmin questions import FILE --format gift|aiken|moodlexml --out "
           "QUESTIONS\n"
           "       courseadmin questions export QUESTIONS --format gift|moodlexml\n\n"
           "import  reads a question bank of another quiz system and writes a question file the\n"
           "        test reads (UTF-8, sections [q1], [q2] ... in the order of the source, \"ta\"\n"
           "        the right option, markup reduced to plain text). An existing QUESTIONS file "
           "is\n"
           "        never overwritten. Questions the test cannot ask (not single-answer multiple\n"
           "        choice, not exactly five options, no right option or several) are listed on\n"
           "        standard error with their line and reason and left out.\n"
           "export  prints the question file's questions in that format, for another quiz "
           "system.\n\n"
           "Exit status: 0 when done, 1 when no question could be imported, 2 on bad arguments\n"
           "or a file that cannot be read or written.\n";
}

int UsageError(Io io, const std::string& text) {
    io.err << "courseadmin questions: " << text << "\n"
           << "Try 'courseadmin questions --help'.\n";
    return kExitUsage;
}

std::optional<Format> ParseFormat(const std::string& name, bool forExport) {
    if (name == "gift") {
        return Format::Gift;
    }
    if (name == "moodlexml") {
        return Format::MoodleXml;
    }
    if (name == "aiken" && !forExport) {
        return Format::Aiken;
    }
    return std::nullopt;
}

int Import(const std::string& source, Format format, const std::string& target, Io io) {
    QFile in(QString::fromStdString(source));
    if (!QFileInfo(in.fileName()).isFile() || !in.open(QIODevice::ReadOnly)) {
        io.err << "courseadmin questions: cannot read '" << source << "'\n";
        return kExitUsage;
    }
    const questions::ImportResult result = questions::Import(format, in.readAll());
    for (const questions::Skipped& skipped : result.skipped) {
        io.err << source << ":" << skipped.line << ": skipped: " << skipped.reason.toStdString()
               << "\n";
    }
    if (result.questions.empty()) {
        io.err << "courseadmin questions: no question of '" << source
               << "' fits the test; nothing written\n";
        io.out << "0 questions imported, " << result.skipped.size() << " skipped\n";
        return kExitProblemsFound;
    }
    QFile out(QString::fromStdString(target));
    // NewOnly: an existing bank, or anything else of that name, is never replaced.
    if (!out.open(QIODevice::WriteOnly | QIODevice::NewOnly)) {
        io.err << "courseadmin questions: "
               << (out.exists()
                       ? "'" + target + "' exists; it is not overwritten"
                       : "cannot write '" + target + "': " + out.errorString().toStdString())
               << "\n";
        return kExitUsage;
    }
    const QByteArray bytes = questions::WriteQuestionFile(result.questions);
    if (out.write(bytes) != bytes.size() || !out.flush()) {
        io.err << "courseadmin questions: cannot write '" << target
               << "': " << out.errorString().toStdString() << "\n";
        out.close();
        out.remove();
        return kExitUsage;
    }
    io.out << result.questions.size() << " questions imported, " << result.skipped.size()
           << " skipped\n";
    return kExitOk;
}

int Export(const std::string& source, Format format, Io io) {
    if (!QFileInfo(QString::fromStdString(source)).isFile()) {
        io.err << "courseadmin questions: cannot read '" << source << "'\n";
        return kExitUsage;
    }
    const auto bank = questions::ReadQuestionFile(QString::fromStdString(source));
    const QByteArray bytes =
        format == Format::Gift ? questions::ExportGift(bank) : questions::ExportMoodleXml(bank);
    io.out.write(bytes.constData(), bytes.size());
    return kExitOk;
}

} // namespace

int RunQuestions(std::span<const std::string> args, Io io) {
    if (args.size() == 1 && (args[0] == "--help" || args[0] == "-h")) {
        PrintQuestionsHelp(io.out);
        return kExitOk;
    }
    if (args.empty() || (args[0] != "import" && args[0] != "export")) {
        return UsageError(io, "expected 'import' or 'export'");
    }
    const bool isExport = args[0] == "export";
    std::vector<std::string> positional;
    std::optional<std::string> formatName;
    std::optional<std::string> target;
    for (std::size_t i = 1; i < args.size(); ++i) {
        const std::string& arg = args[i];
        if (arg == "--format" || arg == "--out") {
            if (i + 1 == args.size()) {
                return UsageError(io, arg + " needs a value");
            }
            (arg == "--format" ? formatName : target) = args[++i];
        } else if (arg.starts_with("-")) {
            return UsageError(io, "unknown option '" + arg + "'");
        } else {
            positional.push_back(arg);
        }
    }
    if (positional.size() != 1) {
        return UsageError(io, "expected one file");
    }
    if (!formatName) {
        return UsageError(io, "--format is needed");
    }
    const std::optional<Format> format = ParseFormat(*formatName, isExport);
    if (!format) {
        return UsageError(io,
                          "unknown format '" + *formatName + "' for " + args[0] +
                              (isExport ? " (gift or moodlexml)" : " (gift, aiken or moodlexml)"));
    }
    if (isExport) {
        if (target) {
            return UsageError(io, "export prints to standard output; --out is for import");
        }
        return Export(positional[0], *format, io);
    }
    if (!target) {
        return UsageError(io, "--out QUESTIONS is needed");
    }
    return Import(positional[0], *format, *target, io);
}

} // namespace courseadmin
