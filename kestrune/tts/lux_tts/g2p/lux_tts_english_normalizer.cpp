#include "kestrune/tts/lux_tts/g2p/lux_tts_english_normalizer.hpp"

#include <array>
#include <functional>
#include <optional>

#include "kestrune/shared/strict_integer.hpp"
#include "kestrune/tts/shared/english_numeric_dates.hpp"
#include "kestrune/tts/shared/english_roman_numerals.hpp"
#include "kestrune/tts/shared/english_street_abbreviation.hpp"
#include "kestrune/tts/shared/english_title_abbreviation.hpp"
#include "kestrune/tts/shared/english_unit_words.hpp"
#include "verbalith/tn/en/whitelist.hpp"
#include "kestrune/tts/shared/match_rewrite.hpp"

namespace kestrune::tts {
namespace {

using platform::unicode::Regex;

constexpr std::array<std::string_view, 20> ones = {
    "zero", "one", "two", "three", "four", "five", "six", "seven", "eight", "nine", "ten",
    "eleven", "twelve", "thirteen", "fourteen", "fifteen", "sixteen", "seventeen", "eighteen", "nineteen"};
constexpr std::array<std::string_view, 10> tens = {
    "", "", "twenty", "thirty", "forty", "fifty", "sixty", "seventy", "eighty", "ninety"};
constexpr std::array<std::pair<int64_t, std::string_view>, 4> scales = {{
    {1'000'000'000'000, "trillion"}, {1'000'000'000, "billion"}, {1'000'000, "million"}, {1'000, "thousand"}}};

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
    std::string out = " ";
    for (char digit : digits) {
        if (out.size() > 1) out += ' ';
        out += ones[static_cast<std::size_t>(digit - '0')];
    }
    return out + " ";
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
    using N = LuxTtsEnglishNormalizer;
    if (numerator == 1 && denominator == 2) return " one half ";
    if (numerator == 1 && denominator == 4) return " one quarter ";
    if (denominator == 2) return " " + N::cardinalWords(numerator) + " halves ";
    if (denominator == 4) return " " + N::cardinalWords(numerator) + " quarters ";
    return " " + N::cardinalWords(numerator) + " " + N::ordinalize(N::cardinalWords(denominator)) + " ";
}

struct NumberPatterns {
    Regex pounds{"£([0-9\\,]*[0-9]+)"};
    Regex dollars{"\\$([0-9\\.\\,]*[0-9]+)"};
    Regex fraction{"([0-9]+)/([0-9]+)"};
    Regex decimal{"([0-9]+\\.[0-9]+)"};
    Regex percent{"([0-9\\.\\,]*[0-9]+%)"};
    Regex ordinal{"[0-9]+(st|nd|rd|th)"};
    Regex number{"[0-9]+"};
};

const NumberPatterns& numberPatterns() {
    static const NumberPatterns patterns;
    return patterns;
}

}  // namespace

std::string LuxTtsEnglishNormalizer::normalize(std::string_view text) {
    // Units before the abbreviations, which read a lone "ft" as fort.
    // Numeric dates and powers of units before the passes that would read their digits apart.
    const std::string dated = EnglishUnitWords::spellPowers(
        EnglishNumericDates::spell(mapPunctuations(text), EnglishDialect::american), EnglishDialect::american);
    const std::string words = expandCalendarAbbreviations(expandAbbreviations(spellUnits(dated)));
    return normalizeNumbers(EnglishRomanNumerals::read(words));
}

std::string LuxTtsEnglishNormalizer::mapPunctuations(std::string_view text) {
    static constexpr std::array<std::pair<std::string_view, std::string_view>, 15> table = {{
        {"，", ","}, {"。", "."}, {"！", "!"}, {"？", "?"}, {"；", ";"}, {"：", ":"}, {"、", ","}, {"‘", "'"},
        {"“", "\""}, {"”", "\""}, {"’", "'"}, {"⋯", "…"}, {"···", "…"}, {"・・・", "…"}, {"...", "…"}}};
    std::string out(text);
    for (const auto& [from, to] : table) replaceAll(out, from, to);
    return out;
}

const std::vector<std::pair<Regex, std::string>>& LuxTtsEnglishNormalizer::abbreviations() {
    static const auto rules = [] {
        static constexpr std::array<std::pair<const char*, const char*>, 20> table = {{
            {"mrs", "missus"}, {"mr", "mister"}, {"dr", "doctor"}, {"st", "saint"}, {"co", "company"},
            {"jr", "junior"}, {"maj", "major"}, {"gen", "general"}, {"drs", "doctors"}, {"rev", "reverend"},
            {"lt", "lieutenant"}, {"hon", "honorable"}, {"sgt", "sergeant"}, {"capt", "captain"}, {"esq", "esquire"},
            {"ltd", "limited"}, {"col", "colonel"}, {"ft", "fort"}, {"etc", "et cetera"}, {"btw", "by the way"}}};
        std::vector<std::pair<Regex, std::string>> compiled;
        for (const auto& [abbreviation, expansion] : table) {
            // Verbalith's English says the titles and words it knows ("Mrs." misses); ours only
            // what it lacks.
            std::string key = std::string(abbreviation) + ".";
            key[0] = static_cast<char>(key[0] - 'a' + 'A');
            const std::string spoken = verbalith::tn::en::whitelist::lookup(key).value_or(expansion);
            compiled.emplace_back(Regex(std::string("(?i)\\b") + abbreviation + "\\b"), spoken);
        }
        return compiled;
    }();
    return rules;
}

std::string LuxTtsEnglishNormalizer::expandAbbreviations(std::string_view text) {
    std::string out = EnglishTitleAbbreviation::spell(EnglishStreetAbbreviation::spell(text));
    for (const auto& [regex, expansion] : abbreviations()) out = regex.replacingMatches(out, expansion);
    return out;
}

std::string LuxTtsEnglishNormalizer::normalizeNumbers(std::string_view text) {
    const NumberPatterns& re = numberPatterns();
    // The forms first (money and grouped thousands among them, so a comma's digits are no year).
    std::string out = normalizeForms(text);
    out = replace(re.pounds, out, [](const Groups& g) { return std::string(g[1]) + " pounds"; });
    out = replace(re.dollars, out, [](const Groups& g) { return expandDollars(g[1]); });
    out = replace(re.fraction, out, [](const Groups& g) {
        return expandFraction(parseStrictInteger(g[1]).value_or(0), parseStrictInteger(g[2]).value_or(0));
    });
    // The digits after the point one by one: 3.14 is "three point one four". The whole part
    // stays for the number pass (stardate 2715.2 is "twenty-seven fifteen point two").
    out = replace(re.decimal, out, [](const Groups& g) {
        const std::string_view number = g[1];
        const auto dot = number.find('.');
        std::string spoken = std::string(number.substr(0, dot)) + " point";
        for (const char digit : number.substr(dot + 1))
            spoken += digit == '0' ? std::string(" oh") : " " + cardinalWords(digit - '0');
        return spoken + " ";
    });
    out = replace(re.percent, out, [](const Groups& g) {
        std::string spoken(g[1]);
        replaceAll(spoken, "%", " percent");
        return spoken;
    });
    out = replace(re.ordinal, out, [](const Groups& g) { return " " + ordinalWords(g[0]) + " "; });
    return replace(re.number, out, [](const Groups& g) { return expandDigitRun(g[0]); });
}

std::string LuxTtsEnglishNormalizer::cardinalWords(int64_t n) {
    if (n == INT64_MIN) {
        // Its magnitude does not fit in 64 bits: read the trillions and the rest apart.
        return "minus " + cardinalWords(-(n / 1'000'000'000'000)) + " trillion, " +
               cardinalWords(-(n % 1'000'000'000'000));
    }
    if (n < 0) return "minus " + cardinalWords(-n);
    if (n < 20) return std::string(ones[static_cast<std::size_t>(n)]);
    if (n < 100) {
        std::string words(tens[static_cast<std::size_t>(n / 10)]);
        if (n % 10 != 0) words += "-" + std::string(ones[static_cast<std::size_t>(n % 10)]);
        return words;
    }
    if (n < 1000) {
        std::string words = std::string(ones[static_cast<std::size_t>(n / 100)]) + " hundred";
        if (n % 100 != 0) words += " " + cardinalWords(n % 100);
        return words;
    }
    std::string joined;
    auto append = [&joined](const std::string& part) {
        if (!joined.empty()) joined += ", ";
        joined += part;
    };
    for (const auto& [value, name] : scales) {
        if (n < value) continue;
        const int64_t q = n / value;
        append(cardinalWords(q) + " " + std::string(name));
        n -= q * value;
    }
    if (n > 0) append(cardinalWords(n));
    return joined;
}

std::string LuxTtsEnglishNormalizer::ordinalWords(std::string_view text) {
    std::size_t digits = 0;
    while (digits < text.size() && text[digits] >= '0' && text[digits] <= '9') ++digits;
    const auto value = parseStrictInteger(text.substr(0, digits));
    if (!value) return std::string(text);
    return ordinalize(cardinalWords(*value));
}

std::string LuxTtsEnglishNormalizer::ordinalize(std::string_view words) {
    static constexpr std::array<std::pair<std::string_view, std::string_view>, 7> irregular = {{
        {"one", "first"}, {"two", "second"}, {"three", "third"}, {"five", "fifth"}, {"eight", "eighth"},
        {"nine", "ninth"}, {"twelve", "twelfth"}}};
    const auto separator = words.find_last_of(" -");
    const std::string_view head = separator == std::string_view::npos ? std::string_view() : words.substr(0, separator + 1);
    const std::string_view last = separator == std::string_view::npos ? words : words.substr(separator + 1);
    std::string ordinal;
    for (const auto& [cardinal, irregularOrdinal] : irregular)
        if (last == cardinal) ordinal = irregularOrdinal;
    if (ordinal.empty()) {
        if (!last.empty() && last.back() == 'y') ordinal = std::string(last.substr(0, last.size() - 1)) + "ieth";
        else ordinal = std::string(last) + "th";
    }
    return std::string(head) + ordinal;
}

}  // namespace kestrune::tts
