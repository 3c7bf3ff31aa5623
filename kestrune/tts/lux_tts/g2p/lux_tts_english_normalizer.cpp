#include "kestrune/tts/lux_tts/g2p/lux_tts_english_normalizer.hpp"

#include <algorithm>
#include <array>
#include <iterator>
#include <cctype>
#include <bitset>
#include <functional>
#include <optional>

#include "kestrune/shared/strict_integer.hpp"
#include "kestrune/tts/shared/english_addresses_and_equations.hpp"
#include "kestrune/tts/shared/english_capital_article.hpp"
#include "kestrune/tts/shared/english_format_specifiers.hpp"
#include "kestrune/tts/shared/english_number_ranges.hpp"
#include "kestrune/tts/shared/english_number_words.hpp"
#include "kestrune/tts/shared/english_numeric_dates.hpp"
#include "kestrune/tts/shared/english_roman_numerals.hpp"
#include "kestrune/tts/shared/english_street_abbreviation.hpp"
#include "kestrune/tts/shared/english_title_abbreviation.hpp"
#include "kestrune/tts/shared/english_unit_words.hpp"
#include "kestrune/tts/shared/english_written_signs.hpp"
#include "verbalith/tn/en/number_words.hpp"
#include "verbalith/tn/en/sentence_context.hpp"
#include "verbalith/tn/en/whitelist.hpp"
#include "kestrune/tts/shared/match_rewrite.hpp"
#include "kestrune/tts/shared/verbalith_call.hpp"

namespace kestrune::tts {
namespace {

using platform::unicode::Regex;

void replaceAll(std::string& text, std::string_view from, std::string_view to) {
    for (std::size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
        text.replace(at, from.size(), to);
}

using Groups = MatchGroups;
using kestrune::parseStrictInteger;

// Every match rewritten by `transform` of its groups.
std::string replace(const Regex& regex, std::string_view text, const std::function<std::string(const Groups&)>& transform) {
    return rewritingMatches(regex, text, [&](const Groups& groups) { return std::optional<std::string>(transform(groups)); });
}

std::string expandNumber(int64_t n) {
    using N = LuxTtsEnglishNormalizer;
    if (n >= 1001 && n <= 2999) {
        if (n == 2000) return " two thousand ";
        if (n > 2000 && n < 2010) return " two thousand " + N::cardinalWords(n % 100) + " ";
        if (n % 100 == 0) return " " + N::cardinalWords(n / 100) + " hundred ";
        if (n % 100 < 10) return " " + N::cardinalWords(n / 100) + " oh " + N::cardinalWords(n % 100) + " ";
        return " " + N::cardinalWords(n / 100) + " " + N::cardinalWords(n % 100) + " ";
    }
    return " " + N::cardinalWords(n) + " ";
}

// A run too long for 64 bits (an order or account number) is read digit by digit.
std::string expandDigitRun(std::string_view digits) {
    if (auto value = parseStrictInteger(digits)) return expandNumber(*value);
    return " " + verbalith::tn::en::spell_digits(digits) + " ";
}

std::string expandDollars(std::string_view amount) {
    std::vector<std::string_view> pieces;
    for (std::size_t from = 0;;) {
        const auto dot = amount.find('.', from);
        pieces.push_back(amount.substr(from, dot == std::string_view::npos ? std::string_view::npos : dot - from));
        if (dot == std::string_view::npos) break;
        from = dot + 1;
    }
    if (pieces.size() > 2) return " " + std::string(amount) + " dollars ";
    const int64_t dollars = parseStrictInteger(pieces[0]).value_or(0);
    const int64_t cents = pieces.size() > 1 ? parseStrictInteger(pieces[1]).value_or(0) : 0;
    const std::string dollarUnit = dollars == 1 ? "dollar" : "dollars";
    const std::string centUnit = cents == 1 ? "cent" : "cents";
    if (dollars != 0 && cents != 0)
        return " " + std::to_string(dollars) + " " + dollarUnit + ", " + std::to_string(cents) + " " + centUnit + " ";
    if (dollars != 0) return " " + std::to_string(dollars) + " " + dollarUnit + " ";
    if (cents != 0) return " " + std::to_string(cents) + " " + centUnit + " ";
    return " zero dollars ";
}

std::string expandFraction(int64_t numerator, int64_t denominator) {
    return " " + englishFractionWords(numerator, denominator) + " ";
}

struct NumberPatterns {
    Regex pounds{"£([0-9\\,]*[0-9]+)"};
    Regex dollars{"\\$([0-9\\.\\,]*[0-9]+)"};
    Regex fraction{"([0-9]+)/([0-9]+)"};
    Regex decimal{"([0-9]+(?:\\.[0-9]+)+)"};  // and a version's or an address's points
    // One digit before the sign: the same matches as [0-9.,]*[0-9]+%, which tried each split of a
    // long run of digits at each of its starts (its cube).
    Regex percent{"([0-9\\.\\,]*[0-9]%)"};
    Regex ordinal{"[0-9]+(st|nd|rd|th)"};
    Regex number{"[0-9]+"};
};

const NumberPatterns& numberPatterns() {
    static const NumberPatterns patterns;
    return patterns;
}

std::string normalizedPiece(std::string_view text) {
    using N = LuxTtsEnglishNormalizer;
    // Units before the abbreviations, which read a lone "ft" as fort.
    // Numeric dates and powers of units before the passes that would read their digits apart.
    // Then the numbers that the words beside them read (an emergency number beside "call", 120/80
    // as one reading over another), by the rule the other front ends read them with.
    // Addresses and equations as the other front ends read them, once the dates are words; a
    // package's relation to a version before the dates, as they read it; format conversions
    // (%5.2f, %(count)d) before all, then the signs read apart (362,27€, 8va, ⇧F5).
    const std::string dated = EnglishAddressesAndEquations::spell(verbalith::tn::en::context::read_numbers_beside_words(
        EnglishUnitWords::spellPowers(
            EnglishNumericDates::spell(EnglishNumberRanges::spellVersionRelations(EnglishWrittenSigns::say(EnglishFormatSpecifiers::spellNumberedPlaceholders(EnglishFormatSpecifiers::spellPlaceholders(EnglishFormatSpecifiers::spellNamedFields(EnglishFormatSpecifiers::spell(N::mapPunctuations(text))))))), EnglishDialect::american),
            EnglishDialect::american)));
    const std::string words = N::expandCalendarAbbreviations(N::expandAbbreviations(N::spellUnits(dated)));
    // The article "A" by the rule the other front ends read it with, once the numbers are words
    // (A 5-star hotel); an "A" left in capitals is the letter.
    return EnglishCapitalArticle::read(N::normalizeNumbers(EnglishRomanNumerals::read(words)));
}

}  // namespace

std::string LuxTtsEnglishNormalizer::normalize(std::string_view text, const std::stop_token& stop) {
    return normalizePieceByPiece(text, "en", stop, [](std::string_view piece) { return std::optional(normalizedPiece(piece)); });
}

std::string LuxTtsEnglishNormalizer::mapPunctuations(std::string_view text) {
    static constexpr std::array<std::pair<std::string_view, std::string_view>, 15> table = {{
        {"，", ","}, {"。", "."}, {"！", "!"}, {"？", "?"}, {"；", ";"}, {"：", ":"}, {"、", ","}, {"‘", "'"},
        {"“", "\""}, {"”", "\""}, {"’", "'"}, {"⋯", "…"}, {"···", "…"}, {"・・・", "…"}, {"...", "…"}}};
    std::string out(text);
    for (const auto& [from, to] : table) replaceAll(out, from, to);
    return out;
}

namespace {

// Title and Latin abbreviations the voice would spell, lower case.
constexpr std::array<std::pair<const char*, const char*>, 20> kAbbreviations = {{
    {"mrs", "missus"}, {"mr", "mister"}, {"dr", "doctor"}, {"st", "saint"}, {"co", "company"},
    {"jr", "junior"}, {"maj", "major"}, {"gen", "general"}, {"drs", "doctors"}, {"rev", "reverend"},
    {"lt", "lieutenant"}, {"hon", "honorable"}, {"sgt", "sergeant"}, {"capt", "captain"}, {"esq", "esquire"},
    {"ltd", "limited"}, {"col", "colonel"}, {"ft", "fort"}, {"etc", "et cetera"}, {"btw", "by the way"}}};

// Which abbreviations the text holds where no ASCII letter, digit or joiner touches them: a
// cheap necessary test before their expressions run, in one pass over the words of the text
// (a search for each was the larger part of reading most lines).
std::bitset<kAbbreviations.size()> standingAbbreviations(std::string_view text) {
    const auto joins = [](char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_'; };
    std::bitset<kAbbreviations.size()> standing;
    for (std::size_t start = 0; start < text.size();) {
        if (!joins(text[start])) {
            ++start;
            continue;
        }
        std::size_t end = start;
        while (end < text.size() && joins(text[end])) ++end;
        if (end - start >= 2 && end - start <= 4 && (start == 0 || text[start - 1] != '-')) {
            char lower[4];
            for (std::size_t k = start; k < end; ++k)
                lower[k - start] = text[k] >= 'A' && text[k] <= 'Z' ? static_cast<char>(text[k] - 'A' + 'a') : text[k];
            const std::string_view word(lower, end - start);
            for (std::size_t i = 0; i < kAbbreviations.size(); ++i)
                if (word == kAbbreviations[i].first) standing.set(i);
        }
        start = end;
    }
    return standing;
}

}  // namespace

const std::vector<std::pair<Regex, std::string>>& LuxTtsEnglishNormalizer::abbreviations() {
    static const auto rules = [] {
        std::vector<std::pair<Regex, std::string>> compiled;
        for (const auto& [abbreviation, expansion] : kAbbreviations) {
            // Verbalith's English says the titles and words it knows ("Mrs." misses); ours only
            // what it lacks.
            std::string key = std::string(abbreviation) + ".";
            key[0] = static_cast<char>(key[0] - 'a' + 'A');
            const std::string spoken = verbalith::tn::en::whitelist::lookup(key).value_or(expansion);
            // Not a piece of a hyphenated word (ST-Link, DR-DOS, co-op, FT-8). Each letter in
            // either case by a class of its own: (?i) over the letter classes took ICU 50 million
            // instructions a rule to close under case, on the first text read.
            std::string letters;
            for (const char c : std::string_view(abbreviation))
                letters += std::string("[") + static_cast<char>(c - 'a' + 'A') + c + "]";
            // A title's full stop goes with it before the name: kept, it ended a sentence inside
            // the name (doctor. Patel), a pause and a falling tone.
            static constexpr std::string_view endingPhrase[] = {"co", "jr", "ltd", "etc", "esq", "btw"};
            const bool beforeName = std::find(std::begin(endingPhrase), std::end(endingPhrase), abbreviation) == std::end(endingPhrase);
            const std::string stop = beforeName ? "(?:\\.(?=[ \\t]+\\p{Lu}))?" : "";
            compiled.emplace_back(
                Regex("(?<![\\p{L}\\p{N}_-])" + letters + "(?![\\p{L}\\p{N}_]|-[\\p{L}\\p{N}])" + stop), spoken);
        }
        return compiled;
    }();
    return rules;
}

namespace {

// "e.g." and "i.e." (either first letter in capitals) in Verbalith's words, "for example" and
// "that is": the voice spelled their letters. Not inside a longer run of letters and points.
std::string latinAbbreviationsSaid(std::string text) {
    const auto joins = [](char c) { return std::isalnum(static_cast<unsigned char>(c)) != 0 || c == '.'; };
    for (const std::string_view key : {"i.e.", "e.g."}) {
        const std::string_view tail = key.substr(1);
        const std::string spoken = *verbalith::tn::en::whitelist::lookup(key);
        for (std::size_t at = text.find(tail); at != std::string::npos; at = text.find(tail, at + 1)) {
            if (at == 0 || std::tolower(static_cast<unsigned char>(text[at - 1])) != key[0]) continue;
            const std::size_t start = at - 1, end = at + tail.size();
            if ((start > 0 && joins(text[start - 1])) || (end < text.size() && std::isalnum(static_cast<unsigned char>(text[end]))))
                continue;
            text.replace(start, key.size(), spoken);
            at = start + spoken.size() - 1;
        }
    }
    return text;
}

}  // namespace

std::string LuxTtsEnglishNormalizer::expandAbbreviations(std::string_view text) {
    std::string out = EnglishTitleAbbreviation::spell(EnglishStreetAbbreviation::spell(text));
    if (out.find(".e.") != std::string::npos || out.find(".g.") != std::string::npos) out = latinAbbreviationsSaid(std::move(out));
    // Most texts hold none of them: look for the letters before running an expression. No
    // expansion is an abbreviation, so what the text held before the first runs still holds.
    const auto& rules = abbreviations();
    const auto standing = standingAbbreviations(out);
    for (std::size_t i = 0; i < rules.size(); ++i)
        if (standing.test(i)) out = rules[i].first.replacingMatches(out, rules[i].second);
    return out;
}

std::string LuxTtsEnglishNormalizer::normalizeNumbers(std::string_view text) {
    const NumberPatterns& re = numberPatterns();
    // The forms first (money and grouped thousands among them, so a comma's digits are no year).
    std::string out = normalizeForms(text);
    // Every pass below reads digits, most after a sign of its own: a pass whose sign the text
    // lacks is skipped, as its search is the cost.
    const auto holds = [&](std::string_view mark) { return out.find(mark) != std::string::npos; };
    if (out.find_first_of("0123456789") == std::string::npos) return out;
    if (holds("£")) out = replace(re.pounds, out, [](const Groups& g) { return std::string(g[1]) + " pounds"; });
    if (holds("$")) out = replace(re.dollars, out, [](const Groups& g) { return expandDollars(g[1]); });
    if (holds("/")) out = replace(re.fraction, out, [](const Groups& g) {
        return expandFraction(parseStrictInteger(g[1]).value_or(0), parseStrictInteger(g[2]).value_or(0));
    });
    // The digits after the point one by one: 3.14 is "three point one four". The whole part
    // stays for the number pass (stardate 2715.2 is "twenty-seven fifteen point two").
    // A version or a section (1.2.3, 192.168.0.1) says "point" at each of its points, the
    // digits after each as after a decimal's.
    const auto pointed = [](std::string_view number) {
        const auto dot = number.find('.');
        std::string spoken = std::string(number.substr(0, dot));
        for (const char c : number.substr(dot))
            spoken += c == '.' ? std::string(" point") : c == '0' ? std::string(" oh") : " " + cardinalWords(c - '0');
        return spoken + " ";
    };
    if (holds(".")) out = replace(re.decimal, out, [&](const Groups& g) { return pointed(g[1]); });
    if (holds("%")) out = replace(re.percent, out, [](const Groups& g) {
        std::string spoken(g[1]);
        replaceAll(spoken, "%", " percent");
        return spoken;
    });
    out = replace(re.ordinal, out, [](const Groups& g) { return " " + ordinalWords(g[0]) + " "; });
    return replace(re.number, out, [](const Groups& g) { return expandDigitRun(g[0]); });
}

std::string LuxTtsEnglishNormalizer::cardinalWords(int64_t n) {
    // Trillions are the largest scale said: a quadrillion is a thousand trillion.
    constexpr int64_t trillion = 1'000'000'000'000;
    if (n <= -1000 * trillion || n >= 1000 * trillion) {
        const std::string sign = n < 0 ? "minus " : "";
        const int64_t high = n / trillion, low = n % trillion;
        std::string words = sign + cardinalWords(high < 0 ? -high : high) + " trillion";
        if (low != 0) words += ", " + cardinalWords(low < 0 ? -low : low);
        return words;
    }
    // Verbalith's words, a comma after each scale's group for the pause (one thousand, one).
    std::string words = englishCardinalWords(n);
    for (const std::string_view scale : {" thousand ", " million ", " billion ", " trillion "}) {
        for (std::size_t at = words.find(scale); at != std::string::npos; at = words.find(scale, at + scale.size()))
            words.insert(at + scale.size() - 1, ",");
    }
    return words;
}

std::string LuxTtsEnglishNormalizer::ordinalWords(std::string_view text) {
    std::size_t digits = 0;
    while (digits < text.size() && text[digits] >= '0' && text[digits] <= '9') ++digits;
    const auto value = parseStrictInteger(text.substr(0, digits));
    if (!value) return std::string(text);
    return ordinalize(cardinalWords(*value));
}

std::string LuxTtsEnglishNormalizer::ordinalize(std::string_view words) { return englishOrdinalOf(words); }

}  // namespace kestrune::tts
