// "St" or "St." after a capitalised word names a street (Main St., Baker St), unless a capitalised
// word follows it, as a saint's name does (Visit St. Louis): the English normalizers write such
// an abbreviation "Street" before their own rules read every St as "saint". Its period stays only
// where it ends the text, as the sentence's own. Pure; the expression is compiled once.
//
//   EnglishStreetAbbreviation::spell("Main St. is closed");  // "Main Street is closed"
#pragma once

#include <string>
#include <string_view>

#include "platform/unicode/regex.hpp"

namespace kestrune::tts {

struct EnglishStreetAbbreviation {
    static std::string spell(std::string_view text) {
        // The period is taken possessively, so "St. Louis" cannot match as "St" before ". Louis".
        static const platform::unicode::Regex street(R"(\b(\p{Lu}[\p{L}'’]*[ \t]+)St\b(\.)?+(?![ \t]*\p{Lu}))");
        std::string out;
        std::size_t copied = 0;
        for (const auto& match : street.matches(text)) {
            const auto word = *match.groups[1];
            const auto whole = match.range();
            const bool periodEndsText =
                match.groups[2] && text.find_first_not_of(" \t\r\n", whole.upper) == std::string_view::npos;
            out.append(text.substr(copied, word.upper - copied));
            out += periodEndsText ? "Street." : "Street";
            copied = whole.upper;
        }
        out.append(text.substr(copied));
        return out;
    }
};

}  // namespace kestrune::tts
