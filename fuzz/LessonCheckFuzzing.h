#pragma once

// A lesson's check on an arbitrary variant record and arbitrary finite answers: every outcome is
// either texts without "NAN" or "INF" in them or one of the three floating-point fault texts.

#include "common/core/AppError.h"
#include "lessons/engine/core/LabelText.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <span>
#include <string>

namespace fuzzing {

inline bool IsFaultText(const std::string& text) {
    return text == "Floating point division by zero" ||
           text == "Invalid floating point operation" || text == "Floating point overflow";
}

template <class Record, std::size_t AnswerPlaces, class CheckProblem>
int FuzzLessonCheck(const uint8_t* data, size_t size, int problemCount, CheckProblem check) {
    Record record{};
    std::array<double, AnswerPlaces> answers{};
    std::memcpy(record.data(), data, std::min(size, sizeof record));
    if (size > sizeof record) {
        std::memcpy(answers.data(), data + sizeof record,
                    std::min(size - sizeof record, sizeof answers));
    }
    // Answers come from ParseNumber, which never yields a value that is not finite.
    for (double& answer : answers) {
        if (!std::isfinite(answer)) {
            answer = 1.0;
        }
    }
    const char separator = (size % 2) ? ',' : '.';
    const lessons::LabelSink sink = [](const lessons::LabelText& label) {
        if (label.text.find("NAN") != std::string::npos ||
            label.text.find("INF") != std::string::npos) {
            std::abort();
        }
    };
    for (int problem = 1; problem <= problemCount; ++problem) {
        try {
            check(problem, record, std::span<const double>(answers), separator, sink);
        } catch (const common::AppError& error) {
            if (!IsFaultText(error.what())) {
                std::abort();
            }
        }
    }
    return 0;
}

} // namespace fuzzing
