#pragma once

// courseadmin variants: a lesson's ten variants as a CSV sheet, one row per variant and one
// column per given, for a spreadsheet. Written in one of two forms; read in either, as a
// spreadsheet saves it (a BOM or none, UTF-8 or Windows-1251, CRLF, quoted fields, empty trailing
// columns and rows, decimal comma or point).

#include "courseadmin/VariantLessons.h"

#include <string>
#include <string_view>
#include <vector>

namespace courseadmin::variants {

enum class CsvFormat {
    Spreadsheet, // UTF-8 with BOM, ';', decimal comma, CRLF: opens right in a Russian spreadsheet
    Plain,       // UTF-8, ',', decimal point, LF
};

inline constexpr std::string_view kVariantHeading = "Вариант";

// The sheet of the records; every number the shortest decimal that reads back as the same double.
std::string ExportCsv(const VariantLesson& lesson, const Records& records, CsvFormat format);

struct SheetImport {
    Records records;                 // complete only when errors is empty
    std::vector<std::string> errors; // "строка 3, столбец «…»: «abc» - не число"
    std::vector<std::string> warnings; // values outside their plausible range
};

// Reads a sheet and checks every variant through the lesson (CheckVariant) and its ranges.
SheetImport ImportCsv(const VariantLesson& lesson, std::string_view bytes);

} // namespace courseadmin::variants
