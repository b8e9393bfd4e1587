#pragma once

// courseadmin variants: each lesson's variant file as a teacher handles it, through the lesson's
// descriptor (its columns with their plausible ranges, its check, its screens), so that every
// command reads, checks and shows variants exactly as the lesson does.

#include "lessons/engine/core/LessonDescriptor.h"

#include <cstddef>
#include <filesystem>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace courseadmin::variants {

// Each lesson's variant file through its descriptor (lessons/registry).
using VariantLesson = lessons::LessonDescriptor;
using Record = lessons::SlotRecord;   // one variant's slots
using Records = lessons::SlotRecords; // variants 1..10
using CardProblem = lessons::CardProblem;

std::span<const VariantLesson* const> VariantLessons();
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
