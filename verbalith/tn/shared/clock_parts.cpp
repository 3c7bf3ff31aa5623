#include "verbalith/tn/shared/clock_parts.hpp"

#include "verbalith/core/text.hpp"
#include "verbalith/tn/shared/date_parts.hpp"

namespace verbalith::tn {

std::optional<ClockTime> clock_time(std::string_view hour, std::string_view minute, bool emptyMinuteIsZero) {
    const std::optional<std::uint32_t> h = uint32_digits(hour);
    const std::optional<std::uint32_t> m = minute.empty() && emptyMinuteIsZero ? 0 : uint32_digits(minute);
    if (!h || !m || *h > 23 || *m > 59) return std::nullopt;
    return ClockTime{*h, *m};
}

std::optional<ClockTime> colon_time(std::string_view text) {
    const std::size_t colon = text.find(':');
    if (colon == std::string_view::npos) return std::nullopt;
    const std::string_view minute = trim(text.substr(colon + 1));
    if (minute.size() != 2) return std::nullopt;
    return clock_time(trim(text.substr(0, colon)), minute, false);
}

bool is_end_of_day(std::string_view hour, std::string_view minute, bool emptyMinuteIsZero) {
    const std::optional<std::uint32_t> h = uint32_digits(hour);
    const std::optional<std::uint32_t> m = minute.empty() && emptyMinuteIsZero ? 0 : uint32_digits(minute);
    return h && m && *h == 24 && *m == 0;
}

std::optional<ClockTime> colon_time_with_seconds(std::string_view text) {
    const std::size_t colon = text.find(':');
    if (colon == std::string_view::npos) return std::nullopt;
    std::string_view minute = trim(text.substr(colon + 1));
    std::optional<std::uint32_t> second;
    if (const std::size_t next = minute.find(':'); next != std::string_view::npos) {
        const std::string_view seconds = trim(minute.substr(next + 1));
        second = seconds.size() == 2 ? uint32_digits(seconds) : std::nullopt;
        if (!second || *second > 59) return std::nullopt;
        minute = trim(minute.substr(0, next));
    }
    if (minute.size() != 2) return std::nullopt;
    const std::string_view hour = trim(text.substr(0, colon));
    if (is_end_of_day(hour, minute, false) && second.value_or(0) == 0) return ClockTime{24, 0, 0};
    std::optional<ClockTime> time = clock_time(hour, minute, false);
    if (time) time->second = second.value_or(0);
    return time;
}

std::optional<std::pair<std::uint32_t, std::uint32_t>> score(std::string_view text) {
    const std::size_t colon = text.find(':');
    if (colon == std::string_view::npos || colon == 0 || colon > 3 || text.size() < colon + 2 || text.size() > colon + 4)
        return std::nullopt;
    const std::optional<std::uint32_t> first = uint32_digits(text.substr(0, colon));
    const std::optional<std::uint32_t> second = uint32_digits(text.substr(colon + 1));
    if (!first || !second) return std::nullopt;
    // Wider sides are a score only past every hour ("52:48", "101:99"): "24:30", "23:60"
    // and "25:00" are no clock and no score.
    const bool clockShape = colon <= 2 && text.size() == colon + 3;
    if (colon == 3 && text.size() == colon + 2) return std::nullopt;
    if (text.size() > colon + 2 && (clockShape ? *first <= 24 || *second == 0 : text[colon + 1] == '0')) return std::nullopt;
    return std::pair{*first, *second};
}

}  // namespace verbalith::tn
