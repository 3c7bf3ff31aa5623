#include "verbalith/tn/zh/ordinal.hpp"

#include "verbalith/core/text.hpp"
#include "verbalith/tn/shared/number_taggers.hpp"
#include "verbalith/tn/zh/number_words.hpp"

namespace verbalith::tn::zh::ordinal {

namespace {

constexpr std::string_view prefix = "\xE7\xAC\xAC";  // 第

std::string_view digitsOf(std::string_view trimmed) {
    if (trimmed.starts_with(prefix)) return trim(trimmed.substr(prefix.size()));
    // Each ending ends in "t", "d" or "h": a span ending otherwise is not compared with them.
    if (trimmed.empty() || std::string_view("tdh").find(trimmed.back()) == std::string_view::npos) return {};
    for (const std::string_view ending : {"st", "nd", "rd", "th"}) {
        if (trimmed.ends_with(ending)) return trimmed.substr(0, trimmed.size() - ending.size());
    }
    return {};
}

}  // namespace

std::optional<std::string> parse(std::string_view span) {
    const std::optional<std::int64_t> value = parse_int64_digits(digitsOf(trim(span)));
    if (!value || *value < 1) return std::nullopt;
    return "di " + number_to_words(*value);
}

}  // namespace verbalith::tn::zh::ordinal
