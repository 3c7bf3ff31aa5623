#include "verbalith/tn/en/time.hpp"

#include <span>
#include <vector>

#include "verbalith/core/integer_text.hpp"
#include "verbalith/core/text.hpp"
#include "verbalith/tn/en/number_words.hpp"
#include "verbalith/tn/shared/number_taggers.hpp"

namespace verbalith::tn::en {

std::string spell_hour_minute(std::uint32_t hour, std::uint32_t minute, bool oclock) {
    const std::string h = number_to_words(hour);
    if (minute >= 10) return h + " " + number_to_words(minute);
    if (minute > 0) return h + " oh " + number_to_words(minute);
    return oclock ? h + " o'clock" : h;
}

std::optional<std::uint32_t> parse_u32(std::string_view text) {
    const std::string_view digits = trim(text);
    if (digits.empty() || !isAsciiDigits(digits)) return std::nullopt;
    const std::optional<UInt128> value = parseUnsigned128(digits);
    if (!value || *value > UINT32_MAX) return std::nullopt;
    return static_cast<std::uint32_t>(*value);
}

}  // namespace verbalith::tn::en

namespace verbalith::tn::en::time {

namespace {

struct Suffix {
    std::string_view written, spoken;
};
constexpr Suffix zones[] = {{"e.s.t", "EST"}, {"est", "EST"}, {"p.s.t", "PST"}, {"pst", "PST"},
                            {"c.s.t", "CST"}, {"cst", "CST"}, {"m.s.t", "MST"}, {"mst", "MST"},
                            {"g.m.t", "GMT"}, {"gmt", "GMT"}, {"u.t.c", "UTC"}, {"utc", "UTC"}};
constexpr Suffix dayHalves[] = {{"a.m.", "AM"}, {"p.m.", "PM"}, {"a.m", "AM"},
                                {"p.m", "PM"},  {"am", "AM"},   {"pm", "PM"}};

// Cuts the first suffix of the list that ends the text.
std::string_view takeSuffix(std::string_view& text, std::span<const Suffix> suffixes) {
    for (const Suffix& suffix : suffixes) {
        if (text.ends_with(suffix.written)) {
            text.remove_suffix(suffix.written.size());
            return suffix.spoken;
        }
    }
    return {};
}

std::string unit(std::uint32_t n, const char* singular) {
    return number_to_words(n) + " " + singular + (n == 1 ? "" : "s");
}

}  // namespace

std::optional<std::string> spell_colon_time(std::string_view body, bool hasDayHalf) {
    std::vector<std::uint32_t> parts;
    std::size_t begin = 0;
    while (true) {
        const std::size_t colon = body.find(':', begin);
        const std::optional<std::uint32_t> part = parse_u32(body.substr(begin, colon == std::string_view::npos ? colon : colon - begin));
        if (!part) return std::nullopt;
        parts.push_back(*part);
        if (colon == std::string_view::npos) break;
        begin = colon + 1;
    }
    if (parts.size() == 2) {
        if (parts[0] > 23 || parts[1] > 59) return std::nullopt;
        return spell_hour_minute(parts[0], parts[1], !hasDayHalf);
    }
    if (parts.size() == 3) {
        if (parts[0] > 23 || parts[1] > 59 || parts[2] > 59) return std::nullopt;
        return unit(parts[0], "hour") + " " + unit(parts[1], "minute") + " and " + unit(parts[2], "second");
    }
    return std::nullopt;
}

std::optional<std::string> parse(std::string_view span) {
    // Every time has digits, and most spans the sentence route asks about have none: they are
    // turned away before they are lower-cased and their suffixes tried.
    if (span.find_first_of("0123456789") == std::string_view::npos) return std::nullopt;
    const std::string lowered = lowercase(trim(span));
    std::string_view text = lowered;
    const std::string_view zone = takeSuffix(text, zones);
    text = trim_end(text);
    const std::string_view dayHalf = takeSuffix(text, dayHalves);
    const std::string_view body = trim(text);
    std::optional<std::string> spoken;
    if (body.find(':') != std::string_view::npos) {
        spoken = spell_colon_time(body, !dayHalf.empty());
    } else if (!dayHalf.empty()) {
        if (const std::size_t point = body.find('.'); point != std::string_view::npos) {
            const std::optional<std::uint32_t> hour = parse_u32(body.substr(0, point));
            const std::optional<std::uint32_t> minute = parse_u32(body.substr(point + 1));
            if (hour && minute && *hour <= 23 && *minute <= 59) spoken = spell_hour_minute(*hour, *minute, false);
        } else if (const std::optional<std::uint32_t> hour = parse_u32(body); hour && *hour < 24) {
            spoken = number_to_words(*hour);
        }
    }
    if (!spoken) return std::nullopt;
    if (!dayHalf.empty()) *spoken += " " + std::string(dayHalf);
    if (!zone.empty()) *spoken += " " + std::string(zone);
    return spoken;
}

}  // namespace verbalith::tn::en::time
