// courseadmin questions: question banks in from GIFT, Aiken and Moodle XML, and out to GIFT and
// Moodle XML.

#include "common/platform/SafeFile.h"
#include "courseadmin/Command.h"
#include "courseadmin/QuestionFormats.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QString>
#include <cerrno>
#include <optional>

using namespace Qt::StringLiterals;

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
           "ВОПРОСЫ [--only-five]\n"
           "       courseadmin questions export ВОПРОСЫ --format gift|moodlexml\n\n"
           "import  читает банк вопросов другой системы тестирования и записывает файл\n"
           "        вопросов, который читает тест (UTF-8, разделы [q1], [q2] ... в порядке\n"
           "        источника, \"ta\" - верный вариант, разметка сведена к простому тексту).\n"
           "        Банк в UTF-8 или Windows-1251; файл в другой кодировке не читается.\n"
           "        Рисунки вопросов (встроенные в Moodle XML, <img> рядом с банком GIFT)\n"
           "        записываются страницей вопроса в папку pages/ рядом с ВОПРОСАМИ.\n"
           "        Вопрос с двумя-четырьмя вариантами приходит с пустыми остальными\n"
           "        (--only-five пропускает его). Существующие файлы никогда не\n"
           "        перезаписываются. Вопросы, которые тест не может задать (не выбор одного\n"
           "        ответа, больше пяти вариантов, нет верного варианта или их несколько),\n"
           "        перечисляются в потоке ошибок с номером строки и причиной и\n"
           "        пропускаются; то, на что стоит взглянуть, - с пометкой \"внимание\".\n"
           "export  печатает вопросы файла вопросов в этом формате для другой системы\n"
           "        тестирования (рисунки страницы вопроса - внутри Moodle XML) и\n"
           "        предупреждает о вопросах без верного варианта или с пустым вариантом.\n\n"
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

// Writes a new file; an existing one is never replaced. False with the reason printed.
bool WriteNewFile(const QString& name, const QByteArray& bytes, Io io) {
    QFile out(name);
    // NewOnly: an existing bank, or anything else of that name, is never replaced.
    errno = 0;
    if (!out.open(QIODevice::WriteOnly | QIODevice::NewOnly)) {
        const int error = errno;
        io.err << "courseadmin questions: "
               << (out.exists() ? "'" + name.toStdString() + "' уже есть; он не перезаписывается"
                                : "не удаётся записать '" + name.toStdString() +
                                      "': " + ReasonOf(error, out))
               << "\n";
        return false;
    }
    errno = 0;
    if (out.write(bytes) != bytes.size() || !out.flush()) {
        const int error = errno;
        io.err << "courseadmin questions: не удаётся записать '" << name.toStdString()
               << "': " << ReasonOf(error, out) << "\n";
        out.close();
        out.remove();
        return false;
    }
    return true;
}

int Import(const std::string& source, Format format, const std::string& target, bool onlyFive,
           Io io) {
    QFile in(QString::fromStdString(source));
    if (!QFileInfo(in.fileName()).isFile() || !in.open(QIODevice::ReadOnly)) {
        io.err << "courseadmin questions: не удаётся прочитать '" << source << "'\n";
        return kExitUsage;
    }
    const QDir bankFolder = QFileInfo(in.fileName()).absoluteDir();
    questions::ImportOptions options;
    options.onlyFive = onlyFive;
    // A picture the bank names is read only from the bank's own folder or below it.
    options.fileBeside = [&](const QString& name) -> std::optional<QByteArray> {
        const QString full = QDir::cleanPath(bankFolder.filePath(name));
        if (QDir::isAbsolutePath(name) || !full.startsWith(bankFolder.absolutePath() + u'/')) {
            return std::nullopt;
        }
        QFile file(full);
        if (!QFileInfo(full).isFile() || !file.open(QIODevice::ReadOnly)) {
            return std::nullopt;
        }
        return file.readAll();
    };
    const questions::ImportResult result = questions::Import(format, in.readAll(), options);
    if (result.refused) {
        io.err << "courseadmin questions: '" << source << "': " << result.refused->toStdString()
               << "; ничего не записано\n";
        return kExitUsage;
    }
    for (const questions::Skipped& skipped : result.skipped) {
        io.err << source << ":" << skipped.line << ": пропущен: " << skipped.reason.toStdString()
               << "\n";
    }
    for (const questions::Note& note : result.notes) {
        io.err << source << ":" << note.line << ": внимание: " << note.reason.toStdString() << "\n";
    }
    if (result.questions.empty()) {
        io.err << "courseadmin questions: ни один вопрос из '" << source
               << "' не подходит для теста; ничего не записано\n";
        io.out << "импортировано вопросов: 0, пропущено: " << result.skipped.size() << "\n";
        return kExitProblemsFound;
    }
    const QString targetName = QString::fromStdString(target);
    const QString pagesFolder = QFileInfo(targetName).absolutePath() + u"/pages/"_s;
    const std::vector<questions::Figure> pages = questions::QuestionPages(result.questions);
    // Nothing is written when any file would replace one that is there.
    for (const questions::Figure& page : pages) {
        if (QFileInfo::exists(pagesFolder + page.name)) {
            io.err << "courseadmin questions: '" << (pagesFolder + page.name).toStdString()
                   << "' уже есть; он не перезаписывается, ничего не записано\n";
            return kExitUsage;
        }
    }
    if (!WriteNewFile(targetName, questions::WriteQuestionFile(result.questions), io)) {
        return kExitUsage;
    }
    if (!pages.empty() && !QDir().mkpath(pagesFolder)) {
        io.err << "courseadmin questions: не удаётся создать папку '" << pagesFolder.toStdString()
               << "'\n";
        return kExitUsage;
    }
    for (const questions::Figure& page : pages) {
        if (!WriteNewFile(pagesFolder + page.name, page.bytes, io)) {
            return kExitUsage;
        }
    }
    io.out << "импортировано вопросов: " << result.questions.size()
           << ", пропущено: " << result.skipped.size();
    if (result.fewerOptions > 0) {
        io.out << ", из них с двумя-четырьмя вариантами (остальные пусты): " << result.fewerOptions;
    }
    if (!pages.empty()) {
        int withPages = 0;
        for (const questions::BankQuestion& q : result.questions) {
            withPages += q.figures.empty() ? 0 : 1;
        }
        io.out << ", со страницей рисунков в " << pagesFolder.toStdString() << ": " << withPages;
    }
    io.out << "\nв mc.ini теста задайте NQuestions=" << result.questions.size() + 1
           << " (тест выбирает вопросы от 1 до NQuestions - 1)\n";
    return kExitOk;
}

int Export(const std::string& source, Format format, Io io) {
    if (!QFileInfo(QString::fromStdString(source)).isFile()) {
        io.err << "courseadmin questions: не удаётся прочитать '" << source << "'\n";
        return kExitUsage;
    }
    const auto bank = questions::ReadQuestionFile(QString::fromStdString(source));
    QStringList warnings;
    const QByteArray bytes = format == Format::Gift ? questions::ExportGift(bank, &warnings)
                                                    : questions::ExportMoodleXml(bank, &warnings);
    io.out.write(bytes.constData(), bytes.size());
    for (const QString& warning : warnings) {
        io.err << source << ": предупреждение: " << warning.toStdString() << "\n";
    }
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
    bool onlyFive = false;
    for (std::size_t i = 1; i < args.size(); ++i) {
        const std::string& arg = args[i];
        if (arg == "--only-five" && !isExport) {
            onlyFive = true;
        } else if (arg == "--format" || arg == "--out") {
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
    return Import(positional[0], *format, *target, onlyFive, io);
}

} // namespace courseadmin
