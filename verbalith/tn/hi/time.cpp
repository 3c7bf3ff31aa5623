#include "verbalith/tn/hi/time.hpp"

#include "verbalith/core/text.hpp"
#include "verbalith/tn/hi/number_words.hpp"
#include "verbalith/tn/shared/clock_parts.hpp"
#include "verbalith/tn/shared/date_parts.hpp"

namespace verbalith::tn::hi::time {

namespace {

// "5 baje", "5 baj kar 30", "5 baj kar 30 minat" (or "minute"); nothing else may follow.
std::optional<std::string> spokenForm(std::string_view span) {
    const std::string lowered = lowercase(span);
    const std::string_view text = lowered;
    const std::size_t baj = text.find("baj");
    if (baj == std::string_view::npos) return std::nullopt;
    const std::optional<std::uint32_t> hour = uint32_below(trim(text.substr(0, baj)), 24);
    if (!hour) return std::nullopt;
    const std::string_view rest = text.substr(baj);
    if (rest == "baje") return format_time(*hour, 0);
    if (!rest.starts_with("baj kar")) return std::nullopt;
    std::string_view minute = trim(rest.substr(7));
    for (const std::string_view unit : {"minat", "minute"}) {
        if (minute.ends_with(unit)) minute.remove_suffix(unit.size());
    }
    const std::optional<std::uint32_t> value = uint32_below(trim(minute), 60);
    if (!value) return std::nullopt;
    return format_time(*hour, *value);
}

}  // namespace

std::string format_time(std::uint32_t hour, std::uint32_t minute) {
    const std::string hourWords = number_to_words(hour);
    if (minute == 0) return hourWords + " baje";
    return hourWords + " baj kar " + number_to_words(minute) + " minat";
}

std::optional<std::string> parse(std::string_view span) {
    std::string_view trimmed = trim(span);
    // "10:30 बजे": the spoken time says baje (or baj kar) itself.
    if (trimmed.ends_with("बजे")) trimmed = trim(trimmed.substr(0, trimmed.size() - std::string_view("बजे").size()));
    if (const std::optional<ClockTime> clock = colon_time(trimmed)) return format_time(clock->hour, clock->minute);
    return spokenForm(trimmed);
}

}  // namespace verbalith::tn::hi::time
