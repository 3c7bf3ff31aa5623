#include "verbalith/tn/ja/ordinal.hpp"

#include "verbalith/core/text.hpp"
#include "verbalith/tn/ja/number_words.hpp"

namespace verbalith::tn::ja::ordinal {

namespace {

constexpr std::string_view dai = "\xE7\xAC\xAC";  // 第

std::optional<std::string> spoken(std::string_view digits) {
    const std::optional<std::int64_t> value = readable_value(digits);
    if (!value || *value < 1) return std::nullopt;
    return "dai " + number_to_words(*value);
}

}  // namespace

std::optional<std::string> parse(std::string_view span) {
    const std::string_view trimmed = trim(span);
    if (trimmed.starts_with(dai)) {
        if (std::optional<std::string> out = spoken(trimmed.substr(dai.size()))) return out;
    }
    // Each suffix ends in "t", "d" or "h": a span ending otherwise is not compared with them.
    if (trimmed.size() < 3 || std::string_view("tdh").find(trimmed.back()) == std::string_view::npos) return std::nullopt;
    for (const std::string_view suffix : {"st", "nd", "rd", "th"}) {
        if (trimmed.ends_with(suffix)) return spoken(trimmed.substr(0, trimmed.size() - suffix.size()));
    }
    return std::nullopt;
}

}  // namespace verbalith::tn::ja::ordinal
