// A street type abbreviated after a capitalised word names a street (Main St., Baker St, Elm Rd.,
// Fifth Ave): the English normalizers write it out (Street, Road, Avenue) before their own rules
// read every St as "saint". St stays when a capitalised word follows it, as a saint's name does
// (Visit St. Louis). Dr is left alone: "The Dr. said" is a doctor. Its period
// stays only where it ends a sentence (at the end of the text or before a capital). Pure; the
// expression is compiled once.
//
//   EnglishStreetAbbreviation::spell("Main St. is closed");  // "Main Street is closed"
#pragma once

#include <algorithm>
#include <iterator>
#include <string>
#include <string_view>
#include <utility>

#include "platform/unicode/regex.hpp"

namespace kestrune::tts {

struct EnglishStreetAbbreviation {
    static std::string spell(std::string_view text) {
        static const std::pair<std::string_view, std::string_view> types[] = {
            {"St", "Street"}, {"Rd", "Road"},    {"Ave", "Avenue"},  {"Blvd", "Boulevard"}, {"Ln", "Lane"},
            {"Ct", "Court"},   {"Pl", "Place"},    {"Hwy", "Highway"},    {"Pkwy", "Parkway"},
            {"Sq", "Square"}};
        // The period is taken possessively, so "St. Louis" cannot match as "St" before ". Louis".
        static const platform::unicode::Regex street(
            R"(\b(\p{Lu}[\p{L}'’]*[ \t]+)(St|Rd|Ave|Blvd|Ln|Ct|Pl|Hwy|Pkwy|Sq)\b(\.)?+)");
        static const platform::unicode::Regex capitalFollows(R"(^[ \t]*\p{Lu})");
        // Few texts hold a street type after a blank, and the search of each text was the cost.
        const auto afterBlank = [&](std::string_view type) {
            for (std::size_t at = text.find(type, 1); at != std::string_view::npos; at = text.find(type, at + 1))
                if (text[at - 1] == ' ' || text[at - 1] == '\t') return true;
            return false;
        };
        if (std::none_of(std::begin(types), std::end(types), [&](const auto& type) { return afterBlank(type.first); }))
            return std::string(text);
        std::string out;
        std::size_t copied = 0;
        for (const auto& match : street.matches(text)) {
            const auto word = *match.groups[1];
            const auto type = *match.groups[2];
            const auto whole = match.range();
            const std::string_view written = text.substr(type.lower, type.upper - type.lower);
            const std::string_view rest = text.substr(whole.upper);
            const bool capitalNext = capitalFollows.firstMatch(rest, 0, rest.size()).has_value();
            if (written == "St" && capitalNext) continue;
            const bool endsSentence = rest.find_first_not_of(" \t\r\n") == std::string_view::npos || capitalNext;
            std::string_view spoken;
            for (const auto& [abbreviation, expansion] : types)
                if (abbreviation == written) spoken = expansion;
            out.append(text.substr(copied, word.upper - copied));
            out += spoken;
            if (match.groups[3] && endsSentence) out += '.';
            copied = whole.upper;
        }
        out.append(text.substr(copied));
        return out;
    }
};

}  // namespace kestrune::tts
