// courseadmin key: the answer key of a lesson's variant file, computed by the lesson's own check.

#include "common/core/AppError.h"
#include "courseadmin/Command.h"
#include "lessons/engine/core/LabelText.h"
#include "lessons/lesson1/core/Lesson1Check.h"
#include "lessons/lesson2/core/Lesson2Check.h"

#include <QLocale>
#include <QString>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <system_error>
#include <vector>

namespace courseadmin {
namespace {

// One problem's computation: sends its texts to the sink, or throws the fault.
using ProblemTexts = std::function<void(const lessons::LabelSink&)>;
// Writes the key line of one problem of one variant.
using LineWriter = std::function<void(int variant, int problem, const ProblemTexts& compute)>;

// Reads a lesson's file with the lesson's own reader and keys every problem of every variant.
template <typename Table, auto Key, int ProblemCount>
void KeyLesson(const std::filesystem::path& file, char separator, const LineWriter& write) {
    Table table;
    lessons::ReadVariantTable(table, file);
    for (int variant = 1; variant <= lessons::kVariantCount; ++variant) {
        for (int problem = 1; problem <= ProblemCount; ++problem) {
            write(variant, problem, [&](const lessons::LabelSink& sink) {
                Key(problem, table.record(variant), separator, sink);
            });
        }
    }
}

struct LessonKey {
    std::string_view name;
    std::uintmax_t fileBytes;
    void (*run)(const std::filesystem::path& file, char separator, const LineWriter& write);
};

const LessonKey kLessons[] = {
    {"lesson1", lesson1::VariantTable::kBytes,
     &KeyLesson<lesson1::VariantTable, &lesson1::KeyProblem, lesson1::kProblemCount>},
    {"lesson2", lesson2::VariantTable::kBytes,
     &KeyLesson<lesson2::VariantTable, &lesson2::KeyProblem, lesson2::kProblemCount>},
};

void PrintKeyHelp(std::ostream& out) {
    out << "Usage: courseadmin key LESSON FILE [--separator SEP]\n\n"
           "Prints the answer key of a lesson's variant file (dano.dat), computed by the lesson's\n"
           "own check: for each variant 1..10 and each problem one line of fields separated by\n"
           "a tab: the variant number, the problem number, the correct answer(s) as the results\n"
           "window shows them, then the texts of the problem's solution window in label order.\n"
           "A problem whose computation faults for the variant shows the fault's text in place\n"
           "of its answers and labels; the other problems are still computed. A correct answer\n"
           "of 0 is printed as computed: no student can be judged against it (courseadmin\n"
           "check reports it).\n\n"
           "  LESSON           lesson1 (a file of 1440 bytes, six problems) or\n"
           "                   lesson2 (a file of 1040 bytes, three problems)\n"
           "  FILE             the lesson's variant file\n"
           "  --separator SEP  decimal separator of the numbers, ',' or '.'\n"
           "                   (default: the one of the user's locale)\n\n"
           "Exit status: 0 when the key is printed, 2 on bad arguments or a missing file or one\n"
           "of the wrong size.\n";
}

char LocaleSeparator() {
    const QString point = QLocale::system().decimalPoint();
    return point == QStringLiteral(",") ? ',' : '.';
}

int UsageError(Io io, const std::string& text) {
    io.err << "courseadmin key: " << text << "\n"
           << "Try 'courseadmin key --help'.\n";
    return kExitUsage;
}

} // namespace

int RunKey(std::span<const std::string> args, Io io) {
    std::vector<std::string> positional;
    char separator = LocaleSeparator();
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& arg = args[i];
        if (arg == "--help" || arg == "-h") {
            PrintKeyHelp(io.out);
            return kExitOk;
        }
        if (arg == "--separator" || arg.starts_with("--separator=")) {
            std::string value;
            if (arg == "--separator") {
                if (i + 1 == args.size()) {
                    return UsageError(io, "--separator needs a value: ',' or '.'");
                }
                value = args[++i];
            } else {
                value = arg.substr(std::string_view("--separator=").size());
            }
            if (value != "," && value != ".") {
                return UsageError(io, "the separator must be ',' or '.', not '" + value + "'");
            }
            separator = value[0];
        } else if (arg.starts_with("--")) {
            return UsageError(io, "unknown option '" + arg + "'");
        } else {
            positional.push_back(arg);
        }
    }
    if (positional.size() != 2) {
        return UsageError(io, "expected a lesson and a file");
    }

    const LessonKey* lesson = nullptr;
    for (const LessonKey& candidate : kLessons) {
        if (candidate.name == positional[0]) {
            lesson = &candidate;
        }
    }
    if (lesson == nullptr) {
        return UsageError(io, "unknown lesson '" + positional[0] + "'");
    }

    // The key must never show the zeros of a table the file did not fill.
    const std::filesystem::path file = positional[1];
    std::error_code error;
    const auto status = std::filesystem::status(file, error);
    if (error || !std::filesystem::exists(status)) {
        io.err << "courseadmin key: cannot read '" << file.string() << "': no such file\n";
        return kExitUsage;
    }
    if (!std::filesystem::is_regular_file(status)) {
        io.err << "courseadmin key: '" << file.string() << "' is not a regular file\n";
        return kExitUsage;
    }
    const std::uintmax_t size = std::filesystem::file_size(file, error);
    if (error || !std::ifstream(file, std::ios::binary).is_open()) {
        io.err << "courseadmin key: cannot read '" << file.string() << "'\n";
        return kExitUsage;
    }
    if (size != lesson->fileBytes) {
        io.err << "courseadmin key: '" << file.string() << "' has " << size << " bytes; a "
               << lesson->name << " variant file has " << lesson->fileBytes << "\n";
        return kExitUsage;
    }

    lesson->run(file, separator, [&](int variant, int problem, const ProblemTexts& compute) {
        std::vector<std::string> answers;
        std::vector<std::string> labels;
        std::string line = std::to_string(variant) + "\t" + std::to_string(problem);
        try {
            compute([&](const lessons::LabelText& text) {
                if (text.role == lessons::LabelRole::CorrectAnswer) {
                    answers.push_back(text.text);
                } else if (text.role == lessons::LabelRole::Solution) {
                    labels.push_back(text.text);
                }
            });
            for (const std::string& field : answers) {
                line += "\t" + field;
            }
            for (const std::string& field : labels) {
                line += "\t" + field;
            }
        } catch (const common::AppError& fault) {
            line += "\t";
            line += fault.what();
        }
        io.out << line << "\n";
    });
    return kExitOk;
}

} // namespace courseadmin
