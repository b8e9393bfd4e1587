/*
 * Runs the courseadmin tool's key command through RunTool and compares its exit status, output and
 * error text with fixed expectations. The fixture owns a temporary directory and the path of a
 * variant file in it; a test first fills that file with a full lesson table or with zero bytes of
 * a chosen count, then passes its path to the command. Successful output is split into rows and
 * addressed by variant and problem number, while refused calls must leave the output empty and
 * explain themselves in the error text. The expected rows depend on the exact input values written
 * by the fixture, so the two must change together.
 */
#include "courseadmin/Command.h"
#include "courseadmin/tests/RunTool.h"
#include "lessons/lesson1/core/Lesson1Check.h"
#include "lessons/lesson2/core/Lesson2Check.h"

#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <ostream>
#include <sstream>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

namespace fs = std::filesystem;

// getline drops the line ends, and a newline at the end of the text adds no empty last element, so
// the size equals the number of printed rows. Empty text gives an empty vector.
std::vector<std::string> SplitLines(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) {
        lines.push_back(line);
    }
    return lines;
}

class KeyCommandTest : public testing::Test {
protected:
    void SetUp() override {
        // The process id keeps test processes that run at the same time out of one another's
        // directory. Tests within one process reuse the name, which works because TearDown removes
        // the directory after each.
        dir_ = fs::temp_directory_path() / ("courseadmin-key-" + std::to_string(::getpid()));
        fs::create_directories(dir_);
        file_ = dir_ / "dano.dat";
    }
    void TearDown() override { fs::remove_all(dir_); }

    // Lesson 1's worked example in every variant; variant 2 puts the fibre offset of problem 4
    // at 10, where its formula divides by zero, variant 3 at 0, where its answer is 0.
    void WriteLesson1File() {
        lesson1::VariantTable table;
        for (int v = 1; v <= 10; ++v) {
            // Variants count from 1 and records from 0, so variant 10 is records[9].
            auto& r = table.records[static_cast<std::size_t>(v - 1)];
            r[lesson1::P1_N2] = 1.46;
            r[lesson1::P1_Delta] = 0.01;
            r[lesson1::P1_TgDelta] = 2.0;
            r[lesson1::P2_Lambda1] = 0.85;
            r[lesson1::P2_Lambda2] = 1.3;
            r[lesson1::P2_Lambda3] = 1.55;
            r[lesson1::P3_Delta] = 0.003;
            r[lesson1::P3_Nn] = 2.0;
            r[lesson1::P3_Yn] = 0.001;
            r[lesson1::P3_E0] = 5.0;
            r[lesson1::P3_Ec] = 7.0;
            r[lesson1::P4_Offset] = v == 2 ? 10.0 : v == 3 ? 0.0 : 1.0;
            r[lesson1::P5_Delta] = 0.01;
            r[lesson1::P5_N1] = 1.48;
            r[lesson1::P5_Angle] = 1.0;
            r[lesson1::P6_Offset] = 10.0;
            r[lesson1::P6_N2] = 1.46;
            r[lesson1::P6_Delta] = 0.01;
        }
        // Puts a file of the full table size in place first, so WriteVariantTable is given an
        // existing file rather than a missing path.
        WriteSized(lesson1::VariantTable::kBytes);
        ASSERT_NO_THROW(lessons::WriteVariantTable(table, file_));
    }

    // Lesson 2's worked examples in every variant; variant 10 has a zero line length in
    // problem 2, whose ratio is then zero by zero.
    void WriteLesson2File() {
        lesson2::VariantTable table;
        for (int v = 1; v <= 10; ++v) {
            auto& r = table.records[static_cast<std::size_t>(v - 1)];
            // The 13 values are matched by position, so their order must stay that of the record;
            // the fourth is the line length that variant 10 sets to 0.
            r = {10, 1.47, 0.01, v == 10 ? 0.0 : 50.0, 0.01, 2, 3, 1, 2, 10, 1, 3, 12};
        }
        WriteSized(lesson2::VariantTable::kBytes);
        ASSERT_NO_THROW(lessons::WriteVariantTable(table, file_));
    }

    // Replaces the file's former content. The stream is a temporary, closed at the end of the
    // statement, so the size is settled before the tool reads it. Zero bytes still creates an
    // empty file.
    void WriteSized(std::size_t bytes) {
        std::ofstream(file_, std::ios::binary) << std::string(bytes, '\0');
    }

    fs::path dir_;
    fs::path file_;
};

// Fields are separated by tabs: variant, problem, then the problem's figures.
const std::vector<std::string> kVariant1Lesson1 = {
    "1\t1\t1,82\t1,47\t0,52\t0,947\t0,52=0,658дБ/км\t0,947=2,48дБ/км\t1,82",
    "1\t2\t0,351\t0,486\t0,537\t0,351 дБ/км\t0,486 дБ/км\t0,537 дБ/км",
    "1\t3\t0,00412\t0,00412 дБ/км",
    "1\t4\t0,458\t0,458 дБ",
    "1\t5\t0,375\t1,47\t0,209\t12,1\t0,375",
    "1\t6\t0,0936\t1,47\t0,209\t12\t0,0936 дБ",
};

TEST_F(KeyCommandTest, Lesson1PrintsEveryProblemOfEveryVariant) {
    WriteLesson1File();
    const RunResult r = RunTool({"key", "lesson1", file_.string()});
    EXPECT_EQ(r.status, courseadmin::kExitOk) << r.err;
    EXPECT_EQ(r.err, "");
    const auto lines = SplitLines(r.out);
    // 10 variants of 6 problems. ASSERT rather than EXPECT, as the indexing below would run past
    // the end of a shorter output.
    ASSERT_EQ(lines.size(), 60u);
    // The tests run in a Russian locale: the comma.
    EXPECT_EQ(std::vector<std::string>(lines.begin(), lines.begin() + 6), kVariant1Lesson1);
    EXPECT_EQ(lines[59], "10\t6\t0,0936\t1,47\t0,209\t12\t0,0936 дБ");
}

TEST_F(KeyCommandTest, FaultTextReplacesOnlyTheFaultingProblem) {
    WriteLesson1File();
    const auto lines = SplitLines(RunTool({"key", "lesson1", file_.string()}).out);
    ASSERT_EQ(lines.size(), 60u);
    // Row index is (variant - 1) * 6 + (problem - 1): variant 2, problem 4 gives 6 + 3 = 9. The
    // neighbouring rows 8 and 10 show that the fault stays within its problem.
    EXPECT_EQ(lines[9], "2\t4\tFloating point division by zero");
    EXPECT_EQ(lines[8], "2\t3\t0,00412\t0,00412 дБ/км");
    EXPECT_EQ(lines[10], "2\t5\t0,375\t1,47\t0,209\t12,1\t0,375");
    // A correct answer of 0 is no fault of a formula: the teacher sees the 0.
    EXPECT_EQ(lines[15], "3\t4\t0\t0 дБ");
}

TEST_F(KeyCommandTest, SeparatorOptionOverridesTheLocale) {
    WriteLesson1File();
    // Covers both spellings of the option, a separate value and one joined by =, and both places,
    // before and after the lesson and file.
    for (const auto& args :
         {std::vector<std::string>{"key", "--separator", ".", "lesson1", file_.string()},
          std::vector<std::string>{"key", "lesson1", file_.string(), "--separator=."}}) {
        const auto lines = SplitLines(RunTool(args).out);
        ASSERT_EQ(lines.size(), 60u);
        EXPECT_EQ(lines[0],
                  "1\t1\t1.82\t1.47\t0.52\t0.947\t0.52=0.658дБ/км\t0.947=2.48дБ/км\t1.82");
    }
}

TEST_F(KeyCommandTest, Lesson2PrintsThreeProblemsOfEveryVariant) {
    WriteLesson2File();
    const RunResult r = RunTool({"key", "lesson2", file_.string(), "--separator", "."});
    EXPECT_EQ(r.status, courseadmin::kExitOk) << r.err;
    const auto lines = SplitLines(r.out);
    // 10 variants of 3 problems, so row index is (variant - 1) * 3 + (problem - 1).
    ASSERT_EQ(lines.size(), 30u);
    EXPECT_EQ(lines[0], "1\t1\t210\t1.48\t0.00673\t0.235\t1.12\t210");
    EXPECT_EQ(lines[1], "1\t2\t4360\t-0.9 мкс\t104 мкс\t0.6 мкс\t5 мкс\t0.275 мкс\t0 мкс\t109 "
                        "мкс\t25 нс\t4360");
    EXPECT_EQ(lines[2], "1\t3\t33.3\t66.7\t149\t1.67\t5\t10\t33.3\t66.7\t149\t1.67\t5\t10");
    EXPECT_EQ(lines[27], "10\t1\t210\t1.48\t0.00673\t0.235\t1.12\t210");
    // Zero by zero is reported as an invalid operation, unlike the nonzero value divided by zero
    // in lesson 1.
    EXPECT_EQ(lines[28], "10\t2\tInvalid floating point operation");
    // Problem 3 has the same inputs in variants 1 and 10, so the rows differ only in the variant
    // number: substr(1) drops the leading "1" and keeps the tab.
    EXPECT_EQ(lines[29], "10" + lines[2].substr(1));
}

TEST_F(KeyCommandTest, Lesson2FileShorterThan1040BytesIsRefused) {
    // One byte below the full size of 10 records of 13 eight-byte values.
    WriteSized(1039);
    const RunResult r = RunTool({"key", "lesson2", file_.string()});
    EXPECT_EQ(r.status, courseadmin::kExitUsage);
    EXPECT_EQ(r.out, "");
    EXPECT_NE(r.err.find("1040"), std::string::npos) << r.err;
}

struct BadInvocation {
    const char* name;
    std::vector<std::string> args; // "FILE" stands for the test's file
    long fileBytes;                // -1: no file
    const char* errorMentions;
};
// A row prints as its name, so that its CTest name stays the same from run to run.
void PrintTo(const BadInvocation& c, std::ostream* out) {
    *out << c.name;
}

// The fixture already derives from testing::Test, so only the parameter interface is added;
// TestWithParam would bring in a second Test base.
class KeyCommandErrors : public KeyCommandTest,
                         public testing::WithParamInterface<BadInvocation> {};

TEST_P(KeyCommandErrors, ExitTwoWithAMessageAndNoKey) {
    const BadInvocation& c = GetParam();
    if (c.fileBytes >= 0) {
        WriteSized(static_cast<std::size_t>(c.fileBytes));
    }
    // The parameter is const and the file's path is known only at run time, so the placeholder is
    // replaced in a copy.
    std::vector<std::string> args = c.args;
    for (std::string& arg : args) {
        if (arg == "FILE") {
            arg = file_.string();
        }
    }
    const RunResult r = RunTool(args);
    EXPECT_EQ(r.status, courseadmin::kExitUsage);
    EXPECT_EQ(r.out, "");
    EXPECT_NE(r.err.find(c.errorMentions), std::string::npos) << r.err;
}

// Rows about a wrong lesson name or option use 1440 bytes, lesson 1's full size, so that the
// file's size is not the cause of the refusal. The row names become test names and must be unique,
// with letters and digits only.
INSTANTIATE_TEST_SUITE_P(
    Cases, KeyCommandErrors,
    testing::Values(
        BadInvocation{"MissingFile", {"key", "lesson1", "FILE"}, -1, "dano.dat"},
        BadInvocation{"ShortFile", {"key", "lesson1", "FILE"}, 1439, "1439 байт"},
        BadInvocation{"EmptyFile", {"key", "lesson1", "FILE"}, 0, "0 байт"},
        BadInvocation{"LongFile", {"key", "lesson1", "FILE"}, 1540, "1540 байт"},
        BadInvocation{"OtherLessonsFile", {"key", "lesson2", "FILE"}, 1440, "1040"},
        BadInvocation{"UnknownLesson", {"key", "lesson9", "FILE"}, 1440, "lesson9"},
        BadInvocation{"NoFile", {"key", "lesson1"}, -1, "нужны занятие и файл"},
        BadInvocation{"BadSeparator", {"key", "lesson1", "FILE", "--separator", ";"}, 1440, "';'"},
        BadInvocation{"SeparatorWithoutValue",
                      {"key", "lesson1", "FILE", "--separator"},
                      1440,
                      "--separator"},
        BadInvocation{"UnknownOption", {"key", "lesson1", "FILE", "--verbose"}, 1440, "--verbose"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(KeyCommandTest, DirectoryIsNoVariantFile) {
    // The directory takes the variant file's own path, so the path exists and only its kind is
    // wrong.
    fs::create_directory(file_);
    const RunResult r = RunTool({"key", "lesson1", file_.string()});
    EXPECT_EQ(r.status, courseadmin::kExitUsage);
    EXPECT_NE(r.err.find("не обычный файл"), std::string::npos) << r.err;
}

TEST(KeyCommandHelp, ExplainsTheCommand) {
    const RunResult key = RunTool({"key", "--help"});
    EXPECT_EQ(key.status, courseadmin::kExitOk);
    EXPECT_NE(key.out.find("Вызов: courseadmin key ЗАНЯТИЕ ФАЙЛ"), std::string::npos);
    EXPECT_NE(key.out.find("--separator"), std::string::npos);

    const RunResult overview = RunTool({"--help"});
    EXPECT_EQ(overview.status, courseadmin::kExitOk);
    EXPECT_NE(overview.out.find("key"), std::string::npos);
}

} // namespace
