#include "kestrune/tts/shared/english_number_ranges.hpp"

#include <optional>

#include "kestrune/tts/shared/match_rewrite.hpp"
#include "platform/unicode/regex.hpp"

namespace kestrune::tts {

std::string EnglishNumberRanges::spell(std::string_view text, bool spaced) {
    static const platform::unicode::Regex range(
        R"((?<![0-9.,:/-])([0-9](?:[0-9,.]*[0-9])?(?::[0-5][0-9])?)(?:([ ]?[–—][ ]?)|-(?![0-9]+-))([0-9](?:[0-9,.]*[0-9])?(?::[0-5][0-9])?)(?![0-9]|[-–/:][0-9]|[ ]*[=+×÷*/^]))");
    return rewritingMatches(range, text, [spaced](const MatchGroups& groups) -> std::optional<std::string> {
        const bool hyphen = groups[2].empty();
        if (hyphen && groups[1].size() == 3 && groups[3].size() == 4) return std::nullopt;
        const std::string range = std::string(groups[1]) + " to " + std::string(groups[3]);
        return spaced ? " " + range + " " : range;
    });
}

}  // namespace kestrune::tts
