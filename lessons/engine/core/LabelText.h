#pragma once

// What a lesson's check produces: texts for the labels of the results window (form 2) and of the
// solution windows (forms 4..9), in the order the check writes them. The windows put each text
// into the label of that form with that object name as soon as it arrives, so a fault in the
// middle of a check leaves exactly the texts written before it.

#include <functional>
#include <string>

namespace lessons {

enum class LabelRole {
    CorrectAnswer, // results window, "Правильный ответ"
    GivenAnswer,   // results window, "Ваш ответ"
    Verdict,       // results window, "Вывод"
    Solution       // a solution window's label over its picture
};

struct LabelText {
    int form;          // 2 = results window TForm2, 4..9 = solution windows TForm4..TForm9
    std::string label; // object name of the label, e.g. "Label11"
    LabelRole role;
    std::string text; // UTF-8
};

using LabelSink = std::function<void(const LabelText&)>;

inline constexpr const char* kVerdictRight = "Правильно!";
inline constexpr const char* kVerdictWrong = "Неправильно!";

} // namespace lessons
