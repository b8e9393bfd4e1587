/*
 * Writes a lesson's records as a CSV sheet and reads such a sheet back, collecting what is wrong
 * as messages with row numbers. Import decodes the bytes, detects the separator, splits rows,
 * matches the headings to the lesson's columns and then fills one record per variant. An unclosed
 * quote, an empty sheet or a bad heading row ends it early, because later steps rely on them;
 * errors in data rows are gathered to the end. Rows read in full then go through CheckVariant,
 * whose faults are errors, and OutOfRange, whose findings are warnings.
 */
#include "courseadmin/VariantSheet.h"

#include "common/core/TextDecoding.h"
#include "lessons/engine/core/VariantFile.h"

#include <QByteArrayView>
#include <QString>
#include <algorithm>
#include <charconv>
#include <map>
#include <optional>

namespace courseadmin::variants {
namespace {

struct CsvRow {
    int line; // where the row starts, 1-based
    std::vector<std::string> cells;
};

std::string QuotedCell(const std::string& cell, char separator) {
    // Quotes are added only where the cell would otherwise split or be misread. With quotes, a
    // cell a"b is written as "a""b", the form ParseRows undoes.
    if (cell.find_first_of(std::string{separator, '"', '\r', '\n'}) == std::string::npos) {
        return cell;
    }
    std::string quoted = "\"";
    for (const char c : cell) {
        quoted += c == '"' ? std::string("\"\"") : std::string(1, c);
    }
    return quoted + "\"";
}

std::string ExactNumber(double value, char decimal) {
    char text[400];
    // Without a precision, to_chars writes the fewest digits that read back as the same double, so
    // an exported value survives the way back through ParseCell unchanged.
    const auto result = std::to_chars(text, text + sizeof text, value, std::chars_format::fixed);
    std::string number(text, result.ptr);
    std::replace(number.begin(), number.end(), '.', decimal);
    return number;
}

// The separator of the sheet: ';' or a tab if its first row has one outside quotes, else ','.
char DetectSeparator(std::string_view text) {
    bool quoted = false;
    bool tab = false;
    for (const char c : text) {
        if (c == '"') {
            // A doubled quote inside a quoted heading flips this twice and so leaves the state as
            // it was.
            quoted = !quoted;
        } else if (!quoted && (c == '\n' || c == '\r')) {
            break;
        } else if (!quoted && c == ';') {
            return ';';
        } else if (!quoted && c == '\t') {
            // Only remembered, because a semicolon later in the row still takes precedence.
            tab = true;
        }
    }
    return tab ? '\t' : ',';
}

std::string Trimmed(std::string cell) {
    // Returns how many bytes of blank stand at the position, 0 if none. Since start advances by
    // exactly that count, it never passes the end of the cell, where substr would throw.
    const auto blank = [](std::string_view s, std::size_t at) -> std::size_t {
        if (at < s.size() && (s[at] == ' ' || s[at] == '\t')) {
            return 1;
        }
        if (s.substr(at, 2) == "\xC2\xA0") { // no-break space
            return 2;
        }
        return 0;
    };
    std::size_t start = 0;
    while (const std::size_t n = blank(cell, start)) {
        start += n;
    }
    cell.erase(0, start);
    while (!cell.empty()) {
        if (cell.back() == ' ' || cell.back() == '\t') {
            cell.pop_back();
        } else if (cell.size() >= 2 && cell.ends_with("\xC2\xA0")) {
            cell.resize(cell.size() - 2);
        } else {
            break;
        }
    }
    return cell;
}

// RFC 4180 rows: quoted fields may hold separators, doubled quotes and line breaks; a row ends at
// CRLF, LF or CR outside quotes.
std::vector<CsvRow> ParseRows(std::string_view text, char separator,
                              std::optional<int>& openQuote) {
    std::vector<CsvRow> rows;
    int line = 1;
    CsvRow row{line, {}};
    std::string cell;
    bool quoted = false;
    // Tells whether the current row has begun. At the end of the text it keeps a last row without
    // a line break, even one whose last cell is empty, while a text that ends in a line break gets
    // no extra row.
    bool any = false;
    const auto endCell = [&] {
        row.cells.push_back(Trimmed(cell));
        cell.clear();
    };
    // The caller must raise line first, because the next row takes its starting line from it.
    const auto endRow = [&] {
        endCell();
        rows.push_back(std::move(row));
        row = CsvRow{line, {}};
        any = false;
    };
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (quoted) {
            if (c == '"' && i + 1 < text.size() && text[i + 1] == '"') {
                cell += '"';
                ++i;
            } else if (c == '"') {
                quoted = false;
            } else {
                // Counts each break inside quotes once: CRLF at its LF, a lone CR at the CR
                // itself. Line numbers in later messages depend on this.
                if (c == '\n' || (c == '\r' && (i + 1 == text.size() || text[i + 1] != '\n'))) {
                    ++line;
                }
                cell += c;
            }
            continue;
        }
        any = true;
        // A quote opens a quoted part anywhere in a cell, not just at its start, and text after
        // the closing quote joins the same cell.
        if (c == '"') {
            quoted = true;
            // Noted at every opening quote; if the text ends inside quotes, this is the line the
            // caller reports.
            openQuote = line;
        } else if (c == separator) {
            endCell();
        } else if (c == '\r' || c == '\n') {
            if (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n') {
                ++i;
            }
            ++line;
            endRow();
        } else {
            cell += c;
        }
    }
    // The rows are withheld here since the open quote may have swallowed separators and line
    // breaks. openQuote stays set, which is how the caller tells this from an empty sheet.
    if (quoted) {
        return {};
    }
    openQuote.reset();
    if (any || !cell.empty()) {
        endRow();
    }
    return rows;
}

bool Blank(const CsvRow& row) {
    // Cells are trimmed by now, so a row of separators and spaces counts as blank.
    return std::all_of(row.cells.begin(), row.cells.end(),
                       [](const std::string& cell) { return cell.empty(); });
}

// A number as a spreadsheet writes it: an optional sign, digits with one decimal comma or point,
// an optional exponent. Nothing else: no thousands separators, no "inf" or "nan".
std::optional<double> ParseCell(std::string text) {
    // The form is checked by hand because from_chars alone would accept "inf" and "nan" and stop
    // quietly before trailing text.
    std::size_t i = 0;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) {
        ++i;
    }
    std::size_t digits = 0;
    bool separator = false;
    for (; i < text.size(); ++i) {
        const char c = text[i];
        if (c >= '0' && c <= '9') {
            ++digits;
        } else if ((c == ',' || c == '.') && !separator) {
            separator = true;
            text[i] = '.';
        } else {
            break;
        }
    }
    // Rejects an empty cell, a lone sign and a lone comma; text[0] further down relies on the text
    // not being empty.
    if (digits == 0) {
        return std::nullopt;
    }
    if (i < text.size() && (text[i] == 'e' || text[i] == 'E')) {
        ++i;
        if (i < text.size() && (text[i] == '+' || text[i] == '-')) {
            ++i;
        }
        const std::size_t start = i;
        while (i < text.size() && text[i] >= '0' && text[i] <= '9') {
            ++i;
        }
        if (i == start) {
            return std::nullopt;
        }
    }
    if (i != text.size()) {
        return std::nullopt;
    }
    // from_chars takes a leading minus but not a plus, so the plus is stepped over.
    const char* first = text.data() + (text[0] == '+' ? 1 : 0);
    double value = 0.0;
    const auto result = std::from_chars(first, text.data() + text.size(), value);
    // Catches what the form check cannot: "1E999" is well formed but out of range for a double.
    if (result.ec != std::errc() || result.ptr != text.data() + text.size() ||
        !std::isfinite(value)) {
        return std::nullopt;
    }
    return value;
}

std::string Guillemets(std::string_view text) {
    return "«" + std::string(text) + "»";
}

std::string RowAt(int line) {
    return "строка " + std::to_string(line);
}

} // namespace

std::string ExportCsv(const VariantLesson& lesson, const Records& records, CsvFormat format) {
    const bool spreadsheet = format == CsvFormat::Spreadsheet;
    const char separator = spreadsheet ? ';' : ',';
    const char decimal = spreadsheet ? ',' : '.';
    const std::string newline = spreadsheet ? "\r\n" : "\n";
    // The spreadsheet form starts with the UTF-8 byte order mark, by which spreadsheet programs
    // recognise the encoding; without it Cyrillic headings may open garbled.
    std::string csv = spreadsheet ? "\xEF\xBB\xBF" : "";
    csv += QuotedCell(std::string(kVariantHeading), separator);
    for (const lessons::VariantColumn& column : lesson.columns) {
        csv += separator + QuotedCell(lessons::ColumnHeading(column), separator);
    }
    csv += newline;
    for (int variant = 1; variant <= lessons::kVariantCount; ++variant) {
        csv += std::to_string(variant);
        const Record& record = records.at(static_cast<std::size_t>(variant - 1));
        for (const lessons::VariantColumn& column : lesson.columns) {
            // Cells follow the order of lesson.columns, as the headings do, while the value is
            // found by the column's slot, which need not match that order.
            csv += separator + QuotedCell(ExactNumber(record.at(column.slot), decimal), separator);
        }
        csv += newline;
    }
    return csv;
}

SheetImport ImportCsv(const VariantLesson& lesson, std::string_view bytes) {
    SheetImport result;
    auto& errors = result.errors;
    const std::string text =
        common::DecodeText(QByteArrayView(bytes.data(), static_cast<qsizetype>(bytes.size())))
            .toStdString();
    std::optional<int> openQuote;
    std::vector<CsvRow> rows = ParseRows(text, DetectSeparator(text), openQuote);
    if (openQuote) {
        errors.push_back(RowAt(*openQuote) + ": кавычки открыты и не закрыты до конца файла");
        return result;
    }
    // Done before the heading row is picked and data rows are counted, so blank lines anywhere do
    // no harm. Each row carries its own line number, so messages still point to the right place.
    std::erase_if(rows, Blank);
    if (rows.empty()) {
        errors.push_back("строка 1: нет строки заголовков (" + std::string(kVariantHeading) +
                         " и столбцы данных)");
        return result;
    }

    // The heading row: each heading of the lesson once, the variant number among them; empty
    // headings only after the last one, over columns that stay empty.
    const CsvRow& header = rows.front();
    std::map<std::string, std::size_t> columnOf; // heading -> cell index
    // The number of columns up to the last non-empty heading: cells "A", "B", "", "" give 2. An
    // empty heading before that point is reported as an error.
    std::size_t headed = header.cells.size();
    while (headed > 0 && header.cells[headed - 1].empty()) {
        --headed;
    }
    std::vector<std::string> expected{std::string(kVariantHeading)};
    for (const lessons::VariantColumn& column : lesson.columns) {
        expected.push_back(lessons::ColumnHeading(column));
    }
    // A spreadsheet that saves its CSV in Windows-1251 (Excel's plain "CSV" in a Russian Windows)
    // writes "?" for the symbols the code page lacks (Δ, λ₁, 10⁻¹¹): such a heading is still
    // its column, the meanings keep the headings apart.
    std::map<std::string, std::string> headingOf;
    for (const std::string& heading : expected) {
        // The exact heading goes in first, and emplace never overwrites, so a heading that the
        // code page holds in full keeps its single entry.
        headingOf.emplace(heading, heading);
        const QString text = QString::fromStdString(heading);
        headingOf.emplace(common::DecodeWindows1251(common::EncodeWindows1251(text)).toStdString(),
                          heading);
    }
    for (std::size_t i = 0; i < headed; ++i) {
        const auto known = headingOf.find(header.cells[i]);
        const std::string& heading = known == headingOf.end() ? header.cells[i] : known->second;
        const std::string at = RowAt(header.line) + ", столбец " + std::to_string(i + 1);
        if (known == headingOf.end()) {
            errors.push_back(at + ": " +
                             (heading.empty() ? std::string("нет заголовка")
                                              : "неизвестный заголовок " + Guillemets(heading)) +
                             " (заголовки — как при выгрузке, courseadmin variants export)");
        } else if (!columnOf.emplace(heading, i).second) {
            errors.push_back(at + ": столбец " + Guillemets(heading) + " уже был");
        }
    }
    for (const std::string& heading : expected) {
        if (!columnOf.contains(heading)) {
            errors.push_back(RowAt(header.line) + ": нет столбца " + Guillemets(heading));
        }
    }
    // From here on every expected heading is in columnOf, so the at() calls below cannot throw.
    if (!errors.empty()) {
        return result;
    }

    // Filled with zeros for all variants up front, so rows may come in any order. Rows that fail
    // leave zeros behind, so the records are usable only when errors is empty.
    result.records.assign(static_cast<std::size_t>(lessons::kVariantCount),
                          Record(lesson.columns.size(), 0.0));
    std::map<int, int> lineOfVariant;
    // A row may have fewer cells than the heading row; the absent ones read as empty and are
    // reported as such.
    const auto cellOf = [](const CsvRow& row, std::size_t index) {
        return index < row.cells.size() ? row.cells[index] : std::string();
    };
    std::vector<std::pair<int, const CsvRow*>> complete; // variant and its row, all cells read
    for (std::size_t r = 1; r < rows.size(); ++r) {
        const CsvRow& row = rows[r];
        const std::string at = RowAt(row.line);
        // rows[0] holds the headings, so r is the number of the data row, and everything after
        // kVariantCount of them is surplus whatever it contains.
        if (r > static_cast<std::size_t>(lessons::kVariantCount)) {
            errors.push_back(at + ": лишняя строка: вариантов ровно " +
                             std::to_string(lessons::kVariantCount));
            continue;
        }
        bool good = true;
        for (std::size_t i = headed; i < row.cells.size(); ++i) {
            if (!row.cells[i].empty()) {
                errors.push_back(at + ", столбец " + std::to_string(i + 1) + ": значение " +
                                 Guillemets(row.cells[i]) + " в столбце без заголовка");
                good = false;
            }
        }
        const std::string number = cellOf(row, columnOf.at(std::string(kVariantHeading)));
        const std::optional<double> variantValue = ParseCell(number);
        const int variant = variantValue ? static_cast<int>(*variantValue) : 0;
        // Comparing the cast with the original rejects fractions: "2,5" casts to 2 and differs,
        // while "3,0" passes as 3.
        if (!variantValue || variant != *variantValue || variant < 1 ||
            variant > lessons::kVariantCount) {
            errors.push_back(at + ", столбец " + Guillemets(kVariantHeading) + ": " +
                             (number.empty() ? std::string("пусто") : Guillemets(number)) +
                             " - не номер варианта от 1 до 10");
            continue;
        }
        // The first row with a number wins: emplace keeps its line for the message, and the
        // repeated row is skipped before it can overwrite the record.
        if (const auto [it, fresh] = lineOfVariant.emplace(variant, row.line); !fresh) {
            errors.push_back(at + ": вариант " + std::to_string(variant) + " уже был в строке " +
                             std::to_string(it->second));
            continue;
        }
        Record& record = result.records[static_cast<std::size_t>(variant - 1)];
        for (const lessons::VariantColumn& column : lesson.columns) {
            const std::string heading = lessons::ColumnHeading(column);
            const std::string cell = cellOf(row, columnOf.at(heading));
            const std::optional<double> value = ParseCell(cell);
            if (!value) {
                errors.push_back(
                    at + ", столбец " + Guillemets(heading) + ": " +
                    (cell.empty() ? std::string("пусто") : Guillemets(cell) + " - не число"));
                good = false;
                // Carries on with the next column, so one import shows every bad cell of the row.
                continue;
            }
            record[column.slot] = *value;
        }
        if (good) {
            // Points into rows, which must not be changed until the checks below are done.
            complete.emplace_back(variant, &row);
        }
    }
    for (int variant = 1; variant <= lessons::kVariantCount; ++variant) {
        // A row with a valid number but bad cells is in the map already, so it is not also
        // reported as absent.
        if (!lineOfVariant.contains(variant)) {
            errors.push_back("нет строки варианта " + std::to_string(variant));
        }
    }

    // Only complete rows are checked: an unread cell still holds 0.0 in the record and would bring
    // up misleading faults about values the teacher never entered.
    for (const auto& [variant, row] : complete) {
        const Record& record = result.records[static_cast<std::size_t>(variant - 1)];
        const std::string at = RowAt(row->line) + " (вариант " + std::to_string(variant) + ")";
        for (const ProblemFault& fault : CheckVariant(lesson, record)) {
            errors.push_back(at + ", задача " + std::to_string(fault.problem) + " (столбцы " +
                             ProblemSymbols(lesson, fault.problem) + "): " + fault.reason);
        }
        for (const lessons::VariantColumn* column : OutOfRange(lesson, record)) {
            result.warnings.push_back(at + ", столбец " +
                                      Guillemets(lessons::ColumnHeading(*column)) + ": " +
                                      MessageNumber(record.at(column->slot)) +
                                      " вне правдоподобного диапазона " + RangeText(*column));
        }
    }
    return result;
}

} // namespace courseadmin::variants
