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

std::optional<std::string> parse(std::string_view span) {
    const std::string_view text = trim(span);
    if (const std::optional<ClockTime> time = colon_time(text)) return format_time(time->hour, time->minute);
    const std::string lowered = lowercase(text);
    const std::size_t uhr = lowered.find(" uhr");
    if (uhr == std::string::npos) return std::nullopt;
    const std::string_view view = lowered;
    const std::optional<ClockTime> time = clock_time(trim(view.substr(0, uhr)), trim(view.substr(uhr + 4)), true);
    if (!time) return std::nullopt;
    return format_time(time->hour, time->minute);
}

}  // namespace verbalith::tn::de::time
