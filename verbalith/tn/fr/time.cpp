#include "verbalith/tn/fr/time.hpp"

#include "verbalith/core/text.hpp"
#include "verbalith/tn/fr/number_words.hpp"
#include "verbalith/tn/shared/clock_parts.hpp"

namespace verbalith::tn::fr::time {

std::string format_time(std::uint32_t hour, std::uint32_t minute) {
    std::string out = hour == 12 ? "midi" : hour == 0 ? "minuit" : number_to_words(hour) + " heures";
    if (minute > 0) out += " " + number_to_words(minute);
    return out;
}

std::optional<std::string> parse(std::string_view span) {
    const std::string_view text = trim(span);
    const std::string lowered = lowercase(text);
    if (const std::size_t h = lowered.find('h'); h != std::string::npos) {
        const std::string_view view = lowered;
        // The hour is not trimmed: "14 h 30" is no time.
        if (const std::optional<ClockTime> time = clock_time(view.substr(0, h), trim(view.substr(h + 1)), true)) {
            return format_time(time->hour, time->minute);
        }
    }
    if (const std::optional<ClockTime> time = colon_time(text)) return format_time(time->hour, time->minute);
    if (const auto result = score(text)) return number_to_words(result->first) + " a " + number_to_words(result->second);
    return std::nullopt;
}

}  // namespace verbalith::tn::fr::time
