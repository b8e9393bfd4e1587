#pragma once

// Rules about a question's options that the check and the item-analysis report share.

#include "knowledgetest/core/QuestionBank.h"

namespace courseadmin {

// The right option is longer, in characters, than each of the four others: a
// student who always picks the longest option gets it right without knowing the answer.
inline bool RightIsUniqueLongest(const knowledgetest::Question& question) {
    const knowledgetest::QuestionItem& item = question.item;
    const int right = question.rightOption;
    if (right < 1 || right > 5) {
        return false;
    }
    const qsizetype length = item.options[right - 1].size();
    for (int i = 0; i < 5; ++i) {
        if (i != right - 1 && item.options[i].size() >= length) {
            return false;
        }
    }
    return true;
}

} // namespace courseadmin
