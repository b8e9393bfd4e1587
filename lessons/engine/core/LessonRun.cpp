#include "lessons/engine/core/LessonRun.h"

#include "lessons/engine/core/NumberFormat.h"

#include <algorithm>
#include <numeric>
#include <stdexcept>
#include <utility>

namespace lessons {

std::string ResultsHeading(std::string_view studentName) {
    return std::string(kResultsHeading) + ", " + std::string(studentName);
}

LessonRun::LessonRun(LessonParameters parameters) : parameters_(std::move(parameters)) {
    if (parameters_.problemCount < 1 || parameters_.answerPlaces < 1 ||
        static_cast<int>(parameters_.answerFields.size()) != parameters_.problemCount) {
        throw std::invalid_argument("LessonRun: inconsistent lesson parameters");
    }
    for (const auto& fields : parameters_.answerFields) {
        if (fields.empty() || static_cast<int>(fields.size()) > parameters_.answerPlaces) {
            throw std::invalid_argument("LessonRun: a problem needs 1..answerPlaces answer fields");
        }
    }
    answers_.assign(static_cast<std::size_t>(parameters_.problemCount * parameters_.answerPlaces),
                    0.0);
    answerTexts_.assign(answers_.size(), std::string());
    answeredMarks_.assign(static_cast<std::size_t>(parameters_.problemCount), 0);
}

std::size_t LessonRun::index(int problem, int place) const {
    if (problem < 1 || problem > parameters_.problemCount || place < 1 ||
        place > parameters_.answerPlaces) {
        throw std::out_of_range("LessonRun: no such answer place");
    }
    return static_cast<std::size_t>((problem - 1) * parameters_.answerPlaces + place - 1);
}

double& LessonRun::slot(int problem, int place) {
    return answers_[index(problem, place)];
}

double LessonRun::answer(int problem, int place) const {
    return answers_[index(problem, place)];
}

std::vector<std::string> LessonRun::answerTexts(int problem) const {
    std::vector<std::string> texts;
    for (int place = 1; place <= parameters_.answerPlaces; ++place) {
        texts.push_back(answerTexts_[index(problem, place)]);
    }
    return texts;
}

std::vector<double> LessonRun::answers(int problem) const {
    std::vector<double> values;
    for (int place = 1; place <= parameters_.answerPlaces; ++place) {
        values.push_back(answer(problem, place));
    }
    return values;
}

bool LessonRun::answered(int problem) const {
    return answeredMarks_.at(static_cast<std::size_t>(problem - 1)) != 0;
}

int LessonRun::answeredCount() const {
    return std::accumulate(answeredMarks_.begin(), answeredMarks_.end(), 0);
}

ButtonStates LessonRun::buttons() const {
    ButtonStates states;
    states.start = !started_;
    states.previous = started_ && currentProblem_ > 1;
    states.next = started_ && currentProblem_ < parameters_.problemCount;
    states.answer = true;
    states.check = checkEnabled_;
    return states;
}

void LessonRun::begin(int selectorIndex) {
    if (selectorIndex < 0 || selectorIndex > 9) {
        throw std::out_of_range("LessonRun: the variant selector has ten items");
    }
    for (const auto& cleared : parameters_.clearedAnswers) {
        slot(cleared.problem, cleared.place) = 0.0;
        answerTexts_[index(cleared.problem, cleared.place)].clear();
    }
    variantNumber_ = selectorIndex + 1;
    currentProblem_ = 1;
}

void LessonRun::markStarted() {
    started_ = true;
}

void LessonRun::move(int step) {
    const int target = currentProblem_ + step;
    if (!started_ || target < 1 || target > parameters_.problemCount) {
        return; // the buttons are disabled at the ends
    }
    currentProblem_ = target;
}

const std::string& LessonRun::next() {
    move(+1);
    return parameters_.clearedField;
}

const std::string& LessonRun::previous() {
    move(-1);
    return parameters_.clearedField;
}

AnswerOutcome LessonRun::storeAnswer(const FieldTexts& texts, char separator) {
    const bool allEmpty =
        std::all_of(parameters_.testedFields.begin(), parameters_.testedFields.end(),
                    [&](const std::string& field) { return texts(field).empty(); });
    if (allEmpty) {
        return AnswerOutcome::Empty;
    }
    if (currentProblem_ < 1) {
        // Before the start the answer fields cannot be typed into; there is no problem to store.
        return AnswerOutcome::Empty;
    }
    const auto& fields = parameters_.answerFields[static_cast<std::size_t>(currentProblem_ - 1)];
    int place = 1;
    for (const auto& field : fields) {
        const std::string text = texts(field);
        slot(currentProblem_, place) = ParseNumber(text, separator);
        answerTexts_[index(currentProblem_, place)] = text;
        ++place;
    }
    answeredMarks_[static_cast<std::size_t>(currentProblem_ - 1)] = 1;
    if (answeredCount() > parameters_.problemCount - 1) {
        checkEnabled_ = true;
    }
    return AnswerOutcome::Stored;
}

void LessonRun::finishCheck() {
    checkEnabled_ = false;
    checked_ = true;
}

} // namespace lessons
