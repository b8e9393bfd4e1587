// Lesson 1's check on an arbitrary variant record and arbitrary finite answers: every outcome is either
// texts without "NAN" or "INF" in them or one of the three floating-point fault texts.

#include "common/core/AppError.h"
#include "lessons/lesson1/core/Lesson1Check.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

bool IsFaultText(const std::string& text) {
    return text == "Floating point division by zero" || text == "Invalid floating point operation" ||
           text == "Floating point overflow";
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    lesson1::VariantRecord record{};
    std::array<double, lesson1::kAnswerPlaces> answers{};
    const size_t recordBytes = std::min(size, sizeof record);
    std::memcpy(record.data(), data, recordBytes);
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
    const auto sink = [](const lessons::LabelText& label) {
        if (label.text.find("NAN") != std::string::npos ||
            label.text.find("INF") != std::string::npos) {
            std::abort();
        }
    };
    for (int problem = 1; problem <= lesson1::kProblemCount; ++problem) {
        try {
            lesson1::CheckProblem(problem, record, answers, separator, sink);
        } catch (const common::AppError& error) {
            if (!IsFaultText(error.what())) {
                std::abort();
            }
        }
    }
    return 0;
}
