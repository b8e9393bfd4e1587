/*
 * Gives the variant commands their view of a lesson: looking it up, its correct answers, and the
 * checks on a record. CheckVariant plays the student: it takes the answers the key shows, shortens
 * them to what the answer box holds, and feeds them back to the lesson's own check. Key and check
 * both report through a callback that receives labels with roles, so each caller filters for the
 * role it needs. An AppError from the lesson becomes an empty result or a fault text and does not
 * reach the caller.
 */
#include "courseadmin/VariantLessons.h"

#include "common/core/AppError.h"
#include "lessons/engine/core/CheckedMath.h"
#include "lessons/engine/core/NumberFormat.h"
#include "lessons/engine/core/VariantFile.h"
#include "lessons/registry/LessonRegistry.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <optional>

namespace courseadmin::variants {
namespace {

// "1.5E-3" from printf's "1.5e-03": the lesson reads either, the short one fits a box.
std::string ShortExponent(std::string text) {
    const auto e = text.find('e');
    if (e == std::string::npos) {
        return text;
    }
    std::string mantissa = text.substr(0, e);
    // stoi drops the plus sign and leading zeros: "2e+05" becomes "2E5".
    const int exponent = std::stoi(text.substr(e + 1));
    return mantissa + "E" + std::to_string(exponent);
}

// The text a right student types for a shown correct answer: the shown text if the box takes it,
// else the most precise shorter form that fits; nothing when none does.
std::optional<std::string> TypedAnswer(const std::string& shown, double value, int boxLength) {
    // A box length of 0 means no limit.
    if (boxLength == 0 || static_cast<int>(shown.size()) <= boxLength) {
        return shown;
    }
    // The power of ten of the leading digit, -4 for 0.000123456. The value must not be 0, whose
    // logarithm is infinite; CheckVariant turns 0 away before it calls this.
    const int magnitude = static_cast<int>(std::floor(std::log10(std::fabs(value))));
    // Tries fewer and fewer significant digits, plain notation before exponent form. With
    // 0.000123456 and a box of 7, four digits give "0.0001235" and "1.235E-4", both too long; at
    // three digits "0.000123" has 8 characters but "1.23E-4" has 7 and is taken.
    for (int digits = 6; digits >= 1; --digits) {
        char text[64];
        std::snprintf(text, sizeof text, "%.*f", std::max(0, digits - 1 - magnitude), value);
        if (static_cast<int>(std::string(text).size()) <= boxLength) {
            return std::string(text);
        }
        std::snprintf(text, sizeof text, "%.*e", digits - 1, value);
        if (const std::string exponent = ShortExponent(text);
            static_cast<int>(exponent.size()) <= boxLength) {
            return exponent;
        }
    }
    return std::nullopt;
}

} // namespace

std::span<const VariantLesson* const> VariantLessons() {
    return lessons::Lessons();
}

const VariantLesson* FindVariantLesson(std::string_view name) {
    return lessons::FindLesson(name);
}

std::vector<std::string> CorrectAnswers(const VariantLesson& lesson, const Record& record,
                                        int problem) {
    std::vector<std::string> answers;
    try {
        lesson.key(problem, record, '.', [&](const lessons::LabelText& text) {
            if (text.role == lessons::LabelRole::CorrectAnswer) {
                answers.push_back(text.text);
            }
        });
    } catch (const common::AppError&) {
        // Answers gathered before the fault are dropped, so a caller gets the full list or none.
        return {};
    }
    return answers;
}

std::vector<ProblemFault> CheckVariant(const VariantLesson& lesson, const Record& record) {
    std::vector<ProblemFault> faults;
    for (int problem = 1; problem <= lesson.problems; ++problem) {
        std::vector<std::string> shown;
        try {
            lesson.key(problem, record, '.', [&](const lessons::LabelText& text) {
                if (text.role == lessons::LabelRole::CorrectAnswer) {
                    shown.push_back(text.text);
                }
            });
        } catch (const common::AppError& fault) {
            faults.push_back({problem, "проверка даёт сбой \"" + std::string(fault.what()) + "\""});
            // The other problems are still checked, so one call reports the faults of the whole
            // variant.
            continue;
        }
        // Places without a shown answer stay 0, which the lesson takes as not answered. The key
        // must not show more answers than answerPlaces, since the index below is unchecked.
        std::vector<double> answers(static_cast<std::size_t>(lesson.answerPlaces), 0.0);
        std::string typedTexts;
        std::optional<std::string> fault;
        for (std::size_t place = 0; place < shown.size() && !fault; ++place) {
            const double value = lessons::ParseNumber(shown[place], '.');
            // Parsed from the shown text, not from the unrounded result, so an answer displayed as
            // "0.000" counts as 0 too.
            if (value == 0.0) {
                fault = "верный ответ равен 0: занятие принимает ответ 0 за отсутствие ответа";
                break;
            }
            const std::optional<std::string> typed =
                TypedAnswer(shown[place], value, lesson.answerBoxLength);
            if (!typed) {
                fault = "верный ответ " + shown[place] + " не помещается в поле ответа (" +
                        std::to_string(lesson.answerBoxLength) + " знаков)";
                break;
            }
            // The shortened text is what gets judged. Typing "1.23E-4" for 0.000123456 is off by
            // about 0.4 %, while "1E-4" would be off by 19 %.
            answers[place] = lessons::ParseNumber(*typed, '.');
            typedTexts += (typedTexts.empty() ? "" : ", ") + *typed;
        }
        if (!fault) {
            // Starts as false, so a check that reports no verdict counts as not accepting the
            // answer.
            bool right = false;
            try {
                lesson.check(problem, record, answers, '.', [&](const lessons::LabelText& text) {
                    if (text.role == lessons::LabelRole::Verdict) {
                        right = text.text == lessons::kVerdictRight;
                    }
                });
                if (!right) {
                    fault = "верный ответ, введённый как " + typedTexts +
                            ", занятие не засчитывает (допуск 1 %)";
                }
            } catch (const common::AppError& error) {
                fault = "проверка верного ответа " + typedTexts + " даёт сбой \"" +
                        std::string(error.what()) + "\"";
            }
        }
        if (fault) {
            faults.push_back({problem, *fault});
        }
    }
    return faults;
}

std::vector<const lessons::VariantColumn*> OutOfRange(const VariantLesson& lesson,
                                                      const Record& record) {
    std::vector<const lessons::VariantColumn*> columns;
    for (const lessons::VariantColumn& column : lesson.columns) {
        if (!lessons::InPlausibleRange(column, record.at(column.slot))) {
            // The pointers lead into lesson.columns and are valid only as long as the lesson is.
            columns.push_back(&column);
        }
    }
    return columns;
}

std::string ProblemSymbols(const VariantLesson& lesson, int problem) {
    std::string symbols;
    for (const lessons::VariantColumn& column : lesson.columns) {
        if (column.problem == problem) {
            symbols += (symbols.empty() ? "" : ", ") + std::string(column.symbol);
        }
    }
    return symbols;
}

std::string MessageNumber(double value) {
    // 400 characters hold any double in fixed notation: the largest has 309 digits before the
    // point, and the smallest ones need fewer than 350 characters in all. That is why the result
    // is used without an error check.
    char text[400];
    const auto result = std::to_chars(text, text + sizeof text, value, std::chars_format::fixed);
    std::string number(text, result.ptr);
    std::replace(number.begin(), number.end(), '.', ',');
    return number;
}

std::string RangeText(const lessons::VariantColumn& column) {
    return MessageNumber(column.low) + "…" + MessageNumber(column.high);
}

} // namespace courseadmin::variants
