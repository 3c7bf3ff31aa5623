// Japanese written-to-spoken dates, always spoken year, month, day in romaji:
// decades ("1990s" is "sen kyuu hyaku kyuu juu nen dai"), kanji dates ("2024年3月15日"),
// English month names ("March 15, 2024") and numeric dates year first ("2024/03/15").
// Days 1 to 10, 14, 20 and 24 have words of their own ("tsuitachi", "juu yokka").
// A span with text the reading would lose (after "日", a year that is no number)
// declines.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace verbalith::tn::ja::date {

std::optional<std::string> parse(std::string_view span);

// The number words and "gatsu": "yon gatsu".
std::string month_to_romaji(std::uint32_t month);

// "tsuitachi", "hatsuka", "juu ichi nichi".
std::string day_to_romaji(std::uint32_t day);

}  // namespace verbalith::tn::ja::date
