#include "verbalith/tn/es/time.hpp"

#include "verbalith/core/text.hpp"
#include "verbalith/tn/es/number_words.hpp"
#include "verbalith/tn/shared/clock_parts.hpp"

namespace verbalith::tn::es::time {

std::string format_time(std::uint32_t hours, std::uint32_t minutes) {
    if (minutes == 0 && hours == 0) return "medianoche";
    if (minutes == 0 && hours == 12) return "mediodia";
    if (minutes == 0) return number_to_words(hours) + " en punto";
    return number_to_words(hours) + " " + number_to_words(minutes);
}

std::optional<std::string> parse(std::string_view span) {
    const std::string_view text = trim(span);
    if (const auto result = score(text)) return number_to_words(result->first) + " a " + number_to_words(result->second);
    const std::optional<ClockTime> time = colon_time(text);
    if (!time) return std::nullopt;
    return format_time(time->hour, time->minute);
}

}  // namespace verbalith::tn::es::time
