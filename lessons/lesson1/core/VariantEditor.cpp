#include "lessons/lesson1/core/VariantEditor.h"

#include "lessons/engine/core/NumberFormat.h"
#include "lessons/engine/core/VariantFile.h"

namespace lesson1 {

const std::array<EditorField, 18> kEditorFields = {{
    {"Edit1", P1_Delta},
    {"Edit2", P1_N2},
    {"Edit3", P1_TgDelta},
    {"Edit9", P2_Lambda1},
    {"Edit10", P2_Lambda2},
    {"Edit11", P2_Lambda3},
    {"Edit4", P3_Delta},
    {"Edit5", P3_Nn},
    {"Edit6", P3_Yn},
    {"Edit7", P3_E0},
    {"Edit8", P3_Ec},
    {"Edit12", P4_Offset},
    {"Edit13", P5_Delta},
    {"Edit14", P5_N1},
    {"Edit15", P5_Angle},
    {"Edit16", P6_Delta},
    {"Edit17", P6_N2},
    {"Edit18", P6_Offset},
}};

std::string VariantEditor::variantCaption() const {
    return "Вариант №" + std::to_string(variant_ == 0 ? 1 : variant_);
}

std::vector<std::pair<std::string_view, std::string>>
VariantEditor::load(const std::filesystem::path& file, char separator) {
    storeEnabled_ = true;
    variant_ = 1;
    lessons::ReadVariantTable(table_, file);
    std::vector<std::pair<std::string_view, std::string>> texts;
    for (const auto& [field, slot] : kEditorFields) {
        texts.emplace_back(field, lessons::FormatGeneral(table_.value(1, slot), 3, separator));
    }
    return texts;
}

void VariantEditor::store(const lessons::FieldTexts& texts, char separator) {
    if (variant_ < 1) {
        return; // the store button is disabled until the first load
    }
    for (const auto& [field, slot] : kEditorFields) {
        table_.setValue(variant_, slot, lessons::ParseNumber(texts(field), separator));
    }
    if (variant_ == 10) {
        writeEnabled_ = true;
        storeEnabled_ = false;
    } else {
        ++variant_;
    }
}

void VariantEditor::write(const std::filesystem::path& file) const {
    lessons::WriteVariantTable(table_, file);
}

} // namespace lesson1
