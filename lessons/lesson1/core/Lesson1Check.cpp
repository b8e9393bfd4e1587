#include "lessons/lesson1/core/Lesson1Check.h"

#include "lessons/engine/core/CheckOutput.h"
#include "lessons/engine/core/CheckedMath.h"
#include "lessons/engine/core/NumberFormat.h"

#include <array>
#include <stdexcept>
#include <string>

namespace lesson1 {
namespace {

using lessons::CheckedReal;
using lessons::LabelRole;
using lessons::Named;

// 8.69 * pi as one constant, in extended precision.
constexpr CheckedReal kDielectricFactor = 8.69L * 3.141592653589793238462643383279502884L;
// The ratio of the two wavelengths' dielectric losses, exactly this decimal.
constexpr CheckedReal kDielectricRatio = 1.823529412L;

// The results window's labels of each row: correct answer(s), given answer(s), verdict.
struct ResultRow {
    std::array<const char*, 3> correct;
    std::array<const char*, 3> given;
    const char* verdict;
};

constexpr std::array<ResultRow, kProblemCount> kRows{{
    {{"Label11"}, {"Label17"}, "Label23"},
    {{"Label12", "Label29", "Label30"}, {"Label18", "Label31", "Label32"}, "Label24"},
    {{"Label13"}, {"Label19"}, "Label25"},
    {{"Label14"}, {"Label20"}, "Label26"},
    {{"Label15"}, {"Label21"}, "Label27"},
    {{"Label16"}, {"Label22"}, "Label28"},
}};

// One problem's texts: its results row and its solution window (form 3 + problem).
class ProblemOutput {
public:
    ProblemOutput(int problem, const lessons::CheckOutput& out) : problem_(problem), out_(out) {}

    std::string G3(CheckedReal x) const { return out_.G(x, 3); }

    // The results row: correct values, the answers given, and one verdict that is right only if
    // every answer is right, tested in order (the first wrong one decides).
    void Row(std::span<const CheckedReal> correct) const {
        const ResultRow& row = kRows[static_cast<std::size_t>(problem_ - 1)];
        for (std::size_t i = 0; i < correct.size(); ++i) {
            out_.Write(2, row.correct[i], LabelRole::CorrectAnswer, G3(correct[i]));
        }
        for (std::size_t i = 0; i < correct.size(); ++i) {
            out_.Write(2, row.given[i], LabelRole::GivenAnswer, G3(out_.Answer(i, correct[i])));
        }
        bool right = true;
        for (std::size_t i = 0; i < correct.size() && right; ++i) {
            right = out_.IsRight(i, correct[i]);
        }
        out_.Verdict(row.verdict, right);
    }

    void Solution(const char* label, std::string text) const {
        out_.Write(problem_ + 3, label, LabelRole::Solution, std::move(text));
    }

private:
    int problem_;
    const lessons::CheckOutput& out_;
};

// Problem 1: change of the intrinsic losses from the third to the first transparency window.
void Problem1(const VariantRecord& r, const ProblemOutput& out) {
    const CheckedReal n2 = r[P1_N2];
    const CheckedReal delta = r[P1_Delta];
    const CheckedReal tgDelta = r[P1_TgDelta];

    const CheckedReal n1 = Named(n2 / lessons::Sqrt(1.0L - 2.0L * delta));
    const CheckedReal dielectric3 = Named(kDielectricFactor * n1 * tgDelta * 1e-11L / 1.55e-9L);
    const CheckedReal dielectric1 = Named(kDielectricRatio * dielectric3);
    const CheckedReal scattering3 = Named(CheckedReal(0.8L) / lessons::PowerN(1.55, 4));
    const CheckedReal scattering1 = Named(CheckedReal(0.8L) / lessons::PowerN(0.85, 4));
    const CheckedReal result = Named((dielectric1 + scattering1) - dielectric3 - scattering3);

    const CheckedReal correct[] = {result};
    out.Row(correct);
    out.Solution("Label1", out.G3(n1));
    out.Solution("Label2", out.G3(dielectric3));
    out.Solution("Label3", out.G3(dielectric1));
    out.Solution("Label4", out.G3(dielectric3) + "=" + out.G3(dielectric3 + scattering3) + "дБ/км");
    out.Solution("Label5", out.G3(dielectric1) + "=" + out.G3(dielectric1 + scattering1) + "дБ/км");
    out.Solution("Label6", out.G3(result));
}

// Problem 2: additional loss at three wavelengths.
void Problem2(const VariantRecord& r, const ProblemOutput& out) {
    CheckedReal losses[3];
    const std::size_t slots[3] = {P2_Lambda1, P2_Lambda2, P2_Lambda3};
    for (int i = 0; i < 3; ++i) {
        const CheckedReal lambda = r[slots[i]];
        losses[i] = Named(0.9L * lessons::Exp(-0.8L / lambda));
    }
    out.Row(losses);
    out.Solution("Label1", out.G3(losses[0]) + " дБ/км");
    out.Solution("Label2", out.G3(losses[1]) + " дБ/км");
    out.Solution("Label3", out.G3(losses[2]) + " дБ/км");
}

// Problem 3: additional loss from microbends.
void Problem3(const VariantRecord& r, const ProblemOutput& out) {
    const CheckedReal nn = r[P3_Nn];
    const CheckedReal yn = r[P3_Yn];
    const CheckedReal e0 = r[P3_E0];
    const CheckedReal ec = r[P3_Ec];

    const CheckedReal a =
        Named(CheckedReal(lessons::PowerN(r[P3_Delta], 3)) * lessons::PowerN(5.0, 10));
    const CheckedReal scaledYn = 1000.0L * yn;
    const CheckedReal b = Named(scaledYn * scaledYn * (0.9L * nn) / a);
    const CheckedReal root = Named(lessons::Sqrt(e0 / ec / 100.0L));
    const CheckedReal c = lessons::PowerN(static_cast<double>(root.value()), 3);
    const CheckedReal result = Named(b * c);

    const CheckedReal correct[] = {result};
    out.Row(correct);
    out.Solution("Label1", out.G3(result) + " дБ/км");
}

// Problem 4: radial offset in a splice.
void Problem4(const VariantRecord& r, const ProblemOutput& out) {
    const CheckedReal offset = r[P4_Offset];
    const CheckedReal quotient = Named(10.0L / (10.0L - offset));
    const CheckedReal result =
        Named(CheckedReal(10.0L) * lessons::Lg(static_cast<double>(quotient.value())));

    const CheckedReal correct[] = {result};
    out.Row(correct);
    out.Solution("Label1", out.G3(result) + " дБ");
}

// Problem 5: angular offset in a connection.
void Problem5(const VariantRecord& r, const ProblemOutput& out) {
    const CheckedReal delta = r[P5_Delta];
    const CheckedReal n1 = r[P5_N1];
    const CheckedReal angle = r[P5_Angle];

    const CheckedReal n2 = Named(n1 * lessons::Sqrt(1.0L - 2.0L * delta));
    const CheckedReal aperture = Named(lessons::Sqrt(n1 * n1 - n2 * n2));
    const CheckedReal apertureAngle = Named(lessons::ArcSin(aperture) * 180.0L / 3.14L);
    const CheckedReal quotient = Named(apertureAngle / (apertureAngle - angle));
    const CheckedReal result =
        Named(CheckedReal(10.0L) * lessons::Lg(static_cast<double>(quotient.value())));

    const CheckedReal correct[] = {result};
    out.Row(correct);
    out.Solution("Label1", out.G3(n2));
    out.Solution("Label2", out.G3(aperture));
    out.Solution("Label3", out.G3(apertureAngle));
    out.Solution("Label4", out.G3(result));
}

// Problem 6: axial offset in a connector.
void Problem6(const VariantRecord& r, const ProblemOutput& out) {
    const CheckedReal offset = r[P6_Offset];
    const CheckedReal n2 = r[P6_N2];
    const CheckedReal delta = r[P6_Delta];

    const CheckedReal n1 = Named(lessons::Sqrt(n2 * n2 / (1.0L - 2.0L * delta)));
    const CheckedReal aperture = Named(lessons::Sqrt(n1 * n1 - n2 * n2));
    const CheckedReal angle = Named(lessons::ArcSin(aperture));
    const CheckedReal quotient = Named(100.0L / (100.0L - offset * lessons::Tan(angle)));
    const CheckedReal result =
        Named(CheckedReal(10.0L) * lessons::Lg(static_cast<double>(quotient.value())));

    const CheckedReal correct[] = {result};
    out.Row(correct);
    out.Solution("Label1", out.G3(n1));
    out.Solution("Label2", out.G3(aperture));
    out.Solution("Label3", out.G3(angle * 180.0L / 3.14L));
    out.Solution("Label4", out.G3(result) + " дБ");
}

void Run(int problem, const VariantRecord& record, std::span<const double> answers, char separator,
         const lessons::LabelSink& sink) {
    const lessons::CheckOutput output(answers, separator, sink);
    const ProblemOutput out(problem, output);
    switch (problem) {
    case 1:
        return Problem1(record, out);
    case 2:
        return Problem2(record, out);
    case 3:
        return Problem3(record, out);
    case 4:
        return Problem4(record, out);
    case 5:
        return Problem5(record, out);
    case 6:
        return Problem6(record, out);
    default:
        throw std::out_of_range("lesson 1 has no problem " + std::to_string(problem));
    }
}

} // namespace

bool CheckProblem(int problem, const VariantRecord& record, std::span<const double> answers,
                  char separator, const lessons::LabelSink& sink) {
    if (answers.size() < static_cast<std::size_t>(kAnswerPlaces)) {
        throw std::invalid_argument("lesson 1 needs three answer places per problem");
    }
    // Skip rule: an answer of 0.0 means not answered; problem 2 needs all three.
    const std::size_t used = problem == 2 ? 3 : 1;
    for (std::size_t i = 0; i < used; ++i) {
        if (answers[i] == 0.0) {
            return false;
        }
    }
    Run(problem, record, answers.first(kAnswerPlaces), separator, sink);
    return true;
}

void KeyProblem(int problem, const VariantRecord& record, char separator,
                const lessons::LabelSink& sink) {
    Run(problem, record, {}, separator, sink);
}

} // namespace lesson1
