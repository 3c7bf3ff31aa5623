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

std::string seconds_words(std::uint32_t second) {
    if (second == 0) return {};
    if (second == 1) return " y un segundo";
    return " y " + number_to_words(second) + " segundos";
}

namespace {

// "9.30": an hour of one or two digits, a full stop and two digits of minutes.
std::optional<ClockTime> dotTime(std::string_view text) {
    const std::size_t dot = text.find('.');
    if (dot == std::string_view::npos || dot == 0 || dot > 2 || text.size() != dot + 3) return std::nullopt;
    const std::string_view hour = text.substr(0, dot), minute = text.substr(dot + 1);
    if (is_end_of_day(hour, minute, false)) return ClockTime{24, 0};
    return clock_time(hour, minute, false);
}

// `text` without the `ending` (and the blanks before it) when it ends so.
std::optional<std::string_view> cutEnd(std::string_view text, std::string_view ending, bool blankNeeded) {
    if (!text.ends_with(ending)) return std::nullopt;
    const std::string_view rest = text.substr(0, text.size() - ending.size());
    const std::string_view trimmed = trim(rest);
    if (trimmed.empty() || (blankNeeded && trimmed.size() == rest.size())) return std::nullopt;
    return trimmed;
}

}  // namespace

std::optional<std::string> parse(std::string_view span) {
    std::string_view text = trim(span);
    if (const auto result = score(text)) return number_to_words(result->first) + " a " + number_to_words(result->second);
    // A clock holds a colon or a full stop; most windows hold neither.
    if (text.find(':') == std::string_view::npos && text.find('.') == std::string_view::npos) return std::nullopt;
    // "a las 9.30", "la 1.15": the article stays as written.
    std::string article;
    for (const std::string_view word : {"las ", "Las ", "la ", "La "}) {
        if (text.starts_with(word) && text.size() > word.size()) {
            article = std::string(word.substr(0, word.size() - 1)) + " ";
            text = trim(text.substr(word.size()));
            break;
        }
    }
    // "12.15 h", "1.00 a.m.": the hour sign is said by the time itself; a.m. and p.m. stay.
    std::string dayHalf;
    bool hourSign = false;
    if (const auto rest = cutEnd(text, "h", false)) {
        text = *rest;
        hourSign = true;
    } else {
        for (const std::string_view half : {"a.m.", "p.m.", "a.m", "p.m"}) {
            if (const auto cut = cutEnd(text, half, true)) {
                text = *cut;
                dayHalf = " " + std::string(half);
                break;
            }
        }
    }
    std::optional<ClockTime> time = colon_time_with_seconds(text);
    if (!time && (!article.empty() || hourSign || !dayHalf.empty())) time = dotTime(text);
    if (!time) return std::nullopt;
    return article + format_time(time->hour, time->minute) + seconds_words(time->second) + dayHalf;
}

}  // namespace verbalith::tn::es::time
