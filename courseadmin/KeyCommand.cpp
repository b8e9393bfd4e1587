// courseadmin key: the answer key of a lesson's variant file, computed by the lesson's own check.

#include "common/core/AppError.h"
#include "common/platform/SafeFile.h"
#include "courseadmin/Command.h"
#include "courseadmin/VariantLessons.h"
#include "lessons/engine/core/LabelText.h"
#include "lessons/engine/core/VariantFile.h"

#include <QLocale>
#include <QString>
#include <cerrno>
#include <filesystem>
#include <fstream>
#include <string>
#include <system_error>
#include <vector>

namespace courseadmin {
namespace {

// "байт" after a number, "байта" after 2, 3, 4 (not 12 to 14).
const char* ByteWord(std::uintmax_t n) {
    // Singular and many share "байт", so only 2 to 4 need testing. 22 ends in 2 and 22 % 100 lies
    // outside 12 to 14, so it takes "байта"; 112 also ends in 2, but 112 % 100 is 12, so it takes
    // "байт".
    const auto last = n % 10;
    return last >= 2 && last <= 4 && (n % 100 < 12 || n % 100 > 14) ? "байта" : "байт";
}

// "шесть задач", "три задачи": a lesson's problem count in words, as the help says it.
std::string ProblemCountText(int problems) {
    static constexpr const char* kWords[] = {"одна",  "две",  "три",    "четыре", "пять",
                                             "шесть", "семь", "восемь", "девять", "десять"};
    // The words are feminine to agree with "задача". The range test guards the table index: 1
    // reads kWords[0] and 10 reads kWords[9], while 0 or 11 is written in digits.
    const std::string number =
        problems >= 1 && problems <= 10 ? kWords[problems - 1] : std::to_string(problems);
    const int last = problems % 10;
    const bool teen = problems % 100 >= 11 && problems % 100 <= 14;
    // The noun follows the last digit unless the number ends in 11 to 14: 21 gives "задача", 3
    // gives "задачи", and 11 is a teen, so it gives "задач" although its last digit is 1.
    const char* word = !teen && last == 1                ? "задача"
                       : !teen && last >= 2 && last <= 4 ? "задачи"
                                                         : "задач";
    return number + " " + word;
}

void PrintKeyHelp(std::ostream& out) {
    out << "Вызов: courseadmin key ЗАНЯТИЕ ФАЙЛ [--separator РАЗДЕЛИТЕЛЬ]\n\n"
           "Печатает ключ ответов к файлу вариантов занятия (dano.dat), вычисленный проверкой\n"
           "самого занятия: для каждого варианта 1..10 и каждой задачи строку полей через\n"
           "табуляцию: номер варианта, номер задачи, верный ответ (ответы) так, как их\n"
           "показывает окно результатов, затем тексты окна решения задачи по порядку надписей.\n"
           "Если вычисление задачи для варианта даёт сбой, вместо ответов и надписей выводится\n"
           "текст сбоя; остальные задачи всё равно вычисляются. Верный ответ 0 выводится как\n"
           "вычислен: по нему нельзя оценить ни одного студента (courseadmin check сообщает\n"
           "о нём).\n\n"
           "  ЗАНЯТИЕ          ";
    // Every lesson of the registry with its file's size, so that the help never falls behind.
    const auto lessons = variants::VariantLessons();
    for (std::size_t i = 0; i < lessons.size(); ++i) {
        // The first lesson continues the line begun by the ЗАНЯТИЕ column, so only later ones are
        // indented, by that column's width. Changing the column's width above means changing this
        // blank string too.
        out << (i == 0 ? "" : "                   ") << lessons[i]->name << " (файл "
            << lessons[i]->fileBytes << " " << ByteWord(lessons[i]->fileBytes) << ", "
            << ProblemCountText(lessons[i]->problems) << ")"
            << (i + 1 < lessons.size() ? " или" : "") << "\n";
    }
    out << "  ФАЙЛ             файл вариантов занятия\n"
           "  --separator РАЗДЕЛИТЕЛЬ  десятичный разделитель чисел, ',' или '.'\n"
           "                   (по умолчанию - разделитель языковой среды пользователя)\n\n"
           "Код завершения: 0, если ключ напечатан, 2 при неверных аргументах, если файла нет\n"
           "или его размер неверен.\n";
}

char LocaleSeparator() {
    // Any decimal point other than a comma becomes '.', so the default is one of the two values
    // that --separator itself accepts.
    const QString point = QLocale::system().decimalPoint();
    return point == QStringLiteral(",") ? ',' : '.';
}

// Returns the exit code after printing, so that the caller can report and leave in one return
// statement.
int UsageError(Io io, const std::string& text) {
    io.err << "courseadmin key: " << text << "\n"
           << "См. 'courseadmin key --help'.\n";
    return kExitUsage;
}

} // namespace

// Works in three stages: parse the arguments, prove that the file is a readable regular file of
// the lesson's exact size, then compute and print. Nothing goes to io.out before the file has
// passed, except the help, so a failed run leaves no partial key there.
int RunKey(std::span<const std::string> args, Io io) {
    std::vector<std::string> positional;
    char separator = LocaleSeparator();
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& arg = args[i];
        // Arguments are handled from left to right, so help is printed even when the number of
        // names is wrong, but a faulty option that stands before it is reported first.
        if (arg == "--help" || arg == "-h") {
            PrintKeyHelp(io.out);
            return kExitOk;
        }
        if (arg == "--separator" || arg.starts_with("--separator=")) {
            std::string value;
            if (arg == "--separator") {
                if (i + 1 == args.size()) {
                    return UsageError(io, "у --separator должно быть значение: ',' или '.'");
                }
                // Takes the next argument as the value whatever it looks like, and moves the index
                // on so that the loop does not read it again as a name.
                value = args[++i];
            } else {
                value = arg.substr(std::string_view("--separator=").size());
            }
            // Comparing the whole string also refuses an empty value and one such as ",,", so
            // value[0] below exists and is the entire separator.
            if (value != "," && value != ".") {
                return UsageError(io, "разделитель должен быть ',' или '.', а не '" + value + "'");
            }
            separator = value[0];
        } else if (arg.starts_with("--")) {
            return UsageError(io, "неизвестный параметр '" + arg + "'");
        } else {
            // Only a leading "--" makes an unknown option, so an argument with one dash, other
            // than -h, is counted among the names.
            positional.push_back(arg);
        }
    }
    // The order matters from here on: the first name is the lesson, the second is the file.
    if (positional.size() != 2) {
        return UsageError(io, "нужны занятие и файл");
    }

    const variants::VariantLesson* lesson = variants::FindVariantLesson(positional[0]);
    if (lesson == nullptr) {
        return UsageError(io, "неизвестное занятие '" + positional[0] + "'");
    }

    // The key must never show the zeros of a table the file did not fill.
    const std::filesystem::path file = positional[1];
    // The overloads that take an error code report a failure through it instead of throwing, so a
    // bad path ends in a message and an exit code.
    std::error_code error;
    const auto status = std::filesystem::status(file, error);
    if (error || !std::filesystem::exists(status)) {
        io.err << "courseadmin key: не удаётся прочитать '" << file.string()
               << "': " << common::SystemErrorText(ENOENT) << "\n";
        return kExitUsage;
    }
    // status() follows symbolic links, so a link to a regular file passes, while a folder or a
    // device stops here before its size is asked for.
    if (!std::filesystem::is_regular_file(status)) {
        io.err << "courseadmin key: '" << file.string() << "' - не обычный файл\n";
        return kExitUsage;
    }
    const std::uintmax_t size = std::filesystem::file_size(file, error);
    // The size can be known for a file that this user may not open, so a trial opening is needed
    // as well; the temporary stream closes again at once.
    if (error || !std::ifstream(file, std::ios::binary).is_open()) {
        io.err << "courseadmin key: не удаётся прочитать '" << file.string() << "'\n";
        return kExitUsage;
    }
    // The size must match exactly: a longer file is refused just as a shorter one is. ByteWord
    // agrees with the size found, not with the expected one.
    if (size != lesson->fileBytes) {
        io.err << "courseadmin key: '" << file.string() << "': " << size << " " << ByteWord(size)
               << ", а в файле вариантов " << lesson->name << " их " << lesson->fileBytes << "\n";
        return kExitUsage;
    }

    // Read with the lesson's own reader; every problem of every variant keyed by its own check.
    const variants::Records records = lesson->read(file);
    for (int variant = 1; variant <= lessons::kVariantCount; ++variant) {
        for (int problem = 1; problem <= lesson->problems; ++problem) {
            std::vector<std::string> answers;
            std::vector<std::string> labels;
            // The two numbers are put in the line before the calculation starts, so a line that
            // ends in a fault's text still says which variant and problem it belongs to.
            std::string line = std::to_string(variant) + "\t" + std::to_string(problem);
            try {
                // Variants count from 1 and records from 0, hence the subtraction. The callback
                // sorts the labels by role into two lists, because all the answers must precede
                // all the solution texts whatever order the check delivers them in; labels of
                // other roles are dropped.
                lesson->key(problem, records.at(static_cast<std::size_t>(variant - 1)), separator,
                            [&](const lessons::LabelText& text) {
                                if (text.role == lessons::LabelRole::CorrectAnswer) {
                                    answers.push_back(text.text);
                                } else if (text.role == lessons::LabelRole::Solution) {
                                    labels.push_back(text.text);
                                }
                            });
                // The fields are joined only after the check has returned, so answers collected
                // before a fault never appear beside its text.
                for (const std::string& field : answers) {
                    line += "\t" + field;
                }
                for (const std::string& field : labels) {
                    line += "\t" + field;
                }
            } catch (const common::AppError& fault) {
                // Only an AppError is turned into a line; the loops then go on with the next
                // problem.
                line += "\t";
                line += fault.what();
            }
            io.out << line << "\n";
        }
    }
    // The result is success even when some lines carry a fault's text, since the key as a whole
    // was printed.
    return kExitOk;
}

} // namespace courseadmin
