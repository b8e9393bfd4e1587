// ParseNumber on arbitrary text must either give a finite-or-not value or throw the package's
// error; FormatGeneral and FormatExponent on arbitrary values and precisions must give a text
// that parses back to the value within half a unit of its last written digit.

#include "common/core/AppError.h"
#include "lessons/engine/core/NumberFormat.h"

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <string>

namespace {

void CheckRoundTrip(const std::string& text, double value, int precision, char separator) {
    if (text == "0") {
        if (value != 0.0) {
            std::abort();
        }
        return;
    }
    double parsed = 0.0;
    try {
        parsed = lessons::ParseNumber(text, separator);
    } catch (const common::AppError&) {
        // Only a value that rounds up past the largest double may fail to read back.
        if (std::fabs(value) < 1.7e308) {
            std::abort();
        }
        return;
    }
    const int clamped = precision < 2 ? 2 : (precision > 18 ? 18 : precision);
    // Half a unit of the p-th significant digit, with room for the double's own rounding.
    const double exponent = std::floor(std::log10(std::fabs(value)));
    const long double halfUnit = 0.5L * std::pow(10.0L, exponent - clamped + 1);
    const long double error = std::fabs(static_cast<long double>(parsed) - value);
    if (std::isfinite(parsed) && error > halfUnit * 1.0000001L + std::fabs(value) * 4e-16L) {
        std::abort();
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1) {
        return 0;
    }
    const char separator = (data[0] & 1) ? ',' : '.';
    const std::string text(reinterpret_cast<const char*>(data + 1), size - 1);
    try {
        (void)lessons::ParseNumber(text, separator);
    } catch (const common::AppError& error) {
        // The error's text is a C string: a typed text never holds a NUL, a fuzzed one may.
        const std::string typed = text.substr(0, text.find('\0'));
        const std::string expected = "'" + typed + "' is not a valid floating point value";
        if (text.find('\0') == std::string::npos && expected != error.what()) {
            std::abort();
        }
    }

    if (size >= 1 + sizeof(double) + 1) {
        double value;
        std::memcpy(&value, data + 1, sizeof value);
        const int precision = static_cast<int8_t>(data[1 + sizeof value]) % 24;
        const std::string general = lessons::FormatGeneral(value, precision, separator);
        const std::string exponent = lessons::FormatExponent(value, precision, 2, separator);
        if (std::isfinite(value)) {
            CheckRoundTrip(general, value, precision, separator);
            CheckRoundTrip(exponent, value, precision, separator);
        } else if (general.find("NAN") == std::string::npos &&
                   general.find("INF") == std::string::npos) {
            std::abort();
        }
    }
    return 0;
}
