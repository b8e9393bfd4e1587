#pragma once

// The lessons' floating-point arithmetic. Every operation of a check goes through CheckedReal,
// which raises common::AppError where the hardware's floating-point unit would fault:
//   "Floating point division by zero"   a non-zero number divided by zero, the logarithm of zero;
//   "Invalid floating point operation"  zero divided by zero, the root or logarithm of a negative
//                                       number, any operation on a value that is not finite (a NaN
//                                       or infinity read from a variant file fails at its first
//                                       use);
//   "Floating point overflow"           a result beyond the range of a double.
// Underflow is not a fault: a result too small for a double becomes a subnormal or zero.
// Values are held in long double, so expressions are evaluated in extended precision; Named()
// rounds a named intermediate value to binary64. No NaN or infinity ever leaves this arithmetic.

#include <string>

namespace lessons {

inline constexpr const char* kDivisionByZeroText = "Floating point division by zero";
inline constexpr const char* kInvalidOperationText = "Invalid floating point operation";
inline constexpr const char* kOverflowText = "Floating point overflow";

[[noreturn]] void RaiseDivisionByZero();
[[noreturn]] void RaiseInvalidOperation();
[[noreturn]] void RaiseOverflow();

class CheckedReal {
public:
    // Implicit on purpose: literals and doubles mix freely with checked values. A value that is not
    // finite is accepted here and fails at its first use in an operation.
    constexpr CheckedReal(long double value = 0.0L) : value_(value) {}

    long double value() const { return value_; }

private:
    long double value_;
};

CheckedReal operator+(CheckedReal a, CheckedReal b);
CheckedReal operator-(CheckedReal a, CheckedReal b);
CheckedReal operator*(CheckedReal a, CheckedReal b);
CheckedReal operator/(CheckedReal a, CheckedReal b);
CheckedReal operator-(CheckedReal a);

// Comparisons use their operands, so a value that is not finite fails here too.
bool operator<(CheckedReal a, CheckedReal b);
bool operator>(CheckedReal a, CheckedReal b);
bool operator<=(CheckedReal a, CheckedReal b);
bool operator>=(CheckedReal a, CheckedReal b);
bool operator==(CheckedReal a, CheckedReal b);

CheckedReal Sqrt(CheckedReal x);
CheckedReal Exp(CheckedReal x);
CheckedReal Ln(CheckedReal x);
CheckedReal Tan(CheckedReal radians);
// The arcsine as the two-argument arctangent of x and the root of 1 - x*x: an argument above 1
// in magnitude takes the root of a negative number.
CheckedReal ArcSin(CheckedReal x);

// Rounds to binary64, the precision of every named intermediate value.
CheckedReal Named(CheckedReal x);

// The lessons' judging rule: an answer is right for a correct value when 0.99 < answer / correct
// < 1.01, both bounds excluded, the quotient and the bounds in extended precision. A correct value
// of zero faults in the division.
bool IsRightAnswer(CheckedReal answer, CheckedReal correct);

// 1.0 multiplied by x, n times, the product rounded to binary64 after each step; n <= 0 gives 1.0.
double PowerN(double x, int n);

// Decimal logarithm: ln x / ln 10, both in extended precision, rounded to binary64.
double Lg(double x);

} // namespace lessons
