// The variant sheet reader on arbitrary bytes, for every lesson: it never faults, and a sheet it
// reads without an error is written back by the export as the same variants.

#include "courseadmin/VariantLessons.h"
#include "courseadmin/VariantSheet.h"

#include <cstdint>
#include <cstdlib>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    using namespace courseadmin::variants;
    for (const VariantLesson* each : VariantLessons()) {
        const VariantLesson& lesson = *each;
        const SheetImport sheet = ImportCsv(lesson, bytes);
        if (!sheet.errors.empty()) {
            continue;
        }
        for (const CsvFormat format : {CsvFormat::Spreadsheet, CsvFormat::Plain}) {
            const SheetImport again = ImportCsv(lesson, ExportCsv(lesson, sheet.records, format));
            if (!again.errors.empty() ||
                lesson.image(again.records) != lesson.image(sheet.records)) {
                std::abort();
            }
        }
    }
    return 0;
}
