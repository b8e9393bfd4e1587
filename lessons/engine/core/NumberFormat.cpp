#include "lessons/engine/core/NumberFormat.h"

#include "common/core/AppError.h"

#include <algorithm>
#include <cerrno>
#include <clocale>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <locale.h>
#include <string>

namespace lessons {
namespace {

// |value| rounded to p significant digits: value = 0.d1d2...dm x 10^exponent, m <= p, no
// trailing zeros (digits is empty for zero).
struct RoundedDecimal {
    std::string digits;
    int exponent = 1;
};

int ClampPrecision(int precision) {
    return std::clamp(precision, 2, 18);
}

// Rounds half away from zero on the exact decimal expansion of the value. printf of the C library
// writes the exact digits of a binary number when asked for enough of them: a long double
// m * 2^k (m < 2^64) never has more than 70 + |binary exponent| significant decimal digits.
RoundedDecimal RoundSignificant(long double value, int precision) {
    RoundedDecimal result;
    const long double magnitude = std::fabs(value);
    if (magnitude == 0.0L) {
        return result;
    }
    int binaryExponent = 0;
    std::frexp(magnitude, &binaryExponent);
    const int exactDigits = 70 + std::abs(binaryExponent);
    std::string text(static_cast<std::size_t>(exactDigits) + 16, '\0');
    const int length = std::snprintf(text.data(), text.size(), "%.*Le", exactDigits, magnitude);
    text.resize(static_cast<std::size_t>(length));

    // text is "d.ddd...e[+-]xx".
    const std::size_t ePos = text.find('e');
    std::string digits;
    digits.reserve(ePos);
    for (std::size_t i = 0; i < ePos; ++i) {
        if (text[i] != '.') {
            digits += text[i];
        }
    }
    int exponent = std::atoi(text.c_str() + ePos + 1) + 1;

    const std::size_t p = static_cast<std::size_t>(precision);
    if (digits.size() > p) {
        const bool roundUp = digits[p] >= '5';
        digits.resize(p);
        if (roundUp) {
            std::size_t i = p;
            while (i > 0 && digits[i - 1] == '9') {
                digits[i - 1] = '0';
                --i;
            }
            if (i == 0) {
                digits.insert(digits.begin(), '1');
                digits.pop_back();
                ++exponent;
            } else {
                ++digits[i - 1];
            }
        }
    }
    while (!digits.empty() && digits.back() == '0') {
        digits.pop_back();
    }
    result.digits = std::move(digits);
    result.exponent = exponent;
    return result;
}

const char* NonFiniteText(long double value) {
    if (std::isnan(value)) {
        return "NAN";
    }
    return value > 0 ? "INF" : "-INF";
}

bool IsBlank(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f';
}

bool IsDigit(char c) {
    return c >= '0' && c <= '9';
}

locale_t ClassicLocale() {
    static const locale_t locale = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(nullptr));
    return locale;
}

} // namespace

std::string FormatGeneral(long double value, int precision, char separator) {
    if (!std::isfinite(value)) {
        return NonFiniteText(value);
    }
    if (value == 0.0L) {
        return "0";
    }
    const int p = ClampPrecision(precision);
    const RoundedDecimal rounded = RoundSignificant(value, p);
    const std::string& d = rounded.digits;
    const int e = rounded.exponent;
    const int m = static_cast<int>(d.size());

    std::string text;
    if (value < 0) {
        text += '-';
    }
    if (e >= -3 && e <= p) {
        if (e <= 0) {
            text += '0';
            text += separator;
            text.append(static_cast<std::size_t>(-e), '0');
            text += d;
        } else {
            text += d.substr(0, static_cast<std::size_t>(std::min(e, m)));
            if (m < e) {
                text.append(static_cast<std::size_t>(e - m), '0');
            } else if (m > e) {
                text += separator;
                text += d.substr(static_cast<std::size_t>(e));
            }
        }
    } else {
        text += d[0];
        if (m > 1) {
            text += separator;
            text += d.substr(1);
        }
        text += 'E';
        text += std::to_string(e - 1);
    }
    return text;
}

std::string FormatExponent(long double value, int precision, int exponentDigits, char separator) {
    if (!std::isfinite(value)) {
        return NonFiniteText(value);
    }
    const int p = ClampPrecision(precision);
    RoundedDecimal rounded = RoundSignificant(value, p);
    rounded.digits.resize(static_cast<std::size_t>(p), '0');
    const int written = rounded.exponent - 1;

    std::string text;
    if (value < 0) {
        text += '-';
    }
    text += rounded.digits[0];
    text += separator;
    text += rounded.digits.substr(1);
    text += 'E';
    text += written < 0 ? '-' : '+';
    std::string exponent = std::to_string(std::abs(written));
    if (static_cast<int>(exponent.size()) < exponentDigits) {
        exponent.insert(0, static_cast<std::size_t>(exponentDigits) - exponent.size(), '0');
    }
    text += exponent;
    return text;
}

double ParseNumber(std::string_view text, char separator) {
    const auto fail = [&]() -> double {
        throw common::AppError("'" + std::string(text) + "' is not a valid floating point value");
    };
    std::size_t begin = 0;
    std::size_t end = text.size();
    while (begin < end && IsBlank(text[begin])) {
        ++begin;
    }
    while (end > begin && IsBlank(text[end - 1])) {
        --end;
    }

    // The accepted text, rewritten with a point for the C library's reader.
    std::string number;
    std::size_t i = begin;
    if (i < end && (text[i] == '+' || text[i] == '-')) {
        number += text[i++];
    }
    int mantissaDigits = 0;
    bool separatorSeen = false;
    for (; i < end; ++i) {
        if (IsDigit(text[i])) {
            number += text[i];
            ++mantissaDigits;
        } else if (text[i] == separator && !separatorSeen) {
            separatorSeen = true;
            number += '.';
        } else {
            break;
        }
    }
    if (mantissaDigits == 0) {
        return fail();
    }
    if (i < end && (text[i] == 'e' || text[i] == 'E')) {
        number += 'e';
        ++i;
        if (i < end && (text[i] == '+' || text[i] == '-')) {
            number += text[i++];
        }
        int exponentDigits = 0;
        for (; i < end && IsDigit(text[i]); ++i) {
            number += text[i];
            ++exponentDigits;
        }
        if (exponentDigits == 0) {
            return fail();
        }
    }
    if (i != end) {
        return fail();
    }

    errno = 0;
    char* parsedEnd = nullptr;
    const double value = strtod_l(number.c_str(), &parsedEnd, ClassicLocale());
    if (parsedEnd != number.c_str() + number.size()) {
        return fail();
    }
    // A magnitude beyond the range of a double is no valid value; one below it reads as the
    // nearest double (possibly zero), as the hardware would round it.
    if (errno == ERANGE && std::isinf(value)) {
        return fail();
    }
    return value;
}

} // namespace lessons
