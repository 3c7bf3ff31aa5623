#include "platform/base/number_description.hpp"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace platform {
namespace {

// Lays out the shortest round-trip digits of a finite value. `digits` holds
// the significant digits without a point, the value is 0.digits × 10^exponent.
std::string layOut(bool negative, const std::string& digits, int exponent, bool exponential) {
    std::string out = negative ? "-" : "";
    if (exponential) {
        out += digits[0];
        if (digits.size() > 1) {
            out += '.';
            out.append(digits, 1);
        }
        const int e = exponent - 1;
        out += e < 0 ? "e-" : "e+";
        const int magnitude = std::abs(e);
        if (magnitude < 10) out += '0';
        out += std::to_string(magnitude);
        return out;
    }
    if (exponent <= 0) {
        out += "0.";
        out.append(static_cast<std::size_t>(-exponent), '0');
        out += digits;
    } else if (static_cast<std::size_t>(exponent) >= digits.size()) {
        out += digits;
        out.append(static_cast<std::size_t>(exponent) - digits.size(), '0');
        out += ".0";
    } else {
        out.append(digits, 0, static_cast<std::size_t>(exponent));
        out += '.';
        out.append(digits, static_cast<std::size_t>(exponent));
    }
    return out;
}

template <typename Float>
std::string describe(Float value, Float fixedLimit) {
    if (std::isnan(value)) return "nan";
    if (std::isinf(value)) return value < 0 ? "-inf" : "inf";
    const bool negative = std::signbit(value);
    if (value == 0) return negative ? "-0.0" : "0.0";

    // to_chars in scientific form gives the shortest digits: "d.ddde±xx".
    char buffer[64];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, std::fabs(value),
                                      std::chars_format::scientific);
    const std::string text(buffer, result.ptr);
    const auto ePos = text.find('e');
    std::string digits;
    for (std::size_t i = 0; i < ePos; ++i) {
        if (text[i] != '.') digits += text[i];
    }
    while (digits.size() > 1 && digits.back() == '0') digits.pop_back();
    const int exponent = std::atoi(text.c_str() + ePos + 1) + 1;
    const bool exponential = exponent < -3 || std::fabs(value) > fixedLimit;
    return layOut(negative, digits, exponent, exponential);
}

std::string withoutPointZero(std::string text) {
    if (text.size() > 2 && text.compare(text.size() - 2, 2, ".0") == 0) text.resize(text.size() - 2);
    return text;
}

}  // namespace

std::string numberDescription(double value) { return describe(value, 0x1.0p53); }
std::string numberDescription(float value) { return describe(value, 0x1.0p24f); }
std::string jsonNumberText(double value) { return withoutPointZero(numberDescription(value)); }
std::string jsonNumberText(float value) { return withoutPointZero(numberDescription(value)); }

std::string fixedText(double value, int fractionDigits) {
    if (std::isnan(value)) return "nan";
    if (std::isinf(value)) return value < 0 ? "-inf" : "inf";
    char buffer[400];  // the largest double has 309 integer digits
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed,
                                      std::clamp(fractionDigits, 0, 60));
    return std::string(buffer, result.ptr);
}

}  // namespace platform

namespace platform {

std::string durationText(double seconds) {
    if (!std::isfinite(seconds)) seconds = 0;
    // The hours show from an hour of input on, so 3599.6 stays "60:00".
    const double magnitude = std::fabs(seconds);
    const auto total = static_cast<long long>(std::llround(std::min(magnitude, 1e15)));
    const char* sign = seconds < 0 && total > 0 ? "-" : "";
    char text[64];
    if (magnitude < 3600) {
        std::snprintf(text, sizeof text, "%s%lld:%02lld", sign, total / 60, total % 60);
    } else {
        std::snprintf(text, sizeof text, "%s%lld:%02lld:%02lld", sign, total / 3600, total / 60 % 60, total % 60);
    }
    return text;
}

}  // namespace platform
