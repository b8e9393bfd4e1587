// courseadmin questions: question banks in from GIFT, Aiken and Moodle XML, and out to GIFT and
// Moodle XML.

#include "common/platform/SafeFile.h"
#include "courseadmin/Command.h"
#include "courseadmin/QuestionFormats.h"

#include <QFile>
#include <QFileInfo>
#include <QString>
#include <cerrno>
#include <optional>

namespace courseadmin {
namespace {

using questions::Format;

// The system's reason in Russian for a failed open or write; Qt's own text (English) only when the
// failure left no error number.
std::string ReasonOf(int error, const QFile& file) {
    return error != 0 ? common::SystemErrorText(error) : file.errorString().toStdString();
}

void PrintQuestionsHelp(std::ostream& out) {
    out << "Вызов: courseadmin questions import ФАЙЛ --format gift|aiken|moodlexml --out "
           "ВОПРОСЫ\n"
           "       courseadmin questions export ВОПРОСЫ --format gift|moodlexml\n\n"
           "import  читает банк вопросов другой системы тестирования и записывает файл\n"
           "        вопросов, который читает тест (UTF-8, разделы [q1], [q2] ... в порядке\n"
           "        источника, \"ta\" - верный вариант, разметка сведена к простому тексту).\n"
           "        Существующий файл ВОПРОСЫ никогда не перезаписывается. Вопросы, которые\n"
           "        тест не может задать (не выбор одного ответа, не ровно пять вариантов, нет\n"
           "        верного варианта или их несколько), перечисляются в потоке ошибок с\n"
           "        номером строки и причиной и пропускаются.\n"
           "export  печатает вопросы файла вопросов в этом формате для другой системы\n"
           "        тестирования.\n\n"
           "Код завершения: 0, если всё сделано, 1, если не импортирован ни один вопрос,\n"
           "2 при неверных аргументах или файле, который не удаётся прочитать или записать.\n";
}

int UsageError(Io io, const std::string& text) {
    io.err << "courseadmin questions: " << text << "\n"
           << "См. 'courseadmin questions --help'.\n";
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
        io.err << "courseadmin questions: не удаётся прочитать '" << source << "'\n";
        return kExitUsage;
    }
    const questions::ImportResult result = questions::Import(format, in.readAll());
    for (const questions::Skipped& skipped : result.skipped) {
        io.err << source << ":" << skipped.line << ": пропущен: " << skipped.reason.toStdString()
               << "\n";
    }
    if (result.questions.empty()) {
        io.err << "courseadmin questions: ни один вопрос из '" << source
               << "' не подходит для теста; ничего не записано\n";
        io.out << "импортировано вопросов: 0, пропущено: " << result.skipped.size() << "\n";
        return kExitProblemsFound;
    }
    QFile out(QString::fromStdString(target));
    // NewOnly: an existing bank, or anything else of that name, is never replaced.
    errno = 0;
    if (!out.open(QIODevice::WriteOnly | QIODevice::NewOnly)) {
        const int error = errno;
        io.err << "courseadmin questions: "
               << (out.exists() ? "'" + target + "' уже есть; он не перезаписывается"
                                : "не удаётся записать '" + target + "': " + ReasonOf(error, out))
               << "\n";
        return kExitUsage;
    }
    const QByteArray bytes = questions::WriteQuestionFile(result.questions);
    errno = 0;
    if (out.write(bytes) != bytes.size() || !out.flush()) {
        const int error = errno;
        io.err << "courseadmin questions: не удаётся записать '" << target
               << "': " << ReasonOf(error, out) << "\n";
        out.close();
        out.remove();
        return kExitUsage;
    }
    io.out << "импортировано вопросов: " << result.questions.size()
           << ", пропущено: " << result.skipped.size() << "\n";
    return kExitOk;
}

int Export(const std::string& source, Format format, Io io) {
    if (!QFileInfo(QString::fromStdString(source)).isFile()) {
        io.err << "courseadmin questions: не удаётся прочитать '" << source << "'\n";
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
        return UsageError(io, "нужно 'import' или 'export'");
    }
    const bool isExport = args[0] == "export";
    std::vector<std::string> positional;
    std::optional<std::string> formatName;
    std::optional<std::string> target;
    for (std::size_t i = 1; i < args.size(); ++i) {
        const std::string& arg = args[i];
        if (arg == "--format" || arg == "--out") {
            if (i + 1 == args.size()) {
                return UsageError(io, "у " + arg + " должно быть значение");
            }
            (arg == "--format" ? formatName : target) = args[++i];
        } else if (arg.starts_with("-")) {
            return UsageError(io, "неизвестный параметр '" + arg + "'");
        } else {
            positional.push_back(arg);
        }
    }
    if (positional.size() != 1) {
        return UsageError(io, "нужен один файл");
    }
    if (!formatName) {
        return UsageError(io, "нужен --format");
    }
    const std::optional<Format> format = ParseFormat(*formatName, isExport);
    if (!format) {
        return UsageError(
            io, "неизвестный формат '" + *formatName + "' для " + args[0] +
                    (isExport ? " (gift или moodlexml)" : " (gift, aiken или moodlexml)"));
    }
    if (isExport) {
        if (target) {
            return UsageError(io, "export печатает в стандартный вывод; --out - только для import");
        }
        return Export(positional[0], *format, io);
    }
    if (!target) {
        return UsageError(io, "нужен --out ВОПРОСЫ");
    }
    return Import(positional[0], *format, *target, io);
}

} // namespace courseadmin
