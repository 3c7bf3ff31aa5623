#include "verbalith/tn/ja/time.hpp"

#include "verbalith/core/text.hpp"
#include "verbalith/tn/ja/number_words.hpp"
#include "verbalith/tn/shared/clock_parts.hpp"

namespace verbalith::tn::ja::time {

namespace {

constexpr std::string_view ji = "\xE6\x99\x82";   // 時
constexpr std::string_view fun = "\xE5\x88\x86";  // 分

std::string hourReading(std::uint32_t hour) {
    switch (hour) {
    case 0: return "zero ji";
    case 4: return "yo ji";
    case 7: return "shichi ji";
    case 9: return "ku ji";
    case 14: return "juu yo ji";
    case 17: return "juu shichi ji";
    case 19: return "juu ku ji";
    default: return number_to_words(hour) + " ji";
    }
}

constexpr std::string_view minuteUnits[] = {"",      "ippun",    "ni fun",  "sanpun",   "yonpun",
                                            "go fun", "roppun",  "nana fun", "happun", "kyuu fun"};

std::string minuteReading(std::uint32_t minute) {
    if (minute < 10) return std::string(minuteUnits[minute]);
    const std::uint32_t tens = minute / 10, ones = minute % 10;
    if (ones == 0) return tens == 1 ? "juppun" : number_to_words(tens) + " juppun";
    const std::string unit(minuteUnits[ones]);
    return tens == 1 ? "juu " + unit : number_to_words(tens) + " juu " + unit;
}

// "3時", "3時15分", "3時 15", "3時分": the hour as written right before 時, the
// minutes up to 分 (nothing may follow it) or to the end.
std::optional<std::string> parse_japanese_format(std::string_view span) {
    const std::size_t at = span.find(ji);
    if (at == std::string_view::npos) return std::nullopt;
    const std::string_view after = span.substr(at + ji.size());
    std::string_view minuteText = trim(after);
    if (const std::size_t end = after.find(fun); end != std::string_view::npos) {
        if (end + fun.size() != after.size()) return std::nullopt;
        minuteText = after.substr(0, end);
    }
    const std::optional<ClockTime> time = clock_time(span.substr(0, at), minuteText, true);
    if (!time) return std::nullopt;
    return format_time(time->hour, time->minute);
}

}  // namespace

std::string format_time(std::uint32_t hour, std::uint32_t minute) {
    if (minute == 0) return hourReading(hour);
    return hourReading(hour) + " " + minuteReading(minute);
}

std::optional<std::string> parse(std::string_view span) {
    const std::string_view trimmed = trim(span);
    if (trimmed.empty()) return std::nullopt;
    if (const std::optional<ClockTime> clock = colon_time(trimmed)) return format_time(clock->hour, clock->minute);
    return parse_japanese_format(trimmed);
}

}  // namespace verbalith::tn::ja::time
