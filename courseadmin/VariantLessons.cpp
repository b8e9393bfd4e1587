#include "courseadmin/VariantLessons.h"

#include "common/core/AppError.h"
#include "lessons/engine/core/CheckedMath.h"
#include "lessons/engine/core/NumberFormat.h"
#include "lessons/engine/core/VariantFile.h"
#include "lessons/lesson1/core/Lesson1Check.h"
#include "lessons/lesson1/core/Lesson1Screens.h"
#include "lessons/lesson1/core/Lesson1Variants.h"
#include "lessons/lesson2/core/Lesson2Check.h"
#include "lessons/lesson2/core/Lesson2Screens.h"
#include "lessons/lesson2/core/Lesson2Variants.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <optional>

namespace courseadmin::variants {
namespace {

template <typename Table>
typename Table::Record ToRecord(const Record& record) {
    typename Table::Record fixed{};
    std::copy_n(record.begin(), std::min(record.size(), fixed.size()), fixed.begin());
    return fixed;
}

template <typename Table>
Records ReadTable(const std::filesystem::path& file) {
    Table table;
    lessons::ReadVariantTable(table, file);
    Records records;
    for (const auto& record : table.records) {
        records.emplace_back(record.begin(), record.end());
    }
    return records;
}

template <typename Table>
std::string ImageOf(const Records& records) {
    Table table;
    for (int variant = 1; variant <= lessons::kVariantCount; ++variant) {
        table.records[static_cast<std::size_t>(variant - 1)] =
            ToRecord<Table>(records.at(static_cast<std::size_t>(variant - 1)));
    }
    const auto image = lessons::detail::ToFileImage(table);
    return std::string(reinterpret_cast<const char*>(image.data()), image.size());
}

template <typename Table, auto Key>
void KeyOf(int problem, const Record& record, char separator, const lessons::LabelSink& sink) {
    Key(problem, ToRecord<Table>(record), separator, sink);
}

template <typename Table, auto Check>
bool CheckOf(int problem, const Record& record, std::span<const double> answers, char separator,
             const lessons::LabelSink& sink) {
    return Check(problem, ToRecord<Table>(record), answers, separator, sink);
}

template <typename Table, auto Fair>
bool FairOf(const Record& record) {
    return Fair(ToRecord<Table>(record));
}

CardProblem Lesson1Card(int problem, const Record& record, char separator) {
    using namespace lesson1;
    const ProblemScreen& screen = *FindProblemScreen(problem);
    const auto spoken = [&](std::string_view control) {
        for (const SpokenName& name : screen.names) {
            if (name.control == control) {
                return std::string(name.name);
            }
        }
        return std::string(control);
    };
    CardProblem card;
    card.statement = StatementLines(screen, LessonEdition::Student);
    for (const GivenText& given : FillGivens(problem, ToRecord<lesson1::VariantTable>(record),
                                             LessonEdition::Student, separator)) {
        card.givens.emplace_back(spoken(given.field), given.text);
    }
    for (const std::string_view field : screen.answerFields) {
        card.asked.push_back(spoken(field));
    }
    return card;
}

CardProblem Lesson2Card(int problem, const Record& record, char separator) {
    using namespace lesson2;
    const ProblemScreen& screen = *FindProblemScreen(problem);
    CardProblem card;
    for (const std::string_view line : screen.statement) {
        card.statement.emplace_back(line);
    }
    for (const GivenText& given :
         FillGivens(problem, ToRecord<lesson2::VariantTable>(record), separator)) {
        card.givens.emplace_back(std::string(given.name), given.text);
    }
    // The screen reader's names of problems 1 and 2 begin with "Ответ: ", which a card's "Найти:"
    // already says.
    constexpr std::string_view kAnswerPrefix = "Ответ: ";
    for (const AnswerField& answer : screen.answerFields) {
        std::string_view name = answer.name;
        if (name.starts_with(kAnswerPrefix)) {
            name.remove_prefix(kAnswerPrefix.size());
        }
        card.asked.emplace_back(name);
    }
    return card;
}

const VariantLesson kLessons[] = {
    {"lesson1", "Практическое занятие №1", lesson1::VariantTable::kBytes, lesson1::kProblemCount, 0,
     lesson1::VariantColumns(), lesson1::ProblemsWithCommonAnswer(),
     &FairOf<lesson1::VariantTable, &lesson1::IsFairVariant>,
     &KeyOf<lesson1::VariantTable, &lesson1::KeyProblem>,
     &CheckOf<lesson1::VariantTable, &lesson1::CheckProblem>, lesson1::kAnswerPlaces, &Lesson1Card,
     &ReadTable<lesson1::VariantTable>, &ImageOf<lesson1::VariantTable>},
    {"lesson2", "Практическое занятие №2", lesson2::VariantTable::kBytes, lesson2::kProblemCount,
     lesson2::kAnswerBoxLength, lesson2::VariantColumns(), lesson2::ProblemsWithCommonAnswer(),
     &FairOf<lesson2::VariantTable, &lesson2::IsFairVariant>,
     &KeyOf<lesson2::VariantTable, &lesson2::KeyProblem>,
     &CheckOf<lesson2::VariantTable, &lesson2::CheckProblem>, lesson2::kAnswerPlaces, &Lesson2Card,
     &ReadTable<lesson2::VariantTable>, &ImageOf<lesson2::VariantTable>},
};

// "1.5E-3" from printf's "1.5e-03": the lesson reads either, the short one fits a box.
std::string ShortExponent(std::string text) {
    const auto e = text.find('e');
    if (e == std::string::npos) {
        return text;
    }
    std::string mantissa = text.substr(0, e);
    const int exponent = std::stoi(text.substr(e + 1));
    return mantissa + "E" + std::to_string(exponent);
}

// The text a right student types for a shown correct answer: the shown text if the box takes it,
// else the most precise shorter form that fits; nothing when none does.
std::optional<std::string> TypedAnswer(const std::string& shown, double value, int boxLength) {
    if (boxLength == 0 || static_cast<int>(shown.size()) <= boxLength) {
        return shown;
    }
    const int magnitude = static_cast<int>(std::floor(std::log10(std::fabs(value))));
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

std::span<const VariantLesson> VariantLessons() {
    return kLessons;
}

const VariantLesson* FindVariantLesson(std::string_view name) {
    for (const VariantLesson& lesson : kLessons) {
        if (lesson.name == name) {
            return &lesson;
        }
    }
    return nullptr;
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
            continue;
        }
        std::vector<double> answers(static_cast<std::size_t>(lesson.answerPlaces), 0.0);
        std::string typedTexts;
        std::optional<std::string> fault;
        for (std::size_t place = 0; place < shown.size() && !fault; ++place) {
            const double value = lessons::ParseNumber(shown[place], '.');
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
            answers[place] = lessons::ParseNumber(*typed, '.');
            typedTexts += (typedTexts.empty() ? "" : ", ") + *typed;
        }
        if (!fault) {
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
