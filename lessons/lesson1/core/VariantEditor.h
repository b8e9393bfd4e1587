#pragma once

// The author's variant editor without its window: the editor's own table, the variant that the
// next store writes, the field-to-slot table and the button states.
//
//   never loaded --load--> entering variant 1 --store--> ... variant 10 --store--> all ten stored
//   A load at any time returns to variant 1 with the file's contents; the write button keeps its
//   state across a load.

#include "lessons/engine/core/LessonRun.h"
#include "lessons/lesson1/core/Lesson1Check.h"

#include <array>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace lesson1 {

struct EditorField {
    std::string_view field; // "Edit1"
    std::size_t slot;
};

// The eighteen fields in the order the store converts them.
extern const std::array<EditorField, 18> kEditorFields;

class VariantEditor {
public:
    int variant() const { return variant_; } // 0 until the first load, then 1..10
    bool storeEnabled() const { return storeEnabled_; }
    bool writeEnabled() const { return writeEnabled_; }
    // "Вариант №" and the variant being entered (1 before the first load).
    std::string variantCaption() const;
    const VariantTable& table() const { return table_; }

    // Reads the file into the editor's table (a missing file leaves it as it was) and returns
    // variant 1's values as the fields show them (3 significant digits).
    std::vector<std::pair<std::string_view, std::string>> load(const std::filesystem::path& file,
                                                               char separator);

    // Converts the fields in kEditorFields order, storing each at once into the current variant.
    // A field that does not parse throws common::AppError: the fields before it stay stored and
    // the variant does not change.
    void store(const lessons::FieldTexts& texts, char separator);

    // Writes the table; throws common::AppError naming the file when the write fails.
    void write(const std::filesystem::path& file) const;

private:
    VariantTable table_;
    int variant_ = 0;
    bool storeEnabled_ = false;
    bool writeEnabled_ = false;
};

} // namespace lesson1
