#pragma once

// The run of a practical lesson: variant, problem on screen, stored answers and answered marks,
// and which of the main window's buttons are enabled in each state.
//
// How a lesson plugs in: it describes itself by a LessonParameters value (number of problems,
// answer places, which fields hold each problem's answers, which are tested for emptiness, which
// is cleared on a move, which answers the start clears, which fields the check disables and the
// results window's heading label). The window layer (lessons/engine/windows/LessonMainWindow.h)
// turns clicks into the calls below and reads the button states back; the lesson itself adds only
// its screens (showitems, showdata) and its check. Field names are the controls' object names.
//
//   not started --begin+markStarted--> running (problem 1..N) --finishCheck--> checked
//   "Ответить" that stores an answer in the checked state enables "Проверка" again.

#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace lessons {

struct AnswerPlace {
    int problem; // 1..N
    int place;   // 1..answerPlaces
};

struct LessonParameters {
    int problemCount = 0;
    int answerPlaces = 0;
    // Per problem 1..N (index problem - 1): the fields whose texts become answers 1, 2, ...
    std::vector<std::vector<std::string>> answerFields;
    // "Ответить" stores nothing and asks for an answer when all of these are empty.
    std::vector<std::string> testedFields;
    // Cleared on every move to another problem.
    std::string clearedField;
    // Set to 0.0 by the start.
    std::vector<AnswerPlace> clearedAnswers;
    // Disabled once a check has completed.
    std::vector<std::string> disabledAfterCheck;
    // The results window's heading label (on form 2).
    std::string headingLabel;
};

struct ButtonStates {
    bool start = true;     // "Начать"
    bool previous = false; // "Предыдущая задача"
    bool next = false;     // "Следующая задача"
    bool answer = true;    // "Ответить"
    bool check = false;    // "Проверка"
    bool operator==(const ButtonStates&) const = default;
};

// The text of a field by its object name.
using FieldTexts = std::function<std::string(std::string_view field)>;

// The results window's heading as it stands before the first check.
inline constexpr const char* kResultsHeading = "Вот Ваш результат";

// The heading a check sets: the design caption, ", " and the student's name as typed (an empty
// name leaves the caption followed by ", ").
std::string ResultsHeading(std::string_view studentName);

enum class AnswerOutcome {
    Empty, // every tested field empty: nothing stored, the lesson asks for an answer
    Stored
};

class LessonRun {
public:
    explicit LessonRun(LessonParameters parameters);

    const LessonParameters& parameters() const { return parameters_; }
    int problemCount() const { return parameters_.problemCount; }

    int variantNumber() const { return variantNumber_; }   // 0 before the start, then 1..10
    int currentProblem() const { return currentProblem_; } // 0 before the start, then 1..N
    bool started() const { return started_; }
    bool checked() const { return checked_; }
    double answer(int problem, int place) const;
    std::vector<double> answers(int problem) const; // places 1..answerPlaces
    // The texts the stored answers were read from, places 1..answerPlaces; empty where no answer
    // was stored (the value is then 0) or the start cleared it.
    std::vector<std::string> answerTexts(int problem) const;
    bool answered(int problem) const;
    int answeredCount() const;

    ButtonStates buttons() const;

    // Start, first half: clears the start's answers, takes the variant from the selector's
    // position (0..9, "0" being the tenth item) and goes to problem 1. The window then shows
    // problem 1 and calls markStarted(); a display that fails in between leaves "Начать" enabled.
    void begin(int selectorIndex);
    void markStarted();

    // To the next or previous problem; returns the field to clear.
    const std::string& next();
    const std::string& previous();

    // "Ответить": stores the answers of the problem on screen, converting each field with
    // ParseNumber and storing it at once. A field that does not parse throws common::AppError:
    // the answers converted before it stay stored and the problem is not marked answered.
    AnswerOutcome storeAnswer(const FieldTexts& texts, char separator);

    // The check completed: "Проверка" is disabled until the next stored answer.
    void finishCheck();

private:
    void move(int step);
    std::size_t index(int problem, int place) const;
    double& slot(int problem, int place);

    LessonParameters parameters_;
    int variantNumber_ = 0;
    int currentProblem_ = 0;
    bool started_ = false;
    bool checked_ = false;
    bool checkEnabled_ = false;
    std::vector<double> answers_;          // problemCount x answerPlaces
    std::vector<std::string> answerTexts_; // the same places: the texts they were read from
    std::vector<int> answeredMarks_;       // per problem, 0 or 1
};

} // namespace lessons
