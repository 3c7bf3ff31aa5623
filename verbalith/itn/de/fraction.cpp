#include "verbalith/itn/de/fraction.hpp"

#include <algorithm>
#include <utility>
#include <vector>

#include "verbalith/core/text.hpp"
#include "verbalith/core/words.hpp"
#include "verbalith/itn/de/cardinal.hpp"

namespace verbalith::itn::de::fraction {

namespace {

constexpr std::pair<std::string_view, int> denominators[] = {
    {"nulltel", 0},      {"halb", 2},          {"halbe", 2},          {"halbes", 2},        {"halber", 2},
    {"halben", 2},       {"halbem", 2},        {"drittel", 3},        {"drittels", 3},      {"viertel", 4},
    {"viertels", 4},     {"f\xC3\xBCnftel", 5}, {"f\xC3\xBCnftels", 5}, {"sechstel", 6},   {"sechstels", 6},
    {"siebtel", 7},      {"siebtels", 7},      {"achtel", 8},         {"achtels", 8},       {"neuntel", 9},
    {"neuntels", 9},     {"zehntel", 10},      {"zehntels", 10},      {"elftel", 11},       {"elftels", 11},
    {"zw\xC3\xB6lftel", 12}, {"zw\xC3\xB6lftels", 12}, {"dreizehntel", 13}, {"vierzehntel", 14},
    {"f\xC3\xBCnfzehntel", 15}, {"sechzehntel", 16}, {"siebzehntel", 17}, {"achtzehntel", 18},
    {"neunzehntel", 19}, {"zwanzigstel", 20},  {"drei\xC3\x9Figstel", 30}, {"dreissigstel", 30},
    {"vierzigstel", 40}, {"f\xC3\xBCnfzigstel", 50}, {"sechzigstel", 60}, {"siebzigstel", 70},
    {"achtzigstel", 80}, {"neunzigstel", 90},  {"hundertstel", 100},
};

std::optional<Int128> numerator(const std::string& text) {
    if (text == "null") return 0;
    return cardinal::words_to_number(text);
}

// Whether the text may end in a denominator or a word ending in "stel", as every fraction does:
// a text whose last ASCII letters end otherwise (most) is told so without splitting it into words.
bool mayEndInDenominator(std::string_view text) {
    if (text.empty()) return false;
    const auto last = static_cast<unsigned char>(text.back());
    if (last >= 0x80 || last == ' ' || (last >= '\t' && last <= '\r')) return true;
    return text.ends_with("tel") || text.ends_with("tels") ||
           text.substr(text.size() - std::min<std::size_t>(text.size(), 6)).find("halb") != std::string_view::npos;
}

}  // namespace

std::optional<Int128> parse_denominator(std::string_view word) {
    for (const auto& [written, value] : denominators) {
        if (word == written) return value;
    }
    return std::nullopt;
}

std::optional<std::string> parse_simple_fraction(std::string_view text) {
    const std::vector<std::string_view> words = splitWords(text);
    if (words.empty()) return std::nullopt;
    const std::string_view last = words.back();
    if (words.size() >= 2 && last.size() >= 4 && last.substr(last.size() - 4) == "stel") {
        for (std::size_t i = 1; i + 1 < words.size(); ++i) {
            std::string right = joinWords(words, i, words.size());
            right.resize(right.size() - 4);
            const std::optional<Int128> denominator = cardinal::words_to_number(right);
            const std::optional<Int128> top = numerator(joinWords(words, 0, i));
            if (denominator && top) return decimalString(*top) + "/" + decimalString(*denominator);
        }
    }
    const std::optional<Int128> denominator = parse_denominator(last);
    if (!denominator || words.size() != 2) return std::nullopt;
    const std::optional<Int128> top = numerator(std::string(words[0]));
    if (!top) return std::nullopt;
    return decimalString(*top) + "/" + decimalString(*denominator);
}

std::optional<std::string> parse(std::string_view span) {
    return parse_lowered(span, lowercase(span));
}

std::optional<std::string> parse_lowered(std::string_view, std::string_view lowered) {
    std::string_view text = trim(lowered);
    std::string sign;
    if (text.size() >= 6 && text.substr(0, 6) == "minus ") {
        sign = "-";
        text.remove_prefix(6);
    }
    if (!mayEndInDenominator(text)) return std::nullopt;
    if (const std::optional<std::string> simple = parse_simple_fraction(text)) return sign + *simple;
    const std::vector<std::string_view> words = splitWords(text);
    if (words.size() < 3 || !parse_denominator(words.back())) return std::nullopt;
    const std::optional<std::string> part = parse_simple_fraction(joinWords(words, words.size() - 2, words.size()));
    // "ein ein halb": the article's "ein" is a whole one before a fraction; "zwei und ein
    // halb" joins the two with "und", which no number ends with.
    std::string wholeWords = joinWords(words, 0, words.size() - 2);
    if (wholeWords.ends_with(" und")) wholeWords.resize(wholeWords.size() - 4);
    const std::optional<Int128> whole = wholeWords == "ein" ? Int128{1} : cardinal::words_to_number(wholeWords);
    if (!part || !whole) return std::nullopt;
    return sign + decimalString(*whole) + " " + *part;
}

}  // namespace verbalith::itn::de::fraction
