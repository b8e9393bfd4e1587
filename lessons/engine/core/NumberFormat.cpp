#include "lessons/engine/core/NumberFormat.h"

#include "common/core/AppError.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <limits>
#include <string>
#include <system_error>
#include <vector>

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

// The exact decimal digits of a finite, positive long double, without leading zeros:
// magnitude = 0.digits x 10^exponent. The value is m * 2^k with an integer m < 2^64; for k < 0
// it equals m * 5^-k / 10^-k, so both cases are products of small factors, computed on base 10^9
// limbs. No C library conversion is involved, so the process locale cannot enter the digits.
void ExactDecimal(long double magnitude, std::string& digits, int& exponent) {
    int binaryExponent = 0;
    const long double fraction = std::frexp(magnitude, &binaryExponent); // in [0.5, 1)
    constexpr int kMantissaBits = std::numeric_limits<long double>::digits;
    static_assert(kMantissaBits <= 64);
    auto mantissa = static_cast<std::uint64_t>(std::ldexp(fraction, kMantissaBits));
    int k = binaryExponent - kMantissaBits;
    while (k < 0 && (mantissa & 1U) == 0) { // fewer factors of five to multiply in
        mantissa >>= 1U;
        ++k;
    }

    constexpr std::uint64_t kBase = 1000000000U;
    std::vector<std::uint32_t> limbs; // least significant first
    for (std::uint64_t rest = mantissa; rest != 0; rest /= kBase) {
        limbs.push_back(static_cast<std::uint32_t>(rest % kBase));
    }
    const auto multiply = [&limbs](std::uint32_t factor) {
        std::uint64_t carry = 0;
        for (std::uint32_t& limb : limbs) {
            const std::uint64_t product = static_cast<std::uint64_t>(limb) * factor + carry;
            limb = static_cast<std::uint32_t>(product % kBase);
            carry = product / kBase;
        }
        for (; carry != 0; carry /= kBase) {
            limbs.push_back(static_cast<std::uint32_t>(carry % kBase));
        }
    };
    // 2^29 and 5^13 keep every product of a limb and a factor below 2^64.
    for (int left = k; left > 0; left -= 29) {
        multiply(1U << static_cast<unsigned>(std::min(left, 29)));
    }
    for (int left = -k; left > 0; left -= 13) {
        std::uint32_t factor = 1;
        for (int i = 0; i < std::min(left, 13); ++i) {
            factor *= 5U;
        }
        multiply(factor);
    }

    digits.clear();
    digits.reserve(limbs.size() * 9);
    for (std::size_t i = limbs.size(); i-- > 0;) {
        char chunk[16];
        const auto written = std::to_chars(chunk, chunk + sizeof chunk, limbs[i]).ptr;
        const auto length = static_cast<std::size_t>(written - chunk);
        if (i + 1 != limbs.size()) {
            digits.append(9 - length, '0');
        }
        digits.append(chunk, length);
    }
    exponent = static_cast<int>(digits.size()) + std::min(k, 0);
}

// Rounds half away from zero on the exact decimal expansion of the value.
RoundedDecimal RoundSignificant(long double value, int precision) {
    RoundedDecimal result;
    const long double magnitude = std::fabs(value);
    if (magnitude == 0.0L) {
        return result;
    }
    std::string digits;
    int exponent = 0;
    ExactDecimal(magnitude, digits, exponent);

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
        throw common::AppError(common::AppError::Kind::User,
                               "'" + std::string(text) + "' is not a valid floating point value");
    };
    std::size_t begin = 0;
    std::size_t end = text.size();
    while (begin < end && IsBlank(text[begin])) {
        ++begin;
    }
    while (end > begin && IsBlank(text[end - 1])) {
        --end;
    }

    // The accepted text, rewritten with a point for std::from_chars, which reads the same in
    // every locale. order is the decimal exponent of the first significant digit (plus one),
    // needed only to tell an overflow from an underflow.
    std::string number;
    std::size_t i = begin;
    bool negative = false;
    if (i < end && (text[i] == '+' || text[i] == '-')) {
        negative = text[i] == '-';
        if (negative) {
            number += '-';
        }
        ++i;
    }
    int mantissaDigits = 0;
    bool separatorSeen = false;
    bool significant = false;
    long long order = 0;
    for (; i < end; ++i) {
        if (IsDigit(text[i])) {
            number += text[i];
            ++mantissaDigits;
            significant = significant || text[i] != '0';
            if (significant && !separatorSeen) {
                ++order;
            } else if (!significant && separatorSeen) {
                --order;
            }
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
        bool negativeExponent = false;
        if (i < end && (text[i] == '+' || text[i] == '-')) {
            negativeExponent = text[i] == '-';
            number += text[i++];
        }
        int exponentDigits = 0;
        long long exponent = 0;
        for (; i < end && IsDigit(text[i]); ++i) {
            number += text[i];
            ++exponentDigits;
            exponent = std::min(exponent * 10 + (text[i] - '0'), 1000000000LL);
        }
        if (exponentDigits == 0) {
            return fail();
        }
        order += negativeExponent ? -exponent : exponent;
    }
    if (i != end) {
        return fail();
    }

    double value = 0.0;
    const char* first = number.data();
    const char* last = first + number.size();
    const std::from_chars_result read = std::from_chars(first, last, value);
    if (read.ec == std::errc::result_out_of_range && order <= 0) {
        // A magnitude below the range of a double reads as zero, as the hardware would round it.
        return negative ? -0.0 : 0.0;
    }
    // A magnitude beyond the range of a double is no valid value.
    if (read.ec != std::errc() || read.ptr != last) {
        return fail();
    }
    return value;
}

} // namespace lessons
