#include "verbalith/tn/de/time.hpp"

#include "verbalith/core/text.hpp"
#include "verbalith/tn/de/number_words.hpp"
#include "verbalith/tn/shared/clock_parts.hpp"

namespace verbalith::tn::de::time {

std::string format_time(std::uint32_t hour, std::uint32_t minute) {
    if (minute == 0 && hour == 0) return "mitternacht";
    if (minute == 0 && hour == 12) return "mittag";
    if (minute == 0) return number_to_words(hour) + " uhr";
    return number_to_words(hour) + " uhr " + number_to_words(minute);
}

std::string seconds_words(std::uint32_t second) {
    if (second == 0) return {};
    if (second == 1) return " und eine sekunde";
    return " und " + number_to_words(second) + " sekunden";
}

std::optional<std::string> parse(std::string_view span) {
    const std::string_view text = trim(span);
    const auto spoken = [](const ClockTime& time) { return format_time(time.hour, time.minute) + seconds_words(time.second); };
    if (const std::optional<ClockTime> time = colon_time_with_seconds(text)) return spoken(*time);
    if (const auto result = score(text)) return number_to_words(result->first) + " zu " + number_to_words(result->second);
    // Only "uhr" is left to read, and only ASCII letters lower-case to its "hr": a text
    // without them needs no lower-cased copy.
    bool hr = false;
    for (std::size_t i = 0; !hr && i + 1 < text.size(); ++i) hr = (text[i] | 0x20) == 'h' && (text[i + 1] | 0x20) == 'r';
    if (!hr) return std::nullopt;
    const std::string lowered = lowercase(text);
    const std::size_t uhr = lowered.find(" uhr");
    if (uhr == std::string::npos) return std::nullopt;
    const std::string_view view = lowered;
    const std::string_view hour = trim(view.substr(0, uhr)), minute = trim(view.substr(uhr + 4));
    // "08:00 Uhr", "2.30 Uhr": the hour word after a whole clock time says it once.
    if (minute.empty()) {
        if (const std::optional<ClockTime> time = colon_time_with_seconds(hour)) return spoken(*time);
        for (const char mark : {':', '.'}) {
            const std::size_t at = hour.find(mark);
            if (at == std::string_view::npos) continue;
            const std::string_view minutes = hour.substr(at + 1);
            if (minutes.size() != 2) return std::nullopt;
            const std::optional<ClockTime> time = clock_time(hour.substr(0, at), minutes, false);
            if (!time) return std::nullopt;
            return format_time(time->hour, time->minute);
        }
    }
    if (is_end_of_day(hour, minute, true)) return format_time(24, 0);
    const std::optional<ClockTime> time = clock_time(hour, minute, true);
    if (!time) return std::nullopt;
    return format_time(time->hour, time->minute);
}

}  // namespace verbalith::tn::de::time
