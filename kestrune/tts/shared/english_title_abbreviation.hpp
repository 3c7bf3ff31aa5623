// Abbreviations the English front ends spell before the normalizer's own rules see them:
// a title before a capitalised name (Col. Mustard, Lt. Col. Harris, Sen. Warren, Mt. Everest) and
// a word before a number (Apt. 4B, Vol. 2, Fig. 3, pp. 10, Ch. IV). The title and the numbered word lose
// their period, which would otherwise end a sentence in the middle of a name. Est before a
// capitalised word is estimated (Est Tax Quarter, Est. Time Left), not the lexicon's estate. The
// titles both the finite-state grammar and the LuxTts table read (Dr., Mr., Mrs., Ms., Gen., Capt., Lt., Sgt.,
// Rev., St.) stay for them. Pure; the expressions are compiled once.
//
//   EnglishTitleAbbreviation::spell("Col. Mustard in Apt. 4");  // "Colonel Mustard in apartment 4"
#pragma once

#include <string>
#include <string_view>
#include <utility>

#include "platform/unicode/regex.hpp"

namespace kestrune::tts {

struct EnglishTitleAbbreviation {
    static std::string spell(std::string_view text) {
        static const std::pair<std::string_view, std::string_view> titles[] = {
            {"Adm", "Admiral"},   {"Brig", "Brigadier"},  {"Cdr", "Commander"},     {"Cmdr", "Commander"},
            {"Col", "Colonel"},   {"Cpl", "Corporal"},    {"Est", "Estimated"},     {"Gov", "Governor"},
            {"Hon", "Honorable"},
            {"Insp", "Inspector"}, {"Maj", "Major"},      {"Mt", "Mount"},          {"Pres", "President"},
            {"Prof", "Professor"}, {"Pvt", "Private"},    {"Rep", "Representative"}, {"Sen", "Senator"},
            {"Supt", "Superintendent"}};
        static const std::pair<std::string_view, std::string_view> numbered[] = {
            {"Apt", "apartment"}, {"Bldg", "building"}, {"Ch", "chapter"}, {"ch", "chapter"}, {"Ext", "extension"},
            {"ext", "extension"}, {"Fig", "figure"},    {"fig", "figure"}, {"No", "number"},  {"Nos", "numbers"},
            {"Rm", "room"},       {"Ste", "suite"},     {"Vol", "volume"}, {"vol", "volume"}, {"pp", "pages"},
            {"p", "page"}};
        // A title with or without its period, before a capitalised word; a numbered word with its
        // period before a number (Apt and Rm also without one), or before a roman numeral where it
        // numbers parts (Ch., Vol.): after No. or Fig. an I is the pronoun.
        static const platform::unicode::Regex title(R"((?<![\p{L}\p{N}.'’])([A-Z][a-z]{1,3})(\.)?+[ \t]+(?=\p{Lu}))");
        static const platform::unicode::Regex number(
            R"((?<![\p{L}\p{N}.'’])([A-Za-z]{1,4})(\.)?+[ \t]*(?=([0-9])|[IVXLC]+\b))");
        std::string out = replace(text, title, titles, false);
        return replace(out, number, numbered, true);
    }

private:
    // Whether a word of the table stands whole in the text after no ASCII letter or digit, a
    // numbered one with its period (Apt and Rm also without): every reading starts so, and most
    // lines hold none, so the search is skipped in them. One pass over the words, of which only
    // those of four letters or fewer are compared.
    template <std::size_t N>
    static bool holdsAny(std::string_view text, const std::pair<std::string_view, std::string_view> (&table)[N],
                         bool numbered) {
        const auto letter = [](char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); };
        for (std::size_t at = 0; at < text.size();) {
            if (!letter(text[at])) {
                ++at;
                continue;
            }
            std::size_t end = at + 1;
            while (end < text.size() && letter(text[end])) ++end;
            if (end - at <= 4 && (at == 0 || text[at - 1] < '0' || text[at - 1] > '9')) {
                const std::string_view word = text.substr(at, end - at);
                for (const auto& [abbreviation, expansion] : table) {
                    if (abbreviation != word) continue;
                    const bool period = numbered && abbreviation != "Apt" && abbreviation != "Rm";
                    if (!period || (end < text.size() && text[end] == '.')) return true;
                }
            }
            at = end;
        }
        return false;
    }

    template <std::size_t N>
    static std::string replace(std::string_view text, const platform::unicode::Regex& regex,
                               const std::pair<std::string_view, std::string_view> (&table)[N], bool numbered) {
        if (!holdsAny(text, table, numbered)) return std::string(text);
        std::string out;
        std::size_t copied = 0;
        for (const auto& match : regex.matches(text)) {
            const auto word = *match.groups[1];
            const std::string_view written = text.substr(word.lower, word.upper - word.lower);
            const bool period = match.groups[2].has_value();
            // Without a period only Apt and Rm count before a number: "p 5" or "No 5" may be words.
            if (numbered && !period && written != "Apt" && written != "Rm") continue;
            const bool roman = numbered && !match.groups[3];
            if (roman && written != "Ch" && written != "ch" && written != "Vol" && written != "vol") continue;
            const std::string_view* spoken = nullptr;
            for (const auto& [abbreviation, expansion] : table)
                if (abbreviation == written) spoken = &expansion;
            if (spoken == nullptr) continue;
            out.append(text.substr(copied, word.lower - copied));
            out += *spoken;
            out += ' ';
            copied = match.range().upper;
        }
        out.append(text.substr(copied));
        return out;
    }
};

}  // namespace kestrune::tts
