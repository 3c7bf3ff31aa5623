#include "kestrune/tts/shared/english_number_ranges.hpp"

#include <algorithm>
#include <optional>

#include "kestrune/tts/shared/match_rewrite.hpp"
#include "platform/unicode/regex.hpp"

namespace kestrune::tts {

std::string EnglishNumberRanges::spell(std::string_view text, bool spaced) {
    // A package's version in the brackets of a change log's heading, between the package's name
    // opening the line and its distributions and urgency (nettle (1.15-3) unstable; urgency=low):
    // the hyphen before the revision is its dash, an epoch's colon a colon, where the version
    // would read as a range or a time.
    static const platform::unicode::Regex heading(
        R"((?m)^([a-z0-9][a-z0-9+.-]* \()(?:([0-9]+):)?([0-9][0-9A-Za-z.+~]*)-([0-9A-Za-z.+~]+)(?=\) [a-z][a-z-]*(?: [a-z][a-z-]*)*; urgency=))");
    std::string headed;
    if (text.find("; urgency=") != std::string_view::npos) {
        headed = rewritingMatches(heading, text, [](const MatchGroups& g) -> std::optional<std::string> {
            return std::string(g[1]) + (g[2].empty() ? std::string() : std::string(g[2]) + " colon ") + std::string(g[3]) +
                   " dash " + std::string(g[4]);
        });
        text = headed;
    }
    static const platform::unicode::Regex range(
        R"((?<![0-9.,:/-])([0-9](?:[0-9,.]*[0-9])?(?::[0-5][0-9])?)(?:([ ]?[–—][ ]?)|-(?![0-9]+-))([0-9](?:[0-9,.]*[0-9])?(?::[0-5][0-9])?)(?![0-9]|[-–/:][0-9]|[ ]*[=+×÷*/^]))");
    return rewritingMatches(range, text, [spaced](const MatchGroups& groups) -> std::optional<std::string> {
        const bool hyphen = groups[2].empty();
        if (hyphen && groups[1].size() == 3 && groups[3].size() == 4) return std::nullopt;
        // A hyphen after a version of two points or more is no range but the written dash
        // before its revision (1.2.5-1, 2.4.19-1, 1.0.0-0.1); the readers after would take it
        // for a minus or a date's.
        const auto points = [](std::string_view side) { return std::count(side.begin(), side.end(), '.'); };
        const bool revision = hyphen && (points(groups[1]) > 1 || points(groups[3]) > 1);
        const std::string range = std::string(groups[1]) + (revision ? " dash " : " to ") + std::string(groups[3]);
        return spaced ? " " + range + " " : range;
    });
}

}  // namespace kestrune::tts
