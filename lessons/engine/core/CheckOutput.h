#pragma once

// What a lesson's check of one problem writes to: the label sink, the number format of the
// lesson's screens, and the answers being judged. In key mode (no answers) every answer place
// stands for its own correct value, so the key shows what a fully right student would see.

#include "lessons/engine/core/CheckedMath.h"
#include "lessons/engine/core/LabelText.h"
#include "lessons/engine/core/NumberFormat.h"

#include <cstddef>
#include <span>
#include <string>

namespace lessons {

class CheckOutput {
public:
    // answers: the problem's stored answer places; empty for key mode.
    CheckOutput(std::span<const double> answers, char separator, const LabelSink& sink)
        : answers_(answers), separator_(separator), sink_(sink) {}

    // FormatGeneral with the screens' separator.
    std::string G(CheckedReal x, int precision) const {
        return FormatGeneral(x.value(), precision, separator_);
    }

    CheckedReal Answer(std::size_t place, CheckedReal correct) const {
        return answers_.empty() ? correct : CheckedReal(answers_[place]);
    }

    // The judging of one answer place against its correct value. In key mode the answer is the
    // correct value itself and is right without a division, so a correct value of 0 still shows
    // its answers and labels as computed.
    bool IsRight(std::size_t place, CheckedReal correct) const {
        return answers_.empty() || IsRightAnswer(CheckedReal(answers_[place]), correct);
    }

    void Write(int form, const char* label, LabelRole role, std::string text) const {
        sink_(LabelText{form, label, role, std::move(text)});
    }

    void Verdict(const char* label, bool right) const {
        Write(2, label, LabelRole::Verdict, right ? kVerdictRight : kVerdictWrong);
    }

private:
    std::span<const double> answers_;
    char separator_;
    const LabelSink& sink_;
};

} // namespace lessons
