#include "verbalith/tn/fr/time.hpp"

#include "verbalith/core/text.hpp"
#include "verbalith/tn/fr/number_words.hpp"
#include "verbalith/tn/shared/clock_parts.hpp"

namespace verbalith::tn::fr::time {

std::string format_time(std::uint32_t hour, std::uint32_t minute) {
    // Hours, minutes and seconds are feminine: "une heure", "vingt et une heures vingt et une".
    std::string out = hour == 12  ? "midi"
                      : hour == 0 ? "minuit"
                      : hour == 1 ? "une heure"
                                  : feminine_number(number_to_words(hour)) + " heures";
    if (minute > 0) out += " " + feminine_number(number_to_words(minute));
    return out;
}

std::string seconds_words(std::uint32_t second) {
    if (second == 0) return {};
    if (second == 1) return " et une seconde";
    return " et " + feminine_number(number_to_words(second)) + " secondes";
}

std::optional<std::string> parse(std::string_view span) {
    const std::string_view text = trim(span);
    const std::string lowered = lowercase(text);
    if (const std::size_t h = lowered.find('h'); h != std::string::npos) {
        const std::string_view view = lowered;
        // The hour is not trimmed: "14 h 30" is no time.
        const std::string_view hour = view.substr(0, h), minute = trim(view.substr(h + 1));
        if (const std::optional<ClockTime> time = clock_time(hour, minute, true)) {
            return format_time(time->hour, time->minute);
        }
        if (is_end_of_day(hour, minute, true)) return format_time(24, 0);
    }
    if (const std::optional<ClockTime> time = colon_time_with_seconds(text)) {
        return format_time(time->hour, time->minute) + seconds_words(time->second);
    }
    if (const auto result = score(text)) return number_to_words(result->first) + " a " + number_to_words(result->second);
    return std::nullopt;
}

}  // namespace verbalith::tn::fr::time
