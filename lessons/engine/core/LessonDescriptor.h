#pragma once

// One lesson as the tools see it: its name, its variant file (size, slots, reader and writer),
// its problems with their key and check, its screens as a card prints them, its pictures, its
// programs and its plausible-range table. Every lesson core defines one (LessonNDescriptor.h);
// lessons/registry lists them, and courseadmin, the fuzzers and the tests iterate that list, so
// that nothing outside the lesson's own folder repeats what the lesson already says.
//
// Variant records are handed over as plain vectors of slots so that one table of descriptors
// holds lessons of different record sizes; the adapters below turn a lesson's typed functions
// into that form.

#include "lessons/engine/core/LabelText.h"
#include "lessons/engine/core/LessonRun.h"
#include "lessons/engine/core/PictureTable.h"
#include "lessons/engine/core/VariantColumns.h"
#include "lessons/engine/core/VariantFile.h"

#include <algorithm>
#include <cstddef>
#include <filesystem>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace lessons {

using SlotRecord = std::vector<double>;      // one variant's slots
using SlotRecords = std::vector<SlotRecord>; // variants 1..kVariantCount

// One problem as a card prints it: its statement, its givens as the lesson shows them and what
// is asked.
struct CardProblem {
    std::vector<std::string> statement;
    std::vector<std::pair<std::string, std::string>> givens; // what it is, the value's text
    std::vector<std::string> asked;
};

struct LessonDescriptor {
    std::string_view name;       // "lesson1": the folder, the program, courseadmin's argument
    int number;                  // 1 for "lesson1": how the lessons' journal names the lesson
    std::string_view title;      // the lesson window's caption
    std::string_view spokenName; // "занятие 1", as courseadmin's messages name it
    std::size_t fileBytes;       // dano.dat's size
    std::size_t slotCount;       // slots of one variant record
    int problems;
    int answerPlaces;                           // answer values stored per problem
    int answerBoxLength;                        // characters an answer box takes; 0 for no limit
    std::span<const std::string_view> programs; // program files that mark a folder as the lesson's
    std::span<const VariantColumn> columns;     // every slot with its plausible range
    std::span<const int> problemsWithCommonAnswer;
    bool (*isFair)(const SlotRecord& record);
    void (*key)(int problem, const SlotRecord& record, char separator, const LabelSink& sink);
    // The lesson's check of one problem against a student's answers (all answer places).
    bool (*check)(int problem, const SlotRecord& record, std::span<const double> answers,
                  char separator, const LabelSink& sink);
    CardProblem (*card)(int problem, const SlotRecord& record, char separator);
    SlotRecords (*read)(const std::filesystem::path& file);
    std::string (*image)(const SlotRecords& records); // the file's bytes
    // The files the lesson loads, relative to its folder: its screens' pictures, then those of
    // its picture table under images/, each once.
    std::vector<std::string> (*pictures)();
    // The picture table the demo course draws the lesson's images/ from (PictureTable.h).
    std::span<const pictures::Picture> pictureTable;
    // How the lesson's window runs (LessonRun): its answer fields per problem among them.
    LessonParameters (*parameters)();
    // The fields that show a problem's givens, in the order of its screen.
    std::vector<std::string> (*givenFields)(int problem);
};

// Turns a lesson's typed functions into a descriptor's. Table is the lesson's VariantTable<N>.
namespace describe {

template <typename Table>
typename Table::Record ToRecord(const SlotRecord& record) {
    typename Table::Record fixed{};
    std::copy_n(record.begin(), std::min(record.size(), fixed.size()), fixed.begin());
    return fixed;
}

template <typename Table>
SlotRecords Read(const std::filesystem::path& file) {
    Table table;
    ReadVariantTable(table, file);
    SlotRecords records;
    for (const auto& record : table.records) {
        records.emplace_back(record.begin(), record.end());
    }
    return records;
}

template <typename Table>
std::string Image(const SlotRecords& records) {
    Table table;
    for (std::size_t variant = 0; variant < table.records.size(); ++variant) {
        table.records[variant] = ToRecord<Table>(records.at(variant));
    }
    const auto image = detail::ToFileImage(table);
    return std::string(reinterpret_cast<const char*>(image.data()), image.size());
}

template <typename Table, auto Key>
void KeyOf(int problem, const SlotRecord& record, char separator, const LabelSink& sink) {
    Key(problem, ToRecord<Table>(record), separator, sink);
}

template <typename Table, auto Check>
bool CheckOf(int problem, const SlotRecord& record, std::span<const double> answers, char separator,
             const LabelSink& sink) {
    return Check(problem, ToRecord<Table>(record), answers, separator, sink);
}

template <typename Table, auto Fair>
bool FairOf(const SlotRecord& record) {
    return Fair(ToRecord<Table>(record));
}

// The pictures of every problem screen (FindScreen(problem)->pictures, each with a .file), then
// those of the picture table under images/.
template <auto FindScreen, int ProblemCount, auto& PictureTable>
std::vector<std::string> Pictures() {
    std::vector<std::string> files;
    const auto add = [&](std::string file) {
        if (std::find(files.begin(), files.end(), file) == files.end()) {
            files.push_back(std::move(file));
        }
    };
    for (int problem = 1; problem <= ProblemCount; ++problem) {
        for (const auto& load : FindScreen(problem)->pictures) {
            add(std::string(load.file));
        }
    }
    for (const pictures::Picture& picture : PictureTable) {
        add("images/" + std::string(picture.file));
    }
    return files;
}

// The given fields of FindScreen(problem)->givens (each with a .field); none for another number.
template <auto FindScreen>
std::vector<std::string> GivenFields(int problem) {
    std::vector<std::string> fields;
    if (const auto* screen = FindScreen(problem)) {
        for (const auto& given : screen->givens) {
            fields.emplace_back(given.field);
        }
    }
    return fields;
}

} // namespace describe
} // namespace lessons
