#include "verbalith/tn/zh/time.hpp"

#include "verbalith/core/integer_text.hpp"
#include "verbalith/core/text.hpp"
#include "verbalith/tn/zh/number_words.hpp"

namespace verbalith::tn::zh::time {

namespace {

constexpr std::string_view hourMark = "\xE6\x97\xB6";        // 时
constexpr std::string_view hourMarkSpoken = "\xE7\x82\xB9";  // 点
constexpr std::string_view minuteMark = "\xE5\x88\x86";      // 分

// Non-empty ASCII digits, any number of leading zeros, worth less than `limit`.
std::optional<std::uint32_t> below(std::string_view digits, std::uint32_t limit) {
    if (digits.empty() || !isAsciiDigits(digits)) return std::nullopt;
    const std::optional<UInt128> value = parseUnsigned128(digits);
    if (!value || *value >= limit) return std::nullopt;
    return static_cast<std::uint32_t>(*value);
}

std::optional<std::string> markerReading(std::string_view t) {
    std::size_t marker = t.find(hourMark);
    std::size_t markerSize = hourMark.size();
    if (marker == std::string_view::npos) {
        marker = t.find(hourMarkSpoken);
        markerSize = hourMarkSpoken.size();
    }
    if (marker == std::string_view::npos) return std::nullopt;
    // Not trimmed: "3 点" is no time.
    const std::optional<std::uint32_t> hour = below(t.substr(0, marker), 24);
    if (!hour) return std::nullopt;
    std::string_view minute = t.substr(marker + markerSize);
    while (minute.ends_with(minuteMark)) minute.remove_suffix(minuteMark.size());
    minute = trim(minute);
    if (minute.empty()) return format_time(*hour, 0);
    const std::optional<std::uint32_t> value = below(minute, 60);
    if (!value) return std::nullopt;
    return format_time(*hour, *value);
}

std::optional<std::string> colonReading(std::string_view t) {
    const std::size_t colon = t.find(':');
    if (colon == std::string_view::npos) return std::nullopt;
    // A clock writes its minutes with two digits: "4:3" and "16:9" are ratios.
    const std::string_view minutes = trim(t.substr(colon + 1));
    if (minutes.size() != 2) return std::nullopt;
    const std::optional<std::uint32_t> hour = below(trim(t.substr(0, colon)), 24);
    const std::optional<std::uint32_t> minute = below(minutes, 60);
    if (!hour || !minute) return std::nullopt;
    return format_time(*hour, *minute);
}

}  // namespace

std::string format_time(std::uint32_t hour, std::uint32_t minute) {
    const std::string hourWords = number_to_words(hour);
    if (minute == 0) return hourWords + " dian zheng";
    if (minute < 10) return hourWords + " dian ling " + number_to_words(minute) + " fen";
    return hourWords + " dian " + number_to_words(minute) + " fen";
}

std::optional<std::string> parse(std::string_view span) {
    const std::string_view trimmed = trim(span);
    if (trimmed.empty()) return std::nullopt;
    if (std::optional<std::string> out = markerReading(trimmed)) return out;
    return colonReading(trimmed);
}

}  // namespace verbalith::tn::zh::time
