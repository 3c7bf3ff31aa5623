#include "kestrune/tts/shared/english_text_normalizer.hpp"

#include <algorithm>
#include <cstdint>
#include <vector>

#include "kestrune/shared/strict_integer.hpp"
#include "kestrune/tts/shared/english_addresses_and_equations.hpp"
#include "kestrune/tts/shared/english_capital_article.hpp"
#include "kestrune/tts/shared/english_format_specifiers.hpp"
#include "kestrune/tts/shared/english_number_ranges.hpp"
#include "kestrune/tts/shared/english_numeric_dates.hpp"
#include "kestrune/tts/shared/english_ordinal_suffix.hpp"
#include "kestrune/tts/shared/english_pronounceable_capitals.hpp"
#include "kestrune/tts/shared/english_roman_numerals.hpp"
#include "kestrune/tts/shared/english_street_abbreviation.hpp"
#include "kestrune/tts/shared/english_title_abbreviation.hpp"
#include "kestrune/tts/shared/english_unit_words.hpp"
#include "kestrune/tts/shared/english_written_signs.hpp"
#include "kestrune/tts/shared/match_rewrite.hpp"
#include "kestrune/tts/shared/verbalith_call.hpp"
#include "kestrune/tts/ssml/say_as_interpreter.hpp"
#include "platform/unicode/character_properties.hpp"
#include "platform/unicode/regex.hpp"
#include "platform/unicode/utf8.hpp"
#include "platform/unicode/words.hpp"
#include "platform/unicode/normalization.hpp"

namespace kestrune::tts {
namespace {

// The letter Z standing alone (Ctrl+Shift+Z, A to Z, the z axis) or among capitals spelled as
// letters (KMZ, XYZ, the TZ variable), which British English calls zed; a Z in a word or against
// a digit (Zip, ZIP, ZERO, 12:00Z) is left to the phonemizer. Spelled capitals are written
// letter by letter, as the phonemizer spells them, so that their Z can be the word.
std::string withBritishLetterNames(std::string text) {
    const auto inWord = [](char c) {
        const auto byte = static_cast<unsigned char>(c);
        return byte >= 0x80 || c == '\'' || (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
    };
    const auto capital = [](char c) { return c >= 'A' && c <= 'Z'; };
    for (std::size_t at = text.find_first_of("Zz"); at != std::string::npos; at = text.find_first_of("Zz", at + 1)) {
        std::size_t start = at, end = at + 1;
        while (start > 0 && inWord(text[start - 1])) --start;
        while (end < text.size() && inWord(text[end])) ++end;
        if (end - start == 1) {
            text.replace(at, 1, text[at] == 'Z' ? "Zed" : "zed");
            continue;
        }
        // Capitals a possessive may follow (KMZ's); their Z where the phonemizer spells them: no
        // vowel among up to five, or four or five it does not say as a word.
        std::size_t last = start;
        while (last < end && capital(text[last])) ++last;
        const std::string_view letters = std::string_view(text).substr(start, last - start);
        if ((last != end && text.compare(last, end - last, "'s") != 0) || letters.size() < 2 || letters.size() > 5) continue;
        const bool vowelless = letters.find_first_of("AEIOU") == std::string_view::npos;
        if (!vowelless && (letters.size() < 4 || EnglishPronounceableCapitals::saidAsWord(letters))) continue;
        std::string spelled;
        for (const char letter : letters) {
            if (!spelled.empty()) spelled += ' ';
            spelled += letter == 'Z' ? std::string("Zed") : std::string(1, letter);
        }
        text.replace(start, letters.size(), spelled);
        at = start + spelled.size() - 1;
    }
    return text;
}

using platform::unicode::Regex;
using Groups = std::vector<std::string>;
using Transform = std::function<std::optional<std::string>(const Groups&)>;

struct Patterns {
    Regex romanParenthesized{R"((?<!\p{L})\(([ivx]{1,7}|[IVX]{1,7})\)(?![\p{L}0-9]))"};
    // "^" at every line start.
    Regex romanEnumerator{R"((?m)(^[ \t]*|[;:,.]\s)([ivx]{1,7}|[IVX]{1,7})(\)(?![\p{L}0-9])|\.(?=\s)))"};
    Regex meridiemTime{R"((?<![A-Za-z0-9.,:])(1[0-2]|[1-9]):([0-5][0-9])\s*([AaPp])(?:\.[Mm]\.?|[Mm])(?![A-Za-z]))"};
    Regex decade{R"((?<![A-Za-z0-9.,:])'?([0-9]{4}|[0-9]{2})s(?![A-Za-z0-9]))"};
    Regex decimal{R"((?<![A-Za-z0-9.,:])([0-9]+)\.([0-9]+)(?![A-Za-z0-9])(?![.,:][0-9]))"};
    Regex ordinal{R"((?<![A-Za-z0-9.,:])([0-9]+)(st|nd|rd|th)(?![A-Za-z]))"};
    Regex leadingZero{R"((?<![A-Za-z0-9.,:])(0[0-9]+)(?![A-Za-z0-9])(?![.,:][0-9]))"};
    Regex year{R"((?<![A-Za-z0-9.,:])([0-9]{4})(?![A-Za-z0-9])(?![.,:][0-9]))"};
    Regex cardinal{R"((?<![A-Za-z0-9.,:])([0-9]+)(?![A-Za-z0-9])(?![.,:][0-9]))"};
    // The grammar's day half after a spoken time ("nine AM"); the lexicon reads "AM" as the verb.
    Regex spokenDayHalf{R"((?<=\p{Ll}) ([AP])M(?![\p{L}0-9]))"};
    // A number sign glued to the word it numbers (Bug#42, issue#7), which the grammar reads as a
    // name's "hash".
    Regex gluedNumberSign{R"((?<=\p{L}\p{L})#(?=[0-9]))"};
    // The full stop the grammar keeps after a word it wrote out for a shortened one, before a
    // comma (by Fri., Jan. 9 is "Friday., january ninth"): a sentence's end and a pause.
    Regex stopBeforeComma{R"((?<=\p{L}\p{L}\p{L})\.(?=[,;:]))"};
};

const Patterns& patterns() {
    static const Patterns compiled;
    return compiled;
}

bool containsDigit(std::string_view text) {
    for (std::size_t position = 0; position < text.size();) {
        if (platform::unicode::hasNumericType(platform::unicode::decodeNext(text, position))) return true;
    }
    return false;
}

std::string hyphensReplaced(std::string words) {
    std::replace(words.begin(), words.end(), '-', ' ');
    return words;
}

// Interpreter words with hyphens as spaces, or none when digits survived.
std::optional<std::string> spokenWords(std::string_view content, std::string_view interpretAs, bool replaceHyphens) {
    std::string words = SayAsInterpreter::interpret(content, interpretAs);
    if (replaceHyphens) words = hyphensReplaced(std::move(words));
    if (containsDigit(words)) return std::nullopt;
    return words;
}

// Every match of the input rewritten, no replacement searched again.
std::string apply(const Regex& regex, std::string_view text, const Transform& transform) {
    return rewritingMatches(regex, text, [&](const MatchGroups& groups) { return transform(Groups(groups.begin(), groups.end())); });
}

// Whether a numeral cannot be an ordinary word or letter (ii, iv, xi; not v, x, xx, I).
bool isSelfEvidentEnumerator(std::string_view numeral) {
    for (char c : numeral) {
        if (c >= 'A' && c <= 'Z') return false;
    }
    if (numeral == "i") return true;
    if (numeral.size() < 2) return false;
    return std::any_of(numeral.begin(), numeral.end(), [](char c) { return c != 'x'; });
}

std::vector<std::string> romanEnumeratorMatches(std::string_view text) {
    std::vector<std::string> numerals;
    auto collect = [&](const Regex& regex, std::size_t group) {
        for (const auto& match : regex.matches(text)) {
            if (!match.groups[group]) continue;
            const auto range = *match.groups[group];
            const std::string_view numeral = text.substr(range.lower, range.upper - range.lower);
            if (EnglishRomanNumerals::value(platform::unicode::asciiUppercased(numeral))) numerals.emplace_back(numeral);
        }
    };
    collect(patterns().romanParenthesized, 1);
    collect(patterns().romanEnumerator, 2);
    return numerals;
}

std::string pluralizeLastWord(std::string_view words) {
    std::vector<std::string> pieces;
    for (std::string_view piece : platform::unicode::splitDroppingEmpty(words, ' ')) pieces.emplace_back(piece);
    if (pieces.empty()) return std::string(words);
    std::string& last = pieces.back();
    if (last.ends_with('y')) {
        last.replace(last.size() - 1, 1, "ies");
    } else {
        last += 's';
    }
    std::string joined;
    for (const auto& piece : pieces) joined += (joined.empty() ? "" : " ") + piece;
    return joined;
}

std::optional<std::string> spellMeridiemTime(const Groups& groups) {
    const auto words = spokenWords(groups[1] + ":" + groups[2], "time", true);
    if (!words) return std::nullopt;
    const bool afternoon = groups[3] == "p" || groups[3] == "P";
    return *words + (afternoon ? " p m" : " a m");
}

std::optional<std::string> spellDecade(const Groups& groups) {
    const std::string& digits = groups[1];
    if (!digits.ends_with('0')) return std::nullopt;
    const auto value = parseStrictInteger(digits);
    if (!value || *value == 0) return std::nullopt;
    const auto words = spokenWords(digits, digits.size() == 4 ? "year" : "cardinal", true);
    if (!words || words->empty()) return std::nullopt;
    return pluralizeLastWord(*words);
}

std::optional<std::string> spellDecimal(const Groups& groups) {
    const auto integerWords = spokenWords(groups[1], "cardinal", true);
    if (!integerWords) return std::nullopt;
    const auto fractionWords = spokenWords(groups[2], "digits", false);
    if (!fractionWords) return std::nullopt;
    return *integerWords + " point " + *fractionWords;
}

std::optional<std::string> spellOrdinal(const Groups& groups) {
    const auto value = parseStrictInteger(groups[1]);
    if (!value) return std::nullopt;
    const std::string_view expected = englishOrdinalSuffix(*value);
    const std::string suffix = platform::unicode::asciiLowercased(groups[2]);
    if (suffix != expected) return std::nullopt;
    return spokenWords(groups[1], "ordinal", true);
}

std::optional<std::string> spellYear(const Groups& groups) {
    const auto value = parseStrictInteger(groups[1]);
    if (!value || *value < 1000 || *value > 2099) return std::nullopt;
    return spokenWords(groups[1], "year", true);
}

}  // namespace

std::string EnglishTextNormalizer::spellRomanEnumerators(std::string_view text) {
    const std::vector<std::string> candidates = romanEnumeratorMatches(text);
    if (candidates.empty()) return std::string(text);
    // A lone I or V is more likely a word or a letter than a numeral.
    const bool allowAmbiguous = candidates.size() >= 2;
    auto romanWords = [allowAmbiguous](const std::string& numeral) -> std::optional<std::string> {
        if (!allowAmbiguous && !isSelfEvidentEnumerator(numeral)) return std::nullopt;
        const auto value = EnglishRomanNumerals::value(platform::unicode::asciiUppercased(numeral));
        if (!value) return std::nullopt;
        return spokenWords(std::to_string(*value), "cardinal", true);
    };
    std::string result = apply(patterns().romanParenthesized, text, [&](const Groups& groups) -> std::optional<std::string> {
        const auto words = romanWords(groups[1]);
        if (!words) return std::nullopt;
        return "(" + *words + ")";
    });
    return apply(patterns().romanEnumerator, result, [&](const Groups& groups) -> std::optional<std::string> {
        const auto words = romanWords(groups[2]);
        if (!words) return std::nullopt;
        return groups[1] + *words + groups[3];
    });
}

std::string EnglishTextNormalizer::spellNumericForms(std::string_view text) {
    const Patterns& p = patterns();
    std::string result = apply(p.meridiemTime, text, spellMeridiemTime);
    result = apply(p.decade, result, spellDecade);
    result = apply(p.decimal, result, spellDecimal);
    result = apply(p.ordinal, result, spellOrdinal);
    result = apply(p.leadingZero, result, [](const Groups& groups) { return spokenWords(groups[1], "digits", false); });
    result = apply(p.year, result, spellYear);
    return apply(p.cardinal, result, [](const Groups& groups) { return spokenWords(groups[1], "cardinal", true); });
}

std::string EnglishTextNormalizer::normalizeForFrontend(std::string_view text, EnglishDialect dialect) {
    return normalizeForFrontend(text, [](std::string_view input) { return verbalithNormalize(input, "en"); }, dialect);
}

std::string EnglishTextNormalizer::spellAddressesAndEquations(std::string_view text) {
    return EnglishAddressesAndEquations::spell(text);
}

std::string EnglishTextNormalizer::normalizeForFrontend(std::string_view text, const FiniteStateNormalizer& finiteState,
                                                       EnglishDialect dialect) {
    // Streets and titles first: the grammar reads every "St." as saint and drops "Col.". The
    // grammar reads roman numerals after names and numbering words itself, but no address or
    // equation: Verbalith's readers of those say them first. Dates and powers of units before
    // all: the grammar reads every date month first and leaves m² as it is. A package's relation
    // to a version before those, which would read its parts as theirs.
    // Format conversions before all, whose digits and signs no other reading may take (%5.2f);
    // then the signs the grammar drops or misreads (362,27€, 8va, ⇧F5, =SUM(A1:A10)).
    const std::string dated = EnglishUnitWords::spellPowers(
        EnglishNumericDates::spell(EnglishNumberRanges::spellVersionRelations(EnglishWrittenSigns::say(EnglishFormatSpecifiers::spell(text))), dialect),
        dialect);
    // Ranges after the equations, whose minus signs they are not: the grammar reads "5-12" as
    // "five - twelve" and "5-12 may" as a date.
    std::string spelled = spellRomanEnumerators(EnglishTitleAbbreviation::spell(
        EnglishStreetAbbreviation::spell(EnglishNumberRanges::spell(spellAddressesAndEquations(dated)))));
    // A change by the grammar is final, digits left in it or not.
    if (spelled.find('#') != std::string::npos) spelled = patterns().gluedNumberSign.replacingMatches(spelled, " #");
    std::optional<std::string> spoken = finiteState(spelled);
    if (!spoken || *spoken == spelled) spoken = spellNumericForms(spelled);
    if (spoken->find(".,") != std::string::npos || spoken->find(".;") != std::string::npos ||
        spoken->find(".:") != std::string::npos)
        spoken = patterns().stopBeforeComma.replacingMatches(*spoken, "");
    // A field taken by name and a template's placeholder, which the grammar keeps as written, once
    // the grammar has read the rest; a numbered one after it too, which would make the grammar
    // read the sentence whole instead of around it.
    spoken = EnglishFormatSpecifiers::spellNumberedPlaceholders(
        EnglishFormatSpecifiers::spellPlaceholders(EnglishFormatSpecifiers::spellNamedFields(*spoken)));
    const std::string lettered = apply(patterns().spokenDayHalf, *spoken, [](const Groups& groups) {
        return std::optional<std::string>(" " + groups[1] + " M");
    });
    std::string read = EnglishUnitWords::inDialect(EnglishCapitalArticle::read(lettered), dialect);
    return dialect == EnglishDialect::british ? withBritishLetterNames(std::move(read)) : read;
}

}  // namespace kestrune::tts
