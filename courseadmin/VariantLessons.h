#pragma once

// courseadmin variants: each lesson's variant file as a teacher handles it. One entry per lesson
// core, built from the core's own tables (its columns with their plausible ranges, its check, its
// screens) so that every command reads, checks and shows variants exactly as the lesson does.

#include "lessons/engine/core/LabelText.h"
#include "lessons/engine/core/VariantColumns.h"

#include <cstddef>
#include <filesystem>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace courseadmin::variants {

using Record = std::vector<double>;  // one variant's slots
using Records = std::vector<Record>; // variants 1..10

// One problem as a card prints it: its statement, its givens as the lesson shows them and what
// is asked.
struct CardProblem {
    std::vector<std::string> statement;
    std::vector<std::pair<std::string, std::string>> givens; // what it is, the value's text
    std::vector<std::string> asked;
};

struct VariantLesson {
    std::string_view name;  // "lesson1", as on the command line
    std::string_view title; // the lesson window's caption
    std::size_t fileBytes;
    int problems;
    int answerBoxLength; // characters an answer box takes; 0 for no limit
    std::span<const lessons::VariantColumn> columns;
    std::span<const int> problemsWithCommonAnswer;
    bool (*isFair)(const Record& record);
    void (*key)(int problem, const Record& record, char separator, const lessons::LabelSink& sink);
    // The lesson's check of one problem against a student's answers (all answer places).
    bool (*check)(int problem, const Record& record, std::span<const double> answers,
                  char separator, const lessons::LabelSink& sink);
    int answerPlaces;
    CardProblem (*card)(int problem, const Record& record, char separator);
    Records (*read)(const std::filesystem::path& file);
    std::string (*image)(const Records& records); // the file's bytes
};

std::span<const VariantLesson> VariantLessons();
const VariantLesson* FindVariantLesson(std::string_view name);

// What is wrong with one problem of a variant, for a teacher.
struct ProblemFault {
    int problem;
    std::string reason;
};

// Every problem of the variant through the lesson's check as a right student answers it: the key
// must not fault, no correct answer may be 0, and the shown correct answer, typed into the
// lesson's answer boxes (as far as they take), must be judged right.
std::vector<ProblemFault> CheckVariant(const VariantLesson& lesson, const Record& record);

// The columns whose value lies outside the column's plausible range.
std::vector<const lessons::VariantColumn*> OutOfRange(const VariantLesson& lesson,
                                                      const Record& record);

// The correct answers of one problem as the results window shows them ('.' as separator); empty
// when the computation faults.
std::vector<std::string> CorrectAnswers(const VariantLesson& lesson, const Record& record,
                                        int problem);

// The columns of one problem, by the symbols the student sees: "Δ, Nн, Yн, Eо, Eс".
std::string ProblemSymbols(const VariantLesson& lesson, int problem);

// A number for a message: shortest exact decimal, comma as separator.
std::string MessageNumber(double value);

// "0,007…0,013"
std::string RangeText(const lessons::VariantColumn& column);

} // namespace courseadmin::variants
