// courseadmin variants on the demo course's variant files: out to a sheet and back byte for byte,
// a sheet as a spreadsheet saves it, sheets with faults, new variants and printed cards.

#include "common/core/TextDecoding.h"
#include "courseadmin/Command.h"
#include "courseadmin/VariantLessons.h"
#include "courseadmin/tests/RunTool.h"
#include "lessons/engine/core/VariantFile.h"
#include "lessons/lesson1/core/Lesson1Check.h"
#include "lessons/lesson1/core/Lesson1Screens.h"
#include "lessons/lesson2/core/Lesson2Check.h"
#include "lessons/lesson2/core/Lesson2Screens.h"

#include <QProcess>
#include <QRegularExpression>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <gtest/gtest.h>
#include <ostream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

using namespace Qt::StringLiterals;

namespace {

namespace fs = std::filesystem;
using courseadmin::variants::Record;
using courseadmin::variants::Records;

// Binary mode keeps every \r\n and BOM byte as it is on disk, which the byte comparisons below
// depend on. A file that cannot be opened reads as an empty string, so the tests look at the
// tool's exit status before they compare its output file.
std::string ReadBytes(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The bytes go out unchanged, with no newline translation. The temporary stream closes at the end
// of the statement, so the file is complete before the tool is started on it.
void WriteBytes(const fs::path& file, const std::string& bytes) {
    std::ofstream(file, std::ios::binary | std::ios::trunc) << bytes;
}

// Any name other than lesson1 gives lesson 2's file, so a third lesson would need its own branch
// here.
std::string DemoFile(const std::string& lesson) {
    return lesson == "lesson1" ? LESSON1_DANO : LESSON2_DANO;
}

// The sheet's rows and cells (no quotes in the tool's own export but for the plain headings).
std::vector<std::vector<std::string>> SplitSheet(std::string csv, char separator) {
    // The BOM is three bytes in UTF-8. Left in place, it would become part of the first heading
    // cell.
    if (csv.starts_with("\xEF\xBB\xBF")) {
        csv.erase(0, 3);
    }
    std::vector<std::vector<std::string>> rows;
    std::istringstream in(csv);
    for (std::string line; std::getline(in, line);) {
        // getline removes only the \n, so a sheet with CRLF would otherwise keep a \r at the end
        // of each row's last cell.
        if (line.ends_with('\r')) {
            line.pop_back();
        }
        std::vector<std::string> cells;
        std::string cell;
        // The state starts anew on each line, so a quoted cell cannot run over a line break.
        // Quotes are dropped and only switch the state: with ';' as separator, "a;b";c gives the
        // two cells a;b and c.
        bool quoted = false;
        for (const char c : line) {
            if (c == '"') {
                quoted = !quoted;
            } else if (c == separator && !quoted) {
                cells.push_back(cell);
                cell.clear();
            } else {
                cell += c;
            }
        }
        // No separator follows the last cell, so it is added here. An empty line therefore gives a
        // row with one empty cell, and a line that ends in a separator gives an empty last cell.
        cells.push_back(cell);
        rows.push_back(cells);
    }
    return rows;
}

// Puts the rows back in the default form: BOM, semicolons, CRLF. Cells are written as they are,
// without quoting, so a caller that wants quotes must put them into the cells first.
std::string JoinSheet(const std::vector<std::vector<std::string>>& rows) {
    std::string csv = "\xEF\xBB\xBF";
    for (const auto& row : rows) {
        for (std::size_t i = 0; i < row.size(); ++i) {
            // The separator goes in front of every cell but the first, so a row gets no trailing
            // one, and a row without cells becomes an empty line.
            csv += (i == 0 ? "" : ";") + row[i];
        }
        csv += "\r\n";
    }
    return csv;
}

// GoogleTest builds a new fixture object for each test, so each test works in its own temporary
// directory and can use names like dano.dat without meeting another test's files.
class VariantsTest : public testing::Test {
protected:
    fs::path path(const std::string& name) const {
        return fs::path(dir_.path().toStdString()) / name;
    }

    // The demo's sheet in the default form, split into rows of cells.
    std::vector<std::vector<std::string>> demoSheet(const std::string& lesson) const {
        const RunResult r = RunTool({"variants", "export", lesson, DemoFile(lesson)});
        // EXPECT and not ASSERT, because ASSERT can only be used in functions that return void.
        // After a failed export the test goes on with whatever rows the output gives.
        EXPECT_EQ(r.status, courseadmin::kExitOk) << r.err;
        return SplitSheet(r.out, ';');
    }

    // Removes the directory and all the sheets and variant files in it when the fixture is
    // destroyed.
    QTemporaryDir dir_;
};

// --- export and import -----------------------------------------------------------------------

struct RoundTrip {
    const char* name;
    const char* lesson;
    // Extra arguments for the export only. An empty list asks for the default spreadsheet form,
    // and the test takes a non-empty one to mean the plain form.
    std::vector<std::string> formatArgs;
};
// A row prints as its name, so that its CTest name stays the same from run to run.
void PrintTo(const RoundTrip& c, std::ostream* out) {
    *out << c.name;
}

class VariantsRoundTripTest : public VariantsTest, public testing::WithParamInterface<RoundTrip> {};

// Exports the demo file to a sheet, checks the marks of the chosen form, then imports the sheet
// and compares the result with the demo file byte by byte. A number that lost digits or a column
// that changed places on the way would show up there.
TEST_P(VariantsRoundTripTest, ExportThenImportGivesTheSameBytes) {
    const RoundTrip& c = GetParam();
    std::vector<std::string> args{"variants",         "export", c.lesson,
                                  DemoFile(c.lesson), "--out",  path("sheet.csv").string()};
    args.insert(args.end(), c.formatArgs.begin(), c.formatArgs.end());
    RunResult r = RunTool(args);
    ASSERT_EQ(r.status, courseadmin::kExitOk) << r.err;
    const std::string csv = ReadBytes(path("sheet.csv"));
    const bool plain = !c.formatArgs.empty();
    EXPECT_EQ(csv.starts_with("\xEF\xBB\xBF"), !plain);
    EXPECT_EQ(csv.find("\r\n") != std::string::npos, !plain);
    // The value 0.01 with a separator on both sides shows that the field separator and the decimal
    // sign change together: comma and point in the plain form, semicolon and comma in the
    // spreadsheet one.
    EXPECT_NE(csv.find(plain ? ",0.01," : ";0,01;"), std::string::npos) << csv;

    // The import gets no format argument, so it has to recognise either form from the sheet
    // itself.
    r = RunTool({"variants", "import", c.lesson, path("sheet.csv").string(), "--out",
                 path("dano.dat").string()});
    ASSERT_EQ(r.status, courseadmin::kExitOk) << r.out << r.err;
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(ReadBytes(path("dano.dat")), ReadBytes(DemoFile(c.lesson)));
}

// The two plain rows spell the option differently, once as two arguments and once with an equals
// sign, so both spellings are covered.
INSTANTIATE_TEST_SUITE_P(
    Cases, VariantsRoundTripTest,
    testing::Values(RoundTrip{"Lesson1Spreadsheet", "lesson1", {}},
                    RoundTrip{"Lesson1Plain", "lesson1", {"--csv-format", "plain"}},
                    RoundTrip{"Lesson2Spreadsheet", "lesson2", {}},
                    RoundTrip{"Lesson2Plain", "lesson2", {"--csv-format=plain"}}),
    [](const auto& info) { return std::string(info.param.name); });

// A sheet as a spreadsheet saves it after an edit: every field quoted, numbers with a point here
// and a comma there, two empty columns after the last, empty rows at the end, CRLF. The lecturer
// changes one value of lesson 2's variant 7 and the lesson reads it; nothing else changes.
TEST_F(VariantsTest, SheetSavedBySpreadsheetWithOneValueChanged) {
    auto rows = demoSheet("lesson2");
    // One heading row and ten variants, so the row index is the variant number. The checks that
    // follow pin the row and the column before the edit, so that a changed layout stops the test
    // instead of altering another value.
    ASSERT_EQ(rows.size(), 11u);
    ASSERT_EQ(rows[7][0], "7");
    ASSERT_EQ(rows[0][4], "2. L, км — длина линии");
    rows[7][4] = "125";
    for (std::size_t r = 0; r < rows.size(); ++r) {
        for (std::size_t i = 0; i < rows[r].size(); ++i) {
            std::string& cell = rows[r][i];
            // Rows 2, 4, 6, 8 and 10 get a decimal point and the odd ones keep the comma. Row 0 is
            // left out because headings contain commas of their own, as in "2. L, км", and would
            // no longer match.
            if (r > 0 && r % 2 == 0) {
                std::replace(cell.begin(), cell.end(), ',', '.');
            }
            // Quoting comes after the replacement and before the empty cells are added, so those
            // two stay unquoted at the end of each row.
            cell = "\"" + cell + "\"";
        }
        rows[r].insert(rows[r].end(), {"", ""});
    }
    // JoinSheet turns the first of these into a line of two semicolons and the second into an
    // empty line, the two kinds of blank row the import must pass over.
    rows.push_back({"", "", ""});
    rows.push_back({});
    WriteBytes(path("edited.csv"), JoinSheet(rows));

    const RunResult r = RunTool({"variants", "import", "lesson2", path("edited.csv").string(),
                                 "--out", path("dano.dat").string()});
    ASSERT_EQ(r.status, courseadmin::kExitOk) << r.out << r.err;

    lesson2::VariantTable demo;
    lessons::ReadVariantTable(demo, DemoFile("lesson2"));
    lesson2::VariantTable imported;
    lessons::ReadVariantTable(imported, path("dano.dat"));
    EXPECT_EQ(imported.value(7, lesson2::p2Length), 125.0);
    // The same edit is made to the demo table, so that comparing all the records shows the other
    // values to be unchanged.
    demo.setValue(7, lesson2::p2Length, 125.0);
    EXPECT_EQ(imported.records, demo.records);
}

// The same sheet without the BOM, with LF and a tab in front of a number, reads the same.
TEST_F(VariantsTest, SheetWithoutBomAndWithBlanksAroundNumbers) {
    auto rows = demoSheet("lesson1");
    rows[3][2] = " \t" + rows[3][2] + "  ";
    // substr(3) cuts off the three BOM bytes that JoinSheet always writes, and erasing every \r
    // leaves bare LF line ends.
    std::string csv = JoinSheet(rows).substr(3);
    std::erase(csv, '\r');
    WriteBytes(path("sheet.csv"), csv);
    const RunResult r = RunTool({"variants", "import", "lesson1", path("sheet.csv").string(),
                                 "--out", path("dano.dat").string()});
    ASSERT_EQ(r.status, courseadmin::kExitOk) << r.out << r.err;
    EXPECT_EQ(ReadBytes(path("dano.dat")), ReadBytes(DemoFile("lesson1")));
}

// Excel's plain "CSV" in a Russian Windows saves Windows-1251, its "?" in place of Δ, λ₁ and ⁻¹¹.
TEST_F(VariantsTest, SheetSavedInWindows1251) {
    const RunResult exported = RunTool({"variants", "export", "lesson1", DemoFile("lesson1")});
    ASSERT_EQ(exported.status, courseadmin::kExitOk) << exported.err;
    // The export's BOM is cut off before the conversion, since a Windows-1251 file has none.
    const QByteArray ansi =
        common::EncodeWindows1251(QString::fromStdString(exported.out.substr(3)));
    // Makes sure the prepared sheet is the one meant: its numbers are intact, and Δ in the first
    // heading has become "?". The import then has to match headings in which such characters are
    // lost.
    ASSERT_TRUE(ansi.contains(common::EncodeWindows1251(u"1;0,01;1,46;"_s)) &&
                ansi.contains(common::EncodeWindows1251(u"Вариант;1. ? — относительная"_s)));
    WriteBytes(path("ansi.csv"), ansi.toStdString());
    const RunResult r = RunTool({"variants", "import", "lesson1", path("ansi.csv").string(),
                                 "--out", path("dano.dat").string()});
    ASSERT_EQ(r.status, courseadmin::kExitOk) << r.out << r.err;
    EXPECT_EQ(ReadBytes(path("dano.dat")), ReadBytes(DemoFile("lesson1")));
}

struct BadSheet {
    const char* name;
    const char* lesson;
    // Changes the demo's rows in place before they are joined into a sheet, so each case states
    // only its difference from a good sheet.
    std::function<void(std::vector<std::vector<std::string>>&)> spoil;
    const char* line; // one line of the report
};

void PrintTo(const BadSheet& c, std::ostream* os) {
    *os << c.name;
}

using Rows = std::vector<std::vector<std::string>>;

// The cell of a variant's row (row v) under the heading that starts with the given text.
std::string& Cell(Rows& rows, int variant, const std::string& heading) {
    for (std::size_t i = 0; i < rows[0].size(); ++i) {
        if (rows[0][i].starts_with(heading)) {
            // Row 0 holds the headings, so variant v is at index v as long as no row has been
            // removed. The result is a reference, and assigning to it edits the sheet itself. The
            // first heading that matches is taken.
            return rows[static_cast<std::size_t>(variant)][i];
        }
    }
    // A heading that has been renamed fails the case here, instead of leaving the sheet unspoiled
    // and the fault untested.
    throw std::logic_error("no column " + heading);
}

class VariantsBadSheetTest : public VariantsTest, public testing::WithParamInterface<BadSheet> {};

// Spoils one thing in a good sheet and expects three results together: the exit status for
// problems found, the expected line after the sheet's path, and no output file.
TEST_P(VariantsBadSheetTest, GivesItsLineAndWritesNothing) {
    const BadSheet& c = GetParam();
    Rows rows = demoSheet(c.lesson);
    c.spoil(rows);
    WriteBytes(path("sheet.csv"), JoinSheet(rows));
    const RunResult r = RunTool({"variants", "import", c.lesson, path("sheet.csv").string(),
                                 "--out", path("dano.dat").string()});
    EXPECT_EQ(r.status, courseadmin::kExitProblemsFound);
    // Both streams are searched, so the test does not fix which of them carries the report.
    EXPECT_NE((r.out + r.err).find(path("sheet.csv").string() + ": " + c.line), std::string::npos)
        << r.out << r.err;
    EXPECT_NE(r.err.find("не записан"), std::string::npos) << r.err;
    EXPECT_FALSE(fs::exists(path("dano.dat")));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, VariantsBadSheetTest,
    testing::Values(
        BadSheet{"MissingColumn", "lesson1",
                 [](Rows& rows) {
                     for (auto& row : rows) {
                         // The cell is removed from the heading and from every variant's row
                         // alike, so the remaining cells stay under their headings and the missing
                         // column is the only fault.
                         row.erase(row.begin() + 12);
                     }
                 },
                 "строка 1: нет столбца «4. x, мкм — радиальное смещение торцов»"},
        BadSheet{"ExtraRow", "lesson2", [](Rows& rows) { rows.push_back(rows[10]); },
                 "строка 12: лишняя строка: вариантов ровно 10"},
        BadSheet{"MissingRow", "lesson2", [](Rows& rows) { rows.erase(rows.begin() + 4); },
                 "нет строки варианта 4"},
        BadSheet{"TextInANumber", "lesson2",
                 [](Rows& rows) { Cell(rows, 3, "1. n₂") = "1,46 примерно"; },
                 "строка 4, столбец «1. n₂ — показатель преломления оболочки»: «1,46 примерно» - "
                 "не число"},
        BadSheet{"TwoDecimalSeparators", "lesson1",
                 [](Rows& rows) { Cell(rows, 9, "2. λ₂") = "1,3.1"; },
                 "строка 10, столбец «2. λ₂, мкм — вторая длина волны»: «1,3.1» - не число"},
        BadSheet{"FormulaFault", "lesson1", [](Rows& rows) { Cell(rows, 2, "4. x") = "10"; },
                 "строка 3 (вариант 2), задача 4 (столбцы x): проверка даёт сбой \"Floating point "
                 "division by zero\""},
        BadSheet{"ZeroAnswer", "lesson1", [](Rows& rows) { Cell(rows, 5, "4. x") = "0"; },
                 "строка 6 (вариант 5), задача 4 (столбцы x): верный ответ равен 0"},
        // Δ = 10⁻⁵ makes a graded-index broadening of problem 3 about 7.9·10⁻⁵ ns: no five
        // characters come within 1 % of it.
        BadSheet{"AnswerTooLongForItsBox", "lesson2",
                 [](Rows& rows) { Cell(rows, 6, "3. Δ") = "0,00001"; },
                 "строка 7 (вариант 6), задача 3 (столбцы Δ, Lс ст, Lс гр, L₁ ст, L₂ ст, L₃ ст, "
                 "L₁ гр, L₂ гр, L₃ гр): верный ответ"},
        BadSheet{"DeltaOutOfRange", "lesson1", [](Rows& rows) { Cell(rows, 3, "5. Δ") = "0,004"; },
                 "предупреждение: строка 4 (вариант 3), столбец «5. Δ — относительная разность "
                 "показателей преломления»: 0,004 вне правдоподобного диапазона 0,007…0,013"},
        BadSheet{"UnknownHeading", "lesson2", [](Rows& rows) { rows[0][2] = "n2"; },
                 "строка 1, столбец 3: неизвестный заголовок «n2»"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(VariantsTest, ForceWritesDespiteRangeWarningsAndReplaceIsNeededToOverwrite) {
    Rows rows = demoSheet("lesson1");
    // A value that draws a range warning for variant 3, so that --force has something to override.
    Cell(rows, 3, "3. Eс") = "8";
    WriteBytes(path("sheet.csv"), JoinSheet(rows));
    // The target exists beforehand with known content, which later shows whether the refused run
    // touched it.
    WriteBytes(path("dano.dat"), "old");
    const std::vector<std::string> import{"variants", "import",
                                          "lesson1",  path("sheet.csv").string(),
                                          "--out",    path("dano.dat").string(),
                                          "--force"};

    // --force covers the warnings only. With the target already there the tool returns the usage
    // status and leaves the old bytes alone.
    RunResult r = RunTool(import);
    EXPECT_EQ(r.status, courseadmin::kExitUsage);
    EXPECT_NE(r.err.find("уже есть; чтобы заменить его, добавьте --replace"), std::string::npos)
        << r.err;
    EXPECT_EQ(ReadBytes(path("dano.dat")), "old");

    auto replacing = import;
    replacing.push_back("--replace");
    r = RunTool(replacing);
    ASSERT_EQ(r.status, courseadmin::kExitOk) << r.out << r.err;
    // The warning is still printed when --force lets the file be written, so the lecturer sees
    // what was accepted.
    EXPECT_NE(r.err.find("предупреждение: строка 4 (вариант 3)"), std::string::npos) << r.err;
    lesson1::VariantTable table;
    lessons::ReadVariantTable(table, path("dano.dat"));
    EXPECT_EQ(table.value(3, lesson1::P3_Ec), 8.0);
}

// --- generate --------------------------------------------------------------------------------

struct Seeded {
    const char* lesson;
    // Kept as text and passed on as typed, so a seed too large for a signed 64-bit number needs no
    // conversion in the test.
    const char* seed;
};

void PrintTo(const Seeded& c, std::ostream* os) {
    *os << c.lesson << "_" << c.seed;
}

class VariantsGenerateTest : public VariantsTest, public testing::WithParamInterface<Seeded> {};

// Generates a set, checks its printed key, its answers and its ranges, then generates again with
// the same seed and with another one, and at last sends the set through export and import.
TEST_P(VariantsGenerateTest, TenFairDistinctVariantsThatRepeatForTheSameSeed) {
    const Seeded& c = GetParam();
    const auto* lesson = courseadmin::variants::FindVariantLesson(c.lesson);
    ASSERT_NE(lesson, nullptr);
    RunResult r = RunTool(
        {"variants", "generate", c.lesson, "--seed", c.seed, "--out", path("a.dat").string()});
    ASSERT_EQ(r.status, courseadmin::kExitOk) << r.err;
    // The key as `courseadmin key` prints it: a line per variant and problem.
    const RunResult key = RunTool({"key", c.lesson, path("a.dat").string()});
    EXPECT_EQ(r.out, key.out);
    // The line for variant 10 and the last problem must be present. Without this check, two empty
    // outputs would satisfy the comparison above.
    EXPECT_NE(r.out.find("10\t" + std::to_string(lesson->problems) + "\t"), std::string::npos);

    const Records records = lesson->read(path("a.dat"));
    for (int problem = 1; problem <= lesson->problems; ++problem) {
        // Each element is the full list of answers to one problem, so ten elements mean that no
        // two variants share the whole list. Single answers may still coincide.
        std::set<std::vector<std::string>> answers;
        for (const Record& record : records) {
            answers.insert(courseadmin::variants::CorrectAnswers(*lesson, record, problem));
        }
        // Problem 2 of lesson 2 is the exception: all ten variants are expected to have the same
        // answers, which leaves one element in the set.
        const bool common = problem == 2 && std::string(c.lesson) == "lesson2";
        EXPECT_EQ(answers.size(), common ? 1u : 10u) << "problem " << problem;
    }
    for (std::size_t v = 0; v < records.size(); ++v) {
        const Record& record = records[v];
        // An empty result means that nothing was found. The index counts from 0, so v + 1 prints
        // the variant's number.
        EXPECT_TRUE(courseadmin::variants::CheckVariant(*lesson, record).empty()) << v + 1;
        EXPECT_TRUE(courseadmin::variants::OutOfRange(*lesson, record).empty()) << v + 1;
        // These indexes are columns of lesson 2's record and would point at unrelated values in
        // lesson 1's.
        if (std::string(c.lesson) == "lesson2") {
            // Both formulas of problem 3 for both fibres: below and from the coupling length on.
            EXPECT_LT(record[lesson2::p3StepLength1], record[lesson2::p3StepCoupling]) << v + 1;
            EXPECT_GE(record[lesson2::p3StepLength3], record[lesson2::p3StepCoupling]) << v + 1;
            EXPECT_LT(record[lesson2::p3GradedLength1], record[lesson2::p3GradedCoupling]) << v + 1;
            EXPECT_GE(record[lesson2::p3GradedLength3], record[lesson2::p3GradedCoupling]) << v + 1;
        }
    }

    r = RunTool(
        {"variants", "generate", c.lesson, "--seed", c.seed, "--out", path("b.dat").string()});
    ASSERT_EQ(r.status, courseadmin::kExitOk) << r.err;
    EXPECT_EQ(ReadBytes(path("a.dat")), ReadBytes(path("b.dat")));
    // The other seed always differs from the row's own: 2026 is paired with 2027, and every other
    // seed with 2026.
    const std::string otherSeed = std::string(c.seed) == "2026" ? "2027" : "2026";
    r = RunTool(
        {"variants", "generate", c.lesson, "--seed", otherSeed, "--out", path("c.dat").string()});
    ASSERT_EQ(r.status, courseadmin::kExitOk) << r.err;
    EXPECT_NE(ReadBytes(path("a.dat")), ReadBytes(path("c.dat")));
    // A new set passes the import as well: its sheet comes back as the same file.
    r = RunTool(
        {"variants", "export", c.lesson, path("a.dat").string(), "--out", path("a.csv").string()});
    ASSERT_EQ(r.status, courseadmin::kExitOk) << r.err;
    r = RunTool(
        {"variants", "import", c.lesson, path("a.csv").string(), "--out", path("d.dat").string()});
    ASSERT_EQ(r.status, courseadmin::kExitOk) << r.out << r.err;
    EXPECT_EQ(ReadBytes(path("a.dat")), ReadBytes(path("d.dat")));
}

// 18446744073709551615 is 2^64 - 1, the largest unsigned 64-bit number, and tests the upper end of
// the seed's range.
INSTANTIATE_TEST_SUITE_P(Cases, VariantsGenerateTest,
                         testing::Values(Seeded{"lesson1", "1"}, Seeded{"lesson1", "2026"},
                                         Seeded{"lesson1", "18446744073709551615"},
                                         Seeded{"lesson2", "1"}, Seeded{"lesson2", "2026"},
                                         Seeded{"lesson2", "77"}),
                         [](const auto& info) {
                             return std::string(info.param.lesson) + "_" + info.param.seed;
                         });

// --- cards -----------------------------------------------------------------------------------

// A poppler tool's output; the test fails when the tool is missing.
QString Poppler(const QString& tool, const QStringList& args) {
    QProcess process;
    process.start(tool, args);
    // waitForFinished also returns false when the program could not be started, so this one
    // condition covers a missing tool, a run longer than 30 seconds, a crash and a non-zero exit
    // code.
    if (!process.waitForFinished(30000) || process.exitStatus() != QProcess::NormalExit ||
        process.exitCode() != 0) {
        // Records the failure without leaving the test, since this function returns a value. The
        // caller goes on with an empty string, in which its own searches then fail too.
        ADD_FAILURE() << tool.toStdString() << " did not run (poppler-utils installed?): "
                      << process.errorString().toStdString();
        return {};
    }
    return QString::fromUtf8(process.readAllStandardOutput());
}

// Every given of a variant as the lesson's student screen shows it in a Russian locale.
std::vector<std::string> ShownGivens(const std::string& lesson, const Record& record) {
    std::vector<std::string> texts;
    if (lesson == "lesson1") {
        lesson1::VariantRecord r{};
        // The general record is copied into the lesson's own array type, which FillGivens takes.
        // std::copy does not check the size, so the record must not hold more values than that
        // array.
        std::copy(record.begin(), record.end(), r.begin());
        // Problems are numbered from 1, so the loop includes the count itself. The ',' passed
        // below is the decimal sign of the Russian locale.
        for (int problem = 1; problem <= lesson1::kProblemCount; ++problem) {
            for (const auto& given :
                 lesson1::FillGivens(problem, r, lesson1::LessonEdition::Student, ',')) {
                texts.push_back(given.text);
            }
        }
    } else {
        lesson2::VariantRecord r{};
        std::copy(record.begin(), record.end(), r.begin());
        for (int problem = 1; problem <= lesson2::kProblemCount; ++problem) {
            for (const auto& given : lesson2::FillGivens(problem, r, ',')) {
                texts.push_back(given.text);
            }
        }
    }
    return texts;
}

struct Cards {
    const char* lesson;
    // Adds --key to the command, and with it an eleventh page holding the answers.
    bool key;
};
// A row prints as its name, so that its CTest name stays the same from run to run.
void PrintTo(const Cards& c, std::ostream* out) {
    *out << c.lesson << (c.key ? "WithKey" : "");
}

class VariantsCardsTest : public VariantsTest, public testing::WithParamInterface<Cards> {};

// Prints the demo's cards to a PDF and reads it back with poppler's tools: first the page count,
// page size and fonts, then the text of each page against the givens that the lesson's own code
// produces.
TEST_P(VariantsCardsTest, APagePerVariantWithEveryGivenAsTheLessonShowsIt) {
    const Cards& c = GetParam();
    const std::string pdf = path("cards.pdf").string();
    std::vector<std::string> args{"variants", "cards", c.lesson, DemoFile(c.lesson), "--out", pdf};
    if (c.key) {
        args.push_back("--key");
    }
    const RunResult r = RunTool(args);
    ASSERT_EQ(r.status, courseadmin::kExitOk) << r.err;

    const QString file = QString::fromStdString(pdf);
    const QString info = Poppler(u"pdfinfo"_s, {file});
    // Ten variant pages, and one more with the key. The newline in the pattern ends the number, so
    // 10 does not also match 100.
    EXPECT_TRUE(
        info.contains(QRegularExpression(c.key ? u"Pages:\\s+11\\n"_s : u"Pages:\\s+10\\n"_s)))
        << info.toStdString();
    // A4 is 210 mm wide, and 210 / 25.4 * 72 is about 595.3 points. The search stops before the
    // decimals.
    EXPECT_TRUE(info.contains(u"Page size:       595"_s)) << info.toStdString(); // A4 in points
    // Every font is embedded: pdffonts' "emb" column says yes on every font line.
    const QStringList fonts = Poppler(u"pdffonts"_s, {file}).split(u'\n', Qt::SkipEmptyParts);
    // pdffonts prints two heading lines before its list, so more than two lines means at least one
    // font. With none, the loop below would pass without checking anything.
    ASSERT_GT(fonts.size(), 2) << fonts.join(u'\n').toStdString();
    for (const QString& line : fonts.mid(2)) {
        EXPECT_TRUE(line.contains(u" yes "_s)) << line.toStdString();
    }

    const auto* lesson = courseadmin::variants::FindVariantLesson(c.lesson);
    const Records records = lesson->read(DemoFile(c.lesson));
    // Page n must hold variant n. The same number after -f and -l limits pdftotext to that page,
    // so a given printed on another variant's card is not counted.
    for (int variant = 1; variant <= 10; ++variant) {
        const QString page = QString::number(variant);
        const std::string text =
            Poppler(u"pdftotext"_s, {u"-f"_s, page, u"-l"_s, page, file, u"-"_s}).toStdString();
        EXPECT_NE(text.find(std::string(lesson->title)), std::string::npos) << text;
        EXPECT_NE(text.find("Вариант " + std::to_string(variant)), std::string::npos) << text;
        for (const std::string& given :
             ShownGivens(c.lesson, records[static_cast<std::size_t>(variant - 1)])) {
            // The text is looked for anywhere on the page, so this shows that the given is
            // printed, not which label it stands beside.
            EXPECT_NE(text.find(given), std::string::npos)
                << "variant " << variant << ": " << given << "\n"
                << text;
        }
    }
    if (c.key) {
        // The key comes after the ten cards, on page 11, and has to hold the answers of all the
        // variants on that one page.
        const std::string text =
            Poppler(u"pdftotext"_s, {u"-f"_s, u"11"_s, u"-l"_s, u"11"_s, file, u"-"_s})
                .toStdString();
        EXPECT_NE(text.find("Ключ ответов"), std::string::npos) << text;
        for (const Record& record : records) {
            for (int problem = 1; problem <= lesson->problems; ++problem) {
                for (std::string answer :
                     courseadmin::variants::CorrectAnswers(*lesson, record, problem)) {
                    // The answers come with a decimal point, while the key page prints a comma.
                    // The loop variable is a copy, so the change stays inside this check.
                    std::replace(answer.begin(), answer.end(), '.', ',');
                    EXPECT_NE(text.find(answer), std::string::npos) << answer << "\n" << text;
                }
            }
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, VariantsCardsTest,
                         testing::Values(Cards{"lesson1", false}, Cards{"lesson1", true},
                                         Cards{"lesson2", false}, Cards{"lesson2", true}),
                         [](const auto& info) {
                             // The first operand has to be a std::string, because two character
                             // pointers cannot be joined with +. The suffix keeps the two rows of
                             // each lesson apart, as test names within a suite must be unique.
                             return std::string(info.param.lesson) +
                                    (info.param.key ? "WithKey" : "");
                         });

} // namespace
