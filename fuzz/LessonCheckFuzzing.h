#pragma once

// A lesson's check on an arbitrary variant record and arbitrary finite answers: every outcome is
// either texts without "NAN" or "INF" in them or one of the three floating-point fault texts.

#include "common/core/AppError.h"
#include "lessons/engine/core/LabelText.h"
#include "lessons/engine/core/LessonDescriptor.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <span>
#include <string>
#include <vector>

namespace fuzzing {

inline bool IsFaultText(const std::string& text) {
    return text == "Floating point division by zero" ||
           text == "Invalid floating point operation" || text == "Floating point overflow";
}

// The input is a variant record's bytes followed by the answers' bytes, both zero-filled when
// short.
inline int FuzzLessonCheck(const lessons::LessonDescriptor& lesson, const uint8_t* data,
                           size_t size) {
    lessons::SlotRecord record(lesson.slotCount, 0.0);
    std::vector<double> answers(static_cast<std::size_t>(lesson.answerPlaces), 0.0);
    const std::size_t recordBytes = record.size() * sizeof(double);
    std::memcpy(record.data(), data, std::min(size, recordBytes));
    if (size > recordBytes) {
        std::memcpy(answers.data(), data + recordBytes,
                    std::min(size - recordBytes, answers.size() * sizeof(double)));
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
    for (int problem = 1; problem <= lesson.problems; ++problem) {
        try {
            lesson.check(problem, record, std::span<const double>(answers), separator, sink);
        } catch (const common::AppError& error) {
            if (!IsFaultText(error.what())) {
                std::abort();
            }
        }
    }
    return 0;
}

} // namespace fuzzing
