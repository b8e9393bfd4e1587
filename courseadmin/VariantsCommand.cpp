// courseadmin variants: a lesson's variant file out to a spreadsheet and back, ten new variants
// for a new term, and printable variant cards.

#include "common/platform/Files.h"
#include "common/platform/SafeFile.h"
#include "courseadmin/Command.h"
#include "courseadmin/LessonNames.h"
#include "courseadmin/OffscreenApplication.h"
#include "courseadmin/VariantCards.h"
#include "courseadmin/VariantGenerator.h"
#include "courseadmin/VariantLessons.h"
#include "courseadmin/VariantSheet.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <cerrno>
#include <charconv>
#include <filesystem>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

namespace courseadmin {

// Declared here because RunGenerate calls it to print the answer key. The signature must stay
// identical to the definition, or the program will not link.
int RunKey(std::span<const std::string> args, Io io);

namespace {

using namespace variants;

// RunImport asks ReadInput for one byte more than this, so a file of exactly 1048576 bytes is
// still taken and a file of 1048577 is refused.
constexpr std::size_t kMostCsvBytes = 1 << 20; // ten rows: anything larger is not a sheet of ours

// Takes the stream from its caller, since help that was asked for and help shown for a missing
// action go to different places. The lesson names come from ListLessons, but the exit codes and
// defaults in the text are plain words to keep in step with the Run functions.
void PrintVariantsHelp(std::ostream& out) {
    out << "Вызов: courseadmin variants export ЗАНЯТИЕ ФАЙЛ [--out CSV] [--csv-format plain]\n"
           "       courseadmin variants import ЗАНЯТИЕ CSV --out ФАЙЛ [--force] [--replace]\n"
           "       courseadmin variants generate ЗАНЯТИЕ --seed N --out ФАЙЛ [--replace]\n"
           "                                    [--separator РАЗДЕЛИТЕЛЬ]\n"
           "       courseadmin variants cards ЗАНЯТИЕ ФАЙЛ --out КАРТОЧКИ.pdf [--key] "
           "[--replace]\n\n"
           "Варианты занятия (файл dano.dat) в таблице и обратно, новые варианты и карточки.\n\n"
           "  export    таблица CSV: строка на вариант 1..10, столбец на каждое данное задач,\n"
           "            в заголовке - обозначение, которое видит студент, единица и смысл.\n"
           "            По умолчанию - для LibreOffice Calc и Excel с русскими настройками\n"
           "            (UTF-8 с BOM, ';', десятичная запятая); --csv-format plain - ',' и точка.\n"
           "            Без --out таблица выводится на экран.\n"
           "  import    читает таблицу в любом из двух видов (как её сохраняет электронная\n"
           "            таблица), проверяет каждый вариант проверкой самого занятия с ответами\n"
           "            правильно решившего студента и каждое данное по диапазону правдоподобных\n"
           "            значений; строка на каждую неполадку. Файл пишется, только если ошибок "
           "нет;\n"
           "            значения вне диапазона не дают записать без --force.\n"
           "  generate  десять новых вариантов в пределах диапазонов, каждый проходит проверку,\n"
           "            ответы разных вариантов различны; одно и то же N - тот же файл. Печатает\n"
           "            ключ ответов, как courseadmin key.\n"
           "  cards     PDF для печати: страница A4 на вариант, с --key последняя страница -\n"
           "            ключ ответов для преподавателя.\n\n"
           "  ЗАНЯТИЕ   "
        << ListLessons("", "", ", ", " или ")
        << "\n"
           "  --replace заменить файл, если он уже есть (без него существующий файл не\n"
           "            перезаписывается)\n\n"
           "Код завершения: 0 - готово, 1 - в таблице неполадки (файл не записан), 2 - неверные\n"
           "аргументы, входного файла нет или его нельзя прочитать, выходной файл уже есть.\n";
}

// Returns the exit code so that a caller can report and leave in one statement. The text goes to
// io.err, which keeps io.out free for tables and keys.
int UsageError(Io io, const std::string& text) {
    io.err << "courseadmin variants: " << text << "\n"
           << "См. 'courseadmin variants --help'.\n";
    return kExitUsage;
}

// One set of arguments shared by all four actions. The action word itself is not in it:
// positional[0] is the lesson and positional[1], where an action needs it, the input file. Each
// action checks for the options it requires.
struct Arguments {
    std::vector<std::string> positional;
    // An optional tells an option that was not given from one given an empty value: "--out="
    // leaves an empty string here, not nullopt.
    std::optional<std::string> out;
    std::optional<std::string> seed;
    std::optional<std::string> separator;
    std::optional<std::string> csvFormat;
    bool force = false;
    bool replace = false;
    bool key = false;
};

// Options with a value take it as the next argument or after '='.
std::optional<std::string> ParseArguments(std::span<const std::string> args, Arguments& parsed) {
    // Each row ties a name to the field it fills, so a new option with a value needs a field and a
    // row here. A repeated option overwrites the earlier value.
    const std::pair<std::string_view, std::optional<std::string>*> valued[] = {
        {"--out", &parsed.out},
        {"--seed", &parsed.seed},
        {"--separator", &parsed.separator},
        {"--csv-format", &parsed.csvFormat}};
    for (std::size_t i = 0; i < args.size(); ++i) {
        // Still names the option after ++i below has moved on to its value, so the rest of the
        // inner loop goes on comparing the option and not the value.
        const std::string& arg = args[i];
        bool taken = false;
        for (const auto& [name, target] : valued) {
            // For "--seed=12" the name has 6 characters, so substr(7) gives "12". In the
            // two-argument form the next argument is taken as it stands, even if it starts with
            // "--".
            if (arg == name) {
                if (i + 1 == args.size()) {
                    return "у " + std::string(name) + " должно быть значение";
                }
                *target = args[++i];
                taken = true;
            } else if (arg.starts_with(std::string(name) + "=")) {
                *target = arg.substr(name.size() + 1);
                taken = true;
            }
        }
        // Without this skip a valued option would fall through to the "--" test below and be
        // rejected as unknown.
        if (taken) {
            continue;
        }
        if (arg == "--force") {
            parsed.force = true;
        } else if (arg == "--replace") {
            parsed.replace = true;
        } else if (arg == "--key") {
            parsed.key = true;
        } else if (arg.starts_with("--")) {
            return "неизвестный параметр '" + arg + "'";
        } else {
            // Only a double dash marks an option, so "-x" or a lone "-" lands here as a positional
            // argument.
            parsed.positional.push_back(arg);
        }
    }
    // Nothing means success; a returned string is the error text, which RunVariants passes to
    // UsageError.
    return std::nullopt;
}

// Picks the Russian plural by the last digit, with 12 to 14 as the exception: 3 and 22 give
// "байта", while 5, 12, 21 and 112 give "байт".
const char* ByteWord(std::uintmax_t n) {
    const auto last = n % 10;
    return last >= 2 && last <= 4 && (n % 100 < 12 || n % 100 > 14) ? "байта" : "байт";
}

// An input file's bytes (at most maxBytes), or nothing after saying why it cannot be read.
std::optional<common::RegularFileRead> ReadInput(const std::string& path, std::size_t maxBytes,
                                                 Io io) {
    common::RegularFileRead read = common::ReadRegularFile(path, 0, maxBytes);
    std::error_code ignored;
    // Separates a directory or device from a path that is not there. The error_code overload keeps
    // exists from throwing, and a missing path goes on to the next test.
    if (!read.regular && std::filesystem::exists(path, ignored)) {
        io.err << "courseadmin variants: '" << path << "' - не обычный файл\n";
        return std::nullopt;
    }
    // A path that is not there may arrive without an error number; ENOENT then supplies the reason
    // in the message.
    if (!read.regular || read.error != 0) {
        io.err << "courseadmin variants: не удаётся прочитать '" << path
               << "': " << common::SystemErrorText(read.error != 0 ? read.error : ENOENT) << "\n";
        return std::nullopt;
    }
    return read;
}

// A lesson's variant file as the lesson reads it; it must exist and have the lesson's size, so
// that nothing shows zeros the file did not hold.
std::optional<Records> ReadLessonFile(const VariantLesson& lesson, const std::string& path, Io io) {
    // One byte more than the right size is asked for, so that a longer file cannot pass as one of
    // exactly fileBytes.
    const auto read = ReadInput(path, lesson.fileBytes + 1, io);
    if (!read) {
        return std::nullopt;
    }
    if (read->size != lesson.fileBytes) {
        io.err << "courseadmin variants: '" << path << "': " << read->size << " "
               << ByteWord(read->size) << ", а в файле вариантов " << lesson.name << " их "
               << lesson.fileBytes << "\n";
        return std::nullopt;
    }
    // The bytes read above serve only the size check; the lesson reads the file again from its
    // path.
    return lesson.read(path);
}

// Output files are never replaced unless asked for.
bool MayWrite(const std::string& path, bool replace, Io io) {
    std::error_code error;
    // symlink_status looks at the link itself, so a link whose target is gone still counts as an
    // existing file and needs --replace.
    if (!replace && std::filesystem::exists(std::filesystem::symlink_status(path, error))) {
        io.err << "courseadmin variants: '" << path
               << "' уже есть; чтобы заменить его, добавьте --replace\n";
        return false;
    }
    return true;
}

// Turns the optional failure round: true means written, false means the reason is already on
// io.err and the caller only has to return its exit code.
bool WriteOut(const std::string& path, std::string_view bytes, Io io) {
    if (const auto failure = common::WriteFileSafely(path, bytes)) {
        io.err << "courseadmin variants: " << failure->message() << "\n";
        return false;
    }
    return true;
}

// Settles the arguments and the output path before reading the variant file, so a wrong call costs
// no work.
int RunExport(const VariantLesson& lesson, const Arguments& a, Io io) {
    if (a.positional.size() != 2) {
        return UsageError(io, "export: нужны занятие и файл вариантов");
    }
    CsvFormat format = CsvFormat::Spreadsheet;
    // Without the option the spreadsheet form is used. The word "spreadsheet" is accepted as well,
    // and anything else, an empty value included, is a usage error.
    if (a.csvFormat) {
        if (*a.csvFormat == "plain") {
            format = CsvFormat::Plain;
        } else if (*a.csvFormat != "spreadsheet") {
            return UsageError(io, "--csv-format: 'spreadsheet' или 'plain', а не '" + *a.csvFormat +
                                      "'");
        }
    }
    if (a.out && !MayWrite(*a.out, a.replace, io)) {
        return kExitUsage;
    }
    const std::optional<Records> records = ReadLessonFile(lesson, a.positional[1], io);
    if (!records) {
        return kExitUsage;
    }
    const std::string csv = ExportCsv(lesson, *records, format);
    // The bare table is the only thing put on io.out, so it can be piped or redirected; the notice
    // below goes to io.err.
    if (!a.out) {
        io.out << csv;
        return kExitOk;
    }
    if (!WriteOut(*a.out, csv, io)) {
        return kExitUsage;
    }
    io.err << "courseadmin variants: записана таблица '" << *a.out << "'\n";
    return kExitOk;
}

// Writes only after two gates: errors stop the import whatever the options, while warnings stop it
// unless --force is given. A sheet with no errors and two warnings thus ends with
// kExitProblemsFound, and with --force it is written.
int RunImport(const VariantLesson& lesson, const Arguments& a, Io io) {
    if (a.positional.size() != 2 || !a.out) {
        return UsageError(io, "import: нужны занятие, таблица CSV и --out ФАЙЛ");
    }
    if (!MayWrite(*a.out, a.replace, io)) {
        return kExitUsage;
    }
    const std::string& csvPath = a.positional[1];
    const auto read = ReadInput(csvPath, kMostCsvBytes + 1, io);
    if (!read) {
        return kExitUsage;
    }
    if (read->size > kMostCsvBytes) {
        io.err << "courseadmin variants: '" << csvPath
               << "' больше 1 МБ - это не таблица вариантов\n";
        return kExitUsage;
    }
    const SheetImport sheet = ImportCsv(lesson, read->bytes);
    // Errors are the result of the command and go to io.out; warnings and the closing summary go
    // to io.err.
    for (const std::string& error : sheet.errors) {
        io.out << csvPath << ": " << error << "\n";
    }
    for (const std::string& warning : sheet.warnings) {
        io.err << csvPath << ": предупреждение: " << warning << "\n";
    }
    if (!sheet.errors.empty()) {
        io.err << "courseadmin variants: неполадок: " << sheet.errors.size() << "; файл '" << *a.out
               << "' не записан\n";
        return kExitProblemsFound;
    }
    if (!sheet.warnings.empty() && !a.force) {
        io.err << "courseadmin variants: значений вне диапазона: " << sheet.warnings.size()
               << "; файл '" << *a.out
               << "' не записан (если значения верны, повторите с --force)\n";
        return kExitProblemsFound;
    }
    // Must stay below the errors check, because the records are complete only when there are no
    // errors.
    if (!WriteOut(*a.out, lesson.image(sheet.records), io)) {
        return kExitUsage;
    }
    io.err << "courseadmin variants: записан файл вариантов '" << *a.out << "' (" << lesson.name
           << ", 10 вариантов)\n";
    return kExitOk;
}

// Generates, writes the file, then has RunKey print the key from that file, so the printed answers
// belong to what was saved.
int RunGenerate(const VariantLesson& lesson, const Arguments& a, Io io) {
    if (a.positional.size() != 1 || !a.out || !a.seed) {
        return UsageError(io, "generate: нужны занятие, --seed N и --out ФАЙЛ");
    }
    std::uint64_t seed = 0;
    const std::string& text = *a.seed;
    const auto parsed = std::from_chars(text.data(), text.data() + text.size(), seed);
    // The end pointer must reach the end of the text: "12x" parses as 12 but stops at "x" and is
    // refused. A sign or a leading space is refused too, as is 18446744073709551616, which does
    // not fit in 64 bits.
    if (text.empty() || parsed.ec != std::errc() || parsed.ptr != text.data() + text.size()) {
        return UsageError(io,
                          "--seed: целое число от 0 до 18446744073709551615, а не '" + text + "'");
    }
    if (!MayWrite(*a.out, a.replace, io)) {
        return kExitUsage;
    }
    Records records;
    try {
        records = GenerateVariants(lesson, seed);
    } catch (const std::runtime_error&) {
        io.err << "courseadmin variants: в пределах диапазонов занятия не нашлось десяти "
                  "вариантов, проходящих проверку\n";
        return kExitProblemsFound;
    }
    if (!WriteOut(*a.out, lesson.image(records), io)) {
        return kExitUsage;
    }
    // RunKey is given the path and not the records, so this has to come after WriteOut.
    std::vector<std::string> keyArgs{std::string(lesson.name), *a.out};
    // Passed on unexamined, joined with '=' into a single argument. Its result becomes the exit
    // code of the whole action, with the variant file already in place.
    if (a.separator) {
        keyArgs.push_back("--separator=" + *a.separator);
    }
    return RunKey(keyArgs, io);
}

int RunCards(const VariantLesson& lesson, const Arguments& a, Io io) {
    if (a.positional.size() != 2 || !a.out) {
        return UsageError(io, "cards: нужны занятие, файл вариантов и --out КАРТОЧКИ.pdf");
    }
    if (!MayWrite(*a.out, a.replace, io)) {
        return kExitUsage;
    }
    const std::optional<Records> records = ReadLessonFile(lesson, a.positional[1], io);
    if (!records) {
        return kExitUsage;
    }
    // Held in a local until the function returns, so that an application created here outlives the
    // drawing of the PDF.
    const auto application = EnsureOffscreenApplication<QGuiApplication>();
    // The cast also gives null when the process already runs a plain QCoreApplication, which
    // cannot serve for drawing the cards; the action then stops before any output.
    if (qobject_cast<QGuiApplication*>(QCoreApplication::instance()) == nullptr) {
        io.err << "courseadmin variants: для PDF нужен QGuiApplication\n";
        return kExitUsage;
    }
    const QByteArray pdf = VariantCardsPdf(lesson, *records, a.key);
    // The view borrows the bytes of pdf, which lives until the return. The length is passed
    // explicitly because PDF data may contain zero bytes.
    if (!WriteOut(*a.out, std::string_view(pdf.constData(), static_cast<std::size_t>(pdf.size())),
                  io)) {
        return kExitUsage;
    }
    // The page counts are fixed text, one page for each of ten variants plus the key, and have to
    // change together with VariantCardsPdf.
    io.err << "courseadmin variants: записаны карточки '" << *a.out << "' ("
           << (a.key ? "11 страниц, последняя - ключ" : "10 страниц") << ")\n";
    return kExitOk;
}

} // namespace

// The first argument is the action, the rest go through ParseArguments, and the first positional
// names the lesson: "export L F" gives action "export" and positional {L, F}. The lesson is looked
// up before the action is compared, so with both wrong the lesson is the one reported.
int RunVariants(std::span<const std::string> args, Io io) {
    // A call without an action is an error, so the help goes to io.err with kExitUsage. It also
    // guards args[0] and subspan(1) below.
    if (args.empty()) {
        PrintVariantsHelp(io.err);
        return kExitUsage;
    }
    // Help is recognised only in first place; "export --help" reaches ParseArguments and is
    // reported as an unknown option.
    if (args[0] == "--help" || args[0] == "-h") {
        PrintVariantsHelp(io.out);
        return kExitOk;
    }
    Arguments a;
    if (const auto error = ParseArguments(args.subspan(1), a)) {
        return UsageError(io, *error);
    }
    if (a.positional.empty()) {
        return UsageError(io, "нужно занятие: " + ListLessons("", "", ", ", " или "));
    }
    // The actions take the lesson by reference, so null has to be ruled out before any of them is
    // called.
    const VariantLesson* lesson = FindVariantLesson(a.positional[0]);
    if (lesson == nullptr) {
        return UsageError(io, "неизвестное занятие '" + a.positional[0] + "'");
    }
    const std::string& action = args[0];
    if (action == "export") {
        return RunExport(*lesson, a, io);
    }
    if (action == "import") {
        return RunImport(*lesson, a, io);
    }
    if (action == "generate") {
        return RunGenerate(*lesson, a, io);
    }
    if (action == "cards") {
        return RunCards(*lesson, a, io);
    }
    return UsageError(io, "неизвестное действие '" + action + "': export, import, generate, cards");
}

} // namespace courseadmin
