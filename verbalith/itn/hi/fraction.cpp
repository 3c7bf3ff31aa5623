#include "verbalith/itn/hi/fraction.hpp"

#include <algorithm>
#include <vector>

#include "verbalith/core/words.hpp"
#include "verbalith/itn/hi/cardinal.hpp"

namespace verbalith::itn::hi::fraction {

namespace {

constexpr std::string_view overWord = "बटा";
constexpr std::string_view mixedWord = "सही";
constexpr std::string_view timeWords[] = {"बजे", "बजकर", "बजके", "घंटे", "घंटा"};
// At most this many words from the start of a numerator or whole number to its word.
constexpr std::size_t wordsToOver = 12;

struct Modifier {
    std::string_view word;
    std::string_view fraction;
    std::int64_t wholeOffset;  // "पौने तीन" is two and three quarters
};
constexpr Modifier quarterModifiers[] = {{"सवा", "१/४", 0},  {"साढ़े", "१/२", 0}, {"पौन", "३/४", -1},
                                         {"पौने", "३/४", -1}, {"पौना", "३/४", -1}};

using Words = std::span<const std::string_view>;

// The words from `begin` to `end` as one number.
std::optional<std::int64_t> numberOf(Words words, std::size_t begin, std::size_t end) {
    return cardinal::words_to_number(words.subspan(begin, end - begin));
}

// "<whole words> सही <fraction>" at i: the piece and the position after it.
std::optional<std::pair<std::string, std::size_t>> mixedNumber(Words words, std::size_t i) {
    const std::size_t limit = std::min(i + wordsToOver, words.size());
    for (std::size_t k = i; k < limit; ++k) {
        if (words[k] == mixedWord) {
            if (k == i) return std::nullopt;
            const std::optional<std::int64_t> whole = numberOf(words, i, k);
            if (!whole) return std::nullopt;
            const auto fraction = try_parse_bata_fraction(words, k + 1);
            if (!fraction) return std::nullopt;
            return std::pair{cardinal::to_devanagari(*whole) + " " + fraction->first, k + 1 + fraction->second};
        }
        if (!cardinal::is_numeric_word(words[k])) return std::nullopt;
    }
    return std::nullopt;
}

// A modifier word at i: the piece and the position after it, or nothing to keep it.
std::optional<std::pair<std::string, std::size_t>> modifier(Words words, std::size_t i) {
    const std::string_view word = words[i];
    const bool hasNext = i + 1 < words.size();
    const bool nextIsNumberOrTime =
        hasNext && (cardinal::is_numeric_word(words[i + 1]) || is_non_fraction_context(words[i + 1]));
    if (word == "ढाई" || word == "डेढ़") {
        if (nextIsNumberOrTime) return std::nullopt;
        return std::pair{std::string(word == "ढाई" ? "२ १/२" : "१ १/२"), i + 1};
    }
    const auto found = std::find_if(std::begin(quarterModifiers), std::end(quarterModifiers),
                                    [word](const Modifier& m) { return m.word == word; });
    if (found == std::end(quarterModifiers)) return std::nullopt;
    const std::string fraction(found->fraction);
    if (!hasNext) return std::pair{fraction, i + 1};
    if (has_scale_word(words, i + 1) || is_non_fraction_context(words[i + 1])) return std::nullopt;
    std::size_t end = i + 1;
    while (end < words.size() && cardinal::is_hi_number_word(words[end])) ++end;
    if (end > i + 1) {
        if (const std::optional<std::int64_t> value = numberOf(words, i + 1, end)) {
            return std::pair{cardinal::to_devanagari(*value + found->wholeOffset) + " " + fraction, end};
        }
    }
    return std::pair{fraction, i + 1};
}

}  // namespace

bool has_scale_word(Words words, std::size_t position) {
    for (std::size_t k = position; k < words.size() && cardinal::is_numeric_word(words[k]); ++k) {
        if (cardinal::scale_value(words[k])) return true;
    }
    return false;
}

bool is_non_fraction_context(std::string_view word) {
    return std::find(std::begin(timeWords), std::end(timeWords), word) != std::end(timeWords);
}

std::optional<std::pair<std::string, std::size_t>> try_parse_bata_fraction(Words words, std::size_t position) {
    const std::size_t limit = std::min(position + wordsToOver, words.size());
    std::size_t over = position;
    while (over < limit && words[over] != overWord) {
        if (!cardinal::is_numeric_word(words[over])) return std::nullopt;
        ++over;
    }
    if (over == limit || over == position) return std::nullopt;
    std::size_t end = over + 1;
    while (end < words.size() && cardinal::is_numeric_word(words[end])) ++end;
    if (end == over + 1) return std::nullopt;
    const std::optional<std::int64_t> numerator = numberOf(words, position, over);
    const std::optional<std::int64_t> denominator = numberOf(words, over + 1, end);
    if (!numerator || !denominator) return std::nullopt;
    return std::pair{cardinal::to_devanagari(*numerator) + "/" + cardinal::to_devanagari(*denominator), end - position};
}

namespace {

std::optional<cardinal::WordsTaken> fractionAt(Words words, std::size_t i, std::span<const std::string>) {
    const std::string_view word = words[i];
    if (word == "आधा" || word == "पाव") return cardinal::WordsTaken{word == "आधा" ? "१/२" : "१/४", i + 1};
    if (i + 1 < words.size() && (words[i + 1] == "चौथाई" || words[i + 1] == "तिहाई")) {
        if (const std::optional<std::int64_t> n = cardinal::word_to_value(word)) {
            return cardinal::WordsTaken{cardinal::to_devanagari(*n) + (words[i + 1] == "चौथाई" ? "/४" : "/३"), i + 2};
        }
    }
    std::optional<std::pair<std::string, std::size_t>> taken = mixedNumber(words, i);
    if (!taken) {
        if (const auto fraction = try_parse_bata_fraction(words, i)) taken = std::pair{fraction->first, i + fraction->second};
    }
    if (!taken && cardinal::is_modifier(word)) taken = modifier(words, i);
    if (!taken) return std::nullopt;
    return cardinal::WordsTaken{std::move(taken->first), taken->second};
}

}  // namespace

std::string process(std::string_view text) {
    return cardinal::rewrite_words(text, &fractionAt);
}

}  // namespace verbalith::itn::hi::fraction
