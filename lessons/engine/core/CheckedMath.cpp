#include "lessons/engine/core/CheckedMath.h"

#include "common/core/AppError.h"

#include <cmath>

namespace lessons {

void RaiseDivisionByZero() {
    throw common::AppError(common::AppError::Kind::User, kDivisionByZeroText);
}
void RaiseInvalidOperation() {
    throw common::AppError(common::AppError::Kind::User, kInvalidOperationText);
}
void RaiseOverflow() {
    throw common::AppError(common::AppError::Kind::User, kOverflowText);
}

namespace {

void RequireFinite(CheckedReal x) {
    if (!std::isfinite(x.value())) {
        RaiseInvalidOperation();
    }
}

void RequireFinite(CheckedReal a, CheckedReal b) {
    RequireFinite(a);
    RequireFinite(b);
}

// The result of an operation on finite operands: beyond the range of a double is an overflow.
CheckedReal Result(long double value) {
    if (std::isnan(value)) {
        RaiseInvalidOperation();
    }
    if (std::isinf(static_cast<double>(value))) {
        RaiseOverflow();
    }
    return value;
}

} // namespace

CheckedReal operator+(CheckedReal a, CheckedReal b) {
    RequireFinite(a, b);
    return Result(a.value() + b.value());
}

CheckedReal operator-(CheckedReal a, CheckedReal b) {
    RequireFinite(a, b);
    return Result(a.value() - b.value());
}

CheckedReal operator*(CheckedReal a, CheckedReal b) {
    RequireFinite(a, b);
    return Result(a.value() * b.value());
}

CheckedReal operator/(CheckedReal a, CheckedReal b) {
    RequireFinite(a, b);
    if (b.value() == 0.0L) {
        if (a.value() == 0.0L) {
            RaiseInvalidOperation();
        }
        RaiseDivisionByZero();
    }
    return Result(a.value() / b.value());
}

CheckedReal operator-(CheckedReal a) {
    RequireFinite(a);
    return -a.value();
}

bool operator<(CheckedReal a, CheckedReal b) {
    RequireFinite(a, b);
    return a.value() < b.value();
}

bool operator>(CheckedReal a, CheckedReal b) {
    RequireFinite(a, b);
    return a.value() > b.value();
}

bool operator<=(CheckedReal a, CheckedReal b) {
    RequireFinite(a, b);
    return a.value() <= b.value();
}

bool operator>=(CheckedReal a, CheckedReal b) {
    RequireFinite(a, b);
    return a.value() >= b.value();
}

bool operator==(CheckedReal a, CheckedReal b) {
    RequireFinite(a, b);
    return a.value() == b.value();
}

CheckedReal Sqrt(CheckedReal x) {
    RequireFinite(x);
    if (x.value() < 0.0L) {
        RaiseInvalidOperation();
    }
    return Result(std::sqrt(x.value()));
}

CheckedReal Exp(CheckedReal x) {
    RequireFinite(x);
    return Result(std::exp(x.value()));
}

CheckedReal Ln(CheckedReal x) {
    RequireFinite(x);
    if (x.value() == 0.0L) {
        RaiseDivisionByZero();
    }
    if (x.value() < 0.0L) {
        RaiseInvalidOperation();
    }
    return Result(std::log(x.value()));
}

CheckedReal Tan(CheckedReal radians) {
    RequireFinite(radians);
    return Result(std::tan(radians.value()));
}

CheckedReal ArcSin(CheckedReal x) {
    const CheckedReal root = Sqrt(1.0L - x * x);
    return Result(std::atan2(x.value(), root.value()));
}

CheckedReal Named(CheckedReal x) {
    RequireFinite(x);
    return Result(static_cast<double>(x.value()));
}

bool IsRightAnswer(CheckedReal answer, CheckedReal correct) {
    const CheckedReal quotient = answer / correct;
    return quotient > 0.99L && quotient < 1.01L;
}

double PowerN(double x, int n) {
    CheckedReal product = 1.0L;
    for (int i = 0; i < n; ++i) {
        product = Named(product * x);
    }
    return static_cast<double>(product.value());
}

double Lg(double x) {
    static const long double ln10 = std::log(10.0L);
    return static_cast<double>(Named(Ln(x) / ln10).value());
}

} // namespace lessons
