#include "lessons/lesson2/core/Lesson2Check.h"

#include "lessons/engine/core/CheckOutput.h"
#include "lessons/engine/core/CheckedMath.h"

#include <stdexcept>
#include <string>

namespace lesson2 {
namespace {

using lessons::CheckedReal;
using lessons::CheckOutput;
using lessons::LabelRole;
using lessons::Named;

constexpr int kResults = 2;
constexpr int kSolution1 = 4;
constexpr int kSolution2 = 5;
constexpr int kSolution3 = 6;

// Problem 1: how many times the pulse broadening of a step-index cable exceeds that of a
// graded-index one.
void Problem1(const VariantRecord& r, const CheckOutput& out) {
    const CheckedReal length = r[p1Length];
    const CheckedReal n2 = r[p1CladdingIndex];
    const CheckedReal difference = r[p1IndexDifference];

    const CheckedReal n1 = Named(n2 + difference);
    out.Write(kSolution1, "Label1", LabelRole::Solution, out.G(n1, 3));
    const CheckedReal relative = Named((n1 * n1 - n2 * n2) / (2.0L * (n1 * n1)));
    out.Write(kSolution1, "Label2", LabelRole::Solution, out.G(relative, 3));
    const CheckedReal step = Named(lessons::Sqrt(length * 5.0L) * (relative * n1) * 10.0L / 3.0L);
    out.Write(kSolution1, "Label3", LabelRole::Solution, out.G(step, 3));
    const CheckedReal graded = Named(relative * relative * n1 * length * 0.5L * 10000.0L / 3.0L);
    out.Write(kSolution1, "Label4", LabelRole::Solution, out.G(graded, 3));
    const CheckedReal ratio = Named(1000.0L * step / graded);
    out.Write(kSolution1, "Label5", LabelRole::Solution, out.G(ratio, 3));
    out.Write(kResults, "Label9", LabelRole::CorrectAnswer, out.G(ratio, 3));

    const CheckedReal answer = out.Answer(0, ratio);
    out.Write(kResults, "Label17", LabelRole::GivenAnswer, out.G(answer, 3));
    out.Verdict("Label25", lessons::IsRightAnswer(answer, ratio));
}

// Problem 2: how many times the dispersion grows when the laser source is replaced by an LED.
void Problem2(const VariantRecord& r, const CheckOutput& out) {
    const CheckedReal length = r[p2Length];
    const auto microseconds = [&](const char* label, CheckedReal value, int precision) {
        out.Write(kSolution2, label, LabelRole::Solution, out.G(value, precision) + " мкс");
    };

    const CheckedReal laser1 = Named((-length) * 18.0L / 1000.0L);
    microseconds("Label1", laser1, 3);
    const CheckedReal led1 = Named(length * 20.0L * 104.0L / 1000.0L);
    microseconds("Label2", led1, 3);
    const CheckedReal laser2 = Named(length * 12.0L / 1000.0L);
    microseconds("Label3", laser2, 3);
    const CheckedReal led2 = Named(length * 20.0L * 5.0L / 1000.0L);
    microseconds("Label4", led2, 3);
    const CheckedReal laser3 = Named(length * 5.5L / 1000.0L);
    microseconds("Label5", laser3, 3);
    const CheckedReal led3 = 0.0L;
    microseconds("Label6", led3, 3);
    const CheckedReal ledTotal = Named(led1 + led2);
    microseconds("Label7", ledTotal, 5);
    const CheckedReal laserSum = laser1 + laser2 + laser3;
    const CheckedReal laserTotal = Named(lessons::Sqrt(laserSum * laserSum) * 1000.0L);
    out.Write(kSolution2, "Label8", LabelRole::Solution, out.G(laserTotal, 5) + " нс");
    const CheckedReal ratio = Named(ledTotal * 1000.0L / laserTotal);
    out.Write(kSolution2, "Label9", LabelRole::Solution, out.G(ratio, 5));
    out.Write(kResults, "Label10", LabelRole::CorrectAnswer, out.G(ratio, 5));

    const CheckedReal answer = out.Answer(0, ratio);
    out.Write(kResults, "Label18", LabelRole::GivenAnswer, out.G(answer, 5));
    out.Verdict("Label26", lessons::IsRightAnswer(answer, ratio));
}

// Problem 3: pulse broadening in a step-index and a graded-index multimode fibre at three line
// lengths each; a length below the coupling length grows linearly, from it on with the root.
void Problem3(const VariantRecord& r, const CheckOutput& out) {
    const CheckedReal delta = r[p3FibreDelta];
    const CheckedReal stepCoupling = r[p3StepCoupling];
    const CheckedReal gradedCoupling = r[p3GradedCoupling];

    CheckedReal correct[6];
    const std::size_t stepSlots[3] = {p3StepLength1, p3StepLength2, p3StepLength3};
    const char* const stepLabels[3] = {"Label1", "Label2", "Label3"};
    for (int i = 0; i < 3; ++i) {
        const CheckedReal length = r[stepSlots[i]];
        correct[i] = Named(length < stepCoupling
                               ? delta * length * 10000.0L / 3.0L
                               : lessons::Sqrt(length * stepCoupling) * delta * 10000.0L / 3.0L);
        out.Write(kSolution3, stepLabels[i], LabelRole::Solution, out.G(correct[i], 3));
    }

    const CheckedReal deltaPower = Named(lessons::Sqrt(lessons::PowerN(r[p3FibreDelta], 3)));
    const std::size_t gradedSlots[3] = {p3GradedLength1, p3GradedLength2, p3GradedLength3};
    const char* const gradedLabels[3] = {"Label4", "Label5", "Label6"};
    for (int i = 0; i < 3; ++i) {
        const CheckedReal length = r[gradedSlots[i]];
        correct[3 + i] =
            Named(length < gradedCoupling
                      ? deltaPower * length * 10000.0L / 6.0L
                      : deltaPower * lessons::Sqrt(length * gradedCoupling) * 10000.0L / 6.0L);
        out.Write(kSolution3, gradedLabels[i], LabelRole::Solution, out.G(correct[3 + i], 3));
    }

    // Step-index answers over graded-index ones, each correct value beside the answer given.
    const char* const correctLabels[6] = {"Label11", "Label12", "Label13",
                                          "Label14", "Label15", "Label16"};
    const char* const givenLabels[6] = {"Label19", "Label20", "Label21",
                                        "Label22", "Label23", "Label24"};
    for (std::size_t i = 0; i < 6; ++i) {
        out.Write(kResults, correctLabels[i], LabelRole::CorrectAnswer, out.G(correct[i], 3));
        out.Write(kResults, givenLabels[i], LabelRole::GivenAnswer,
                  out.G(out.Answer(i, correct[i]), 3));
    }
    bool right = true;
    for (std::size_t i = 0; i < 6 && right; ++i) {
        right = lessons::IsRightAnswer(out.Answer(i, correct[i]), correct[i]);
    }
    out.Verdict("Label27", right);
}

void Run(int problem, const VariantRecord& record, std::span<const double> answers, char separator,
         const lessons::LabelSink& sink) {
    const CheckOutput out(answers, separator, sink);
    switch (problem) {
    case 1:
        return Problem1(record, out);
    case 2:
        return Problem2(record, out);
    case 3:
        return Problem3(record, out);
    default:
        throw std::out_of_range("lesson 2 has no problem " + std::to_string(problem));
    }
}

} // namespace

bool CheckProblem(int problem, const VariantRecord& record, std::span<const double> answers,
                  char separator, const lessons::LabelSink& sink) {
    if (answers.size() < static_cast<std::size_t>(kAnswerPlaces)) {
        throw std::invalid_argument("lesson 2 needs six answer places per problem");
    }
    // Skip rule: place 1 of 0.0 means not answered, for every problem.
    if (answers[0] == 0.0) {
        return false;
    }
    Run(problem, record, answers.first(kAnswerPlaces), separator, sink);
    return true;
}

void KeyProblem(int problem, const VariantRecord& record, char separator,
                const lessons::LabelSink& sink) {
    Run(problem, record, {}, separator, sink);
}

} // namespace lesson2
