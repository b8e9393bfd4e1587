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

    const CheckedReal p1CoreIndex = Named(n2 + r[p1IndexDifference]);
    out.Write(kSolution1, "Label1", LabelRole::Solution, out.G(p1CoreIndex, 3));
    const CheckedReal p1RelativeDifference =
        Named((p1CoreIndex * p1CoreIndex - n2 * n2) / (2.0L * (p1CoreIndex * p1CoreIndex)));
    out.Write(kSolution1, "Label2", LabelRole::Solution, out.G(p1RelativeDifference, 3));
    const CheckedReal p1StepBroadening =
        Named(lessons::Sqrt(length * 5.0L) * (p1RelativeDifference * p1CoreIndex) * 10.0L / 3.0L);
    out.Write(kSolution1, "Label3", LabelRole::Solution, out.G(p1StepBroadening, 3));
    const CheckedReal p1GradedBroadening = Named(p1RelativeDifference * p1RelativeDifference *
                                                 p1CoreIndex * length * 0.5L * 10000.0L / 3.0L);
    out.Write(kSolution1, "Label4", LabelRole::Solution, out.G(p1GradedBroadening, 3));
    const CheckedReal p1Ratio = Named(1000.0L * p1StepBroadening / p1GradedBroadening);
    out.Write(kSolution1, "Label5", LabelRole::Solution, out.G(p1Ratio, 3));
    out.Write(kResults, "Label9", LabelRole::CorrectAnswer, out.G(p1Ratio, 3));

    const CheckedReal answer = out.Answer(0, p1Ratio);
    out.Write(kResults, "Label17", LabelRole::GivenAnswer, out.G(answer, 3));
    out.Verdict("Label25", out.IsRight(0, p1Ratio));
}

// Problem 2: how many times the dispersion grows when the laser source is replaced by an LED.
void Problem2(const VariantRecord& r, const CheckOutput& out) {
    const CheckedReal length = r[p2Length];
    const auto microseconds = [&](const char* label, CheckedReal value, int precision) {
        out.Write(kSolution2, label, LabelRole::Solution, out.G(value, precision) + " мкс");
    };

    const CheckedReal p2Laser1 = Named((-length) * 18.0L / 1000.0L);
    microseconds("Label1", p2Laser1, 3);
    const CheckedReal p2Led1 = Named(length * 20.0L * 104.0L / 1000.0L);
    microseconds("Label2", p2Led1, 3);
    const CheckedReal p2Laser2 = Named(length * 12.0L / 1000.0L);
    microseconds("Label3", p2Laser2, 3);
    const CheckedReal p2Led2 = Named(length * 20.0L * 5.0L / 1000.0L);
    microseconds("Label4", p2Led2, 3);
    const CheckedReal p2Laser3 = Named(length * 5.5L / 1000.0L);
    microseconds("Label5", p2Laser3, 3);
    const CheckedReal p2Led3 = 0.0L;
    microseconds("Label6", p2Led3, 3);
    const CheckedReal p2LedTotal = Named(p2Led1 + p2Led2);
    microseconds("Label7", p2LedTotal, 5);
    const CheckedReal laserSum = p2Laser1 + p2Laser2 + p2Laser3;
    const CheckedReal p2LaserTotal = Named(lessons::Sqrt(laserSum * laserSum) * 1000.0L);
    out.Write(kSolution2, "Label8", LabelRole::Solution, out.G(p2LaserTotal, 5) + " нс");
    const CheckedReal p2Ratio = Named(p2LedTotal * 1000.0L / p2LaserTotal);
    out.Write(kSolution2, "Label9", LabelRole::Solution, out.G(p2Ratio, 5));
    out.Write(kResults, "Label10", LabelRole::CorrectAnswer, out.G(p2Ratio, 5));

    const CheckedReal answer = out.Answer(0, p2Ratio);
    out.Write(kResults, "Label18", LabelRole::GivenAnswer, out.G(answer, 5));
    out.Verdict("Label26", out.IsRight(0, p2Ratio));
}

// Problem 3: pulse broadening in a step-index and a graded-index multimode fibre at three line
// lengths each; a length below the coupling length grows linearly, from it on with the root.
void Problem3(const VariantRecord& r, const CheckOutput& out) {
    const CheckedReal delta = r[p3FibreDelta];
    const CheckedReal stepCoupling = r[p3StepCoupling];
    const CheckedReal gradedCoupling = r[p3GradedCoupling];

    // p3Step1..3 in places 0..2, p3Graded1..3 in places 3..5.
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

    const CheckedReal p3DeltaPower = Named(lessons::Sqrt(lessons::PowerN(r[p3FibreDelta], 3)));
    const std::size_t gradedSlots[3] = {p3GradedLength1, p3GradedLength2, p3GradedLength3};
    const char* const gradedLabels[3] = {"Label4", "Label5", "Label6"};
    for (int i = 0; i < 3; ++i) {
        const CheckedReal length = r[gradedSlots[i]];
        correct[3 + i] =
            Named(length < gradedCoupling
                      ? p3DeltaPower * length * 10000.0L / 6.0L
                      : p3DeltaPower * lessons::Sqrt(length * gradedCoupling) * 10000.0L / 6.0L);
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
        right = out.IsRight(i, correct[i]);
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
