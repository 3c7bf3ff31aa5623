// Roman numerals the English front ends read as a speaker does, written in digits for the front
// end's own number reading: after a name that kings, queens and popes carry the ordinal (Henry
// VIII is "Henry the 8th"), after a word that numbers things or another capitalised word the
// cardinal (World War II is "World War 2", Apollo XI "Apollo 11"). Single letters (Malcolm X,
// Plan C) count only after those names and words; L, C, D and M (the Beatles CD) only after those
// words and never alone (Medicare Part D, Class C). In lower case only "chapter" and "volume",
// which the title pass writes, take a numeral: "the book I read" keeps its pronoun. The names and
// numbering words are those Verbalith reads numerals after. Pure; the expressions are compiled
// once.
//
//   EnglishRomanNumerals::read("Henry VIII saw World War II");  // "Henry the 8th saw World War 2"
#pragma once

#include <algorithm>
#include <optional>
#include <string>
#include <string_view>

#include "kestrune/tts/shared/english_ordinal_suffix.hpp"
#include "kestrune/tts/shared/match_rewrite.hpp"
#include "platform/unicode/regex.hpp"
#include "verbalith/tn/en/roman.hpp"
#include "verbalith/tn/shared/roman_numerals.hpp"

namespace kestrune::tts {

struct EnglishRomanNumerals {
    // The value of a numeral in its usual form (XIV, not XIIII), or none.
    static std::optional<int> value(std::string_view numeral) { return verbalith::tn::roman_value(numeral); }

    static std::string read(std::string_view text) {
        static const platform::unicode::Regex named(R"(\b(\p{L}\p{Ll}+)[ ]+([IVXLCDM]+)\b(?!['’.]?\p{L}))");
        // Few texts hold a numeral after a space, and the search of each text was the cost.
        if (!mayHoldNumeral(text)) return std::string(text);
        return rewritingMatches(named, text, [](const MatchGroups& g) -> std::optional<std::string> {
            const std::string_view word = g[1];
            const std::string_view numeral = g[2];
            const auto number = value(numeral);
            if (!number) return std::nullopt;
            const bool keyword = verbalith::tn::en::roman::is_numbering_word(word);
            if (!keyword && word[0] >= 'a' && word[0] <= 'z') return std::nullopt;
            const bool regnal = verbalith::tn::en::roman::is_regnal_name(word);
            const bool hundreds = numeral.find_first_of("LCDM") != std::string_view::npos;
            if (hundreds && (!keyword || numeral.size() == 1)) return std::nullopt;
            if (numeral.size() == 1 && !keyword && !regnal) return std::nullopt;
            if (regnal) return std::string(word) + " the " + ordinalDigits(*number);
            return std::string(word) + " " + std::to_string(*number);
        });
    }

private:
    // Whether a space stands before a run of numeral letters that no ASCII letter, digit or
    // underscore ends: a cheap necessary test for the expression.
    static bool mayHoldNumeral(std::string_view text) {
        const auto numeralLetter = [](char c) { return std::string_view("IVXLCDM").find(c) != std::string_view::npos; };
        for (std::size_t at = text.find(' '); at != std::string_view::npos; at = text.find(' ', at + 1)) {
            std::size_t end = at + 1;
            while (end < text.size() && numeralLetter(text[end])) ++end;
            if (end == at + 1) continue;
            if (end == text.size()) return true;
            const char next = text[end];
            const bool joins = (next >= 'a' && next <= 'z') || (next >= 'A' && next <= 'Z') || (next >= '0' && next <= '9') || next == '_';
            if (!joins) return true;
        }
        return false;
    }

    static std::string ordinalDigits(int number) { return std::to_string(number) + std::string(englishOrdinalSuffix(number)); }
};

}  // namespace kestrune::tts
