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
    return clock_time(trim(text.substr(0, colon)), trim(text.substr(colon + 1)), false);
}

}  // namespace verbalith::tn
