

#include "verbalith/core/words.hpp"
#include "verbalith/itn/hi/cardinal.hpp"
#include "verbalith/itn/hi/measure.hpp"
#include <algorithm>
#include <cstdint>
#include <vector>

namespace verbalith::itn::hi::measure {

namespace {

using Words = std::span<const std::string_view>;

struct Unit {
    std::vector<std::string_view> spellings;
    std::string_view symbol;
};

// Tried in this order, the spellings of an entry in theirs: longer and more specific first.
const std::vector<Unit>& UNIT_SPELLINGS() {
    static const std::vector<Unit> table = {
        {{"वर्गसेंटीमीटर", "वर्ग सेंटीमीटर"}, "cm\xC2\xB2"},
        {{"क्यूबिकमिलीमीटर", "क्यूबिक मिलीमीटर", "घन मिलीमीटर"}, "mm\xC2\xB3"},
        {{"वर्ग माइक्रोमीटर"}, "\xC2\xB5m\xC2\xB2"},
        {{"घन फीट", "घनफीट"}, "ft\xC2\xB3"},
        {{"किलोमीटर प्रति घंटा"}, "km/h"},
        {{"मील प्रति घंटा"}, "mi/h"},
        {{"मीट्रिक टन"}, "t"},
        {{"मिलीमीटर"}, "mm"},
        {{"मिलिग्राम"}, "mg"},
        {{"माइक्रॉन"}, "\xC2\xB5m"},
        {{"सेल्सियस"}, "\xC2\xB0" "C"},
        {{"डेसिग्राम"}, "dg"},
        {{"कैल्विन"}, "K"},
        {{"किलोमीटर"}, "km"},
        {{"हेक्टेयर"}, "ha"},
        {{"ऐंपीयर"}, "A"},
        {{"गैलन"}, "gal"},
        {{"महीने", "महीना"}, "mo"},
        {{"दर्जन"}, "doz"},
        {{"लीटर"}, "L"},
        {{"पिंट"}, "pt"},
        {{"ग्राम"}, "g"},
        {{"इंच"}, "in"},
        {{"फुट"}, "ft"},
        {{"एकड़"}, "ac"},
        {{"किग्रा"}, "kg"},
        {{"मीटर"}, "m"},
        {{"वर्ष"}, "yr"},
        {{"घंटे", "घंटा"}, "h"},
    };
    return table;
}

constexpr std::string_view byWord = "बाई";
constexpr std::string_view pointWord = "दशमलव";
constexpr std::size_t wordsToBy = 8;     // "बाई" stands before i + 8
constexpr std::size_t wordsToUnit = 15;  // the unit starts before i + 15

struct UnitMatch {
    std::string_view symbol;
    std::size_t words;
};

// Every (symbol, spelling length) matching at k, in table order.
std::vector<UnitMatch> unitsAt(Words words, std::size_t k) {
    std::vector<UnitMatch> found;
    for (const Unit& unit : UNIT_SPELLINGS()) {
        for (const std::string_view spelling : unit.spellings) {
            if (cardinal::phrase_at(words, k, spelling)) found.push_back({unit.symbol, splitWords(spelling).size()});
        }
    }
    return found;
}

bool isNumberOrScale(std::string_view word) {
    return cardinal::is_hi_number_word(word);
}

// A value in quarters written as digits: whole, or with ".25", ".5", ".75".
std::string writeQuarters(std::int64_t quarters) {
    const bool negative = quarters < 0;
    const std::uint64_t magnitude = negative ? std::uint64_t(0) - static_cast<std::uint64_t>(quarters)
                                             : static_cast<std::uint64_t>(quarters);
    std::string out = (negative ? "-" : "") + std::to_string(magnitude / 4);
    constexpr std::string_view fractions[] = {"", ".25", ".5", ".75"};
    out += fractions[magnitude % 4];
    return cardinal::to_devanagari_str(out);
}

// The value of a modifier and the words after it, in quarters; nothing for the plain reading.
std::optional<std::string> modifierValue(Words number) {
    const std::string_view modifier = number[0];
    const Words rest = number.subspan(1);
    if (rest.empty()) {
        if (modifier == "डेढ़") return std::string("१.५");
        if (modifier == "ढाई") return std::string("२.५");
        return std::nullopt;
    }
    const std::optional<std::int64_t> r = cardinal::words_to_number(rest);
    if (!r) return std::nullopt;
    std::optional<std::int64_t> s;
    for (const std::string_view word : rest) {
        const std::optional<std::int64_t> scale = cardinal::scale_value(word);
        if (scale && (!s || *scale < *s)) s = scale;
    }
    std::int64_t quarters = 0;
    std::int64_t step = s.value_or(1);  // in units
    if (__builtin_mul_overflow(*r, std::int64_t(4), &quarters)) return std::nullopt;
    std::int64_t change = 0;  // in quarters
    if (modifier == "साढ़े") {
        change = 2 * step;
    } else if (modifier == "सवा") {
        change = step;
    } else if (modifier == "पौने" || modifier == "पौना" || modifier == "पौन") {
        change = -step;
    } else if (modifier == "डेढ़") {
        change = s ? 4 * (*s / 2) : 0;
    } else {  // ढाई
        change = s ? 4 * (*s + *s / 2) : 4;
    }
    if (__builtin_add_overflow(quarters, change, &quarters)) return std::nullopt;
    return writeQuarters(quarters);
}

struct Reading {
    enum Kind { taken, nextSpelling, giveUp } kind;
    std::string text;
};

// The number words from i to u before a unit with `symbol`.
Reading readQuantity(Words number, std::string_view symbol) {
    const auto point = std::find(number.begin(), number.end(), pointWord);
    if (point != number.end()) {
        const Words integerWords(number.begin(), point);
        if (integerWords.empty() || !std::all_of(integerWords.begin(), integerWords.end(), cardinal::is_numeric_word)) {
            return {Reading::nextSpelling, {}};
        }
        const std::optional<std::int64_t> integer = cardinal::words_to_number(integerWords);
        if (!integer) return {Reading::giveUp, {}};
        std::string digits;
        for (auto word = point + 1; word != number.end(); ++word) {
            const std::optional<std::int64_t> digit = cardinal::digit_word_value(*word);
            if (!digit) return {Reading::nextSpelling, {}};
            digits += cardinal::to_devanagari_digit(static_cast<int>(*digit));
        }
        // "दशमलव" right before the unit is not taken: there is no fraction to write.
        if (digits.empty()) return {Reading::nextSpelling, {}};
        return {Reading::taken, cardinal::to_devanagari(*integer) + "." + digits + " " + std::string(symbol)};
    }
    if (!std::all_of(number.begin(), number.end(), cardinal::is_numeric_word)) return {Reading::nextSpelling, {}};
    if (cardinal::is_modifier(number[0])) {
        if (std::optional<std::string> value = modifierValue(number)) return {Reading::taken, *value + " " + std::string(symbol)};
    }
    const std::optional<std::int64_t> value = cardinal::words_to_number(number);
    if (!value) return {Reading::giveUp, {}};
    return {Reading::taken, cardinal::to_devanagari(*value) + " " + std::string(symbol)};
}

std::optional<std::pair<std::string, std::size_t>> dimension(Words words, std::size_t i) {
    const std::size_t limit = std::min(i + wordsToBy, words.size());
    for (std::size_t p = i + 1; p < limit; ++p) {
        if (words[p] != byWord) continue;
        const Words first = words.subspan(i, p - i);
        if (!std::all_of(first.begin(), first.end(), isNumberOrScale)) continue;
        const std::optional<std::int64_t> a = cardinal::words_to_number(first);
        if (!a) return std::nullopt;
        std::size_t end = p + 1;
        while (end < words.size() && isNumberOrScale(words[end])) ++end;
        if (end == p + 1) continue;
        const std::optional<std::int64_t> b = cardinal::words_to_number(words.subspan(p + 1, end - p - 1));
        if (!b) return std::nullopt;
        std::string out = cardinal::to_devanagari(*a) + "x" + cardinal::to_devanagari(*b);
        if (const std::vector<UnitMatch> units = unitsAt(words, end); !units.empty()) {
            out += " " + std::string(units.front().symbol);
            end += units.front().words;
        }
        return std::pair{out, end - i};
    }
    return std::nullopt;
}

}  // namespace

std::optional<std::pair<std::string, std::size_t>> try_parse_measure(Words words, std::size_t start) {
    const std::size_t limit = std::min(start + wordsToUnit, words.size());
    // A quantity is number words and a point, and no unit begins with one of them: the
    // unit can only stand where they end.
    std::size_t u = start;
    while (u < limit && (cardinal::is_numeric_word(words[u]) || words[u] == pointWord)) ++u;
    if (u == start || u == limit) return std::nullopt;
    for (const UnitMatch& unit : unitsAt(words, u)) {
        Reading reading = readQuantity(words.subspan(start, u - start), unit.symbol);
        if (reading.kind == Reading::giveUp) return std::nullopt;
        if (reading.kind == Reading::taken) return std::pair{std::move(reading.text), u + unit.words - start};
    }
    return std::nullopt;
}

namespace {

std::optional<cardinal::WordsTaken> measureAt(Words words, std::size_t i, std::span<const std::string>) {
    std::optional<std::pair<std::string, std::size_t>> taken = dimension(words, i);
    if (!taken) taken = try_parse_measure(words, i);
    if (!taken) return std::nullopt;
    return cardinal::WordsTaken{std::move(taken->first), i + taken->second};
}

}  // namespace

std::string process(std::string_view text) {
    return cardinal::rewrite_words(text, &measureAt);
}

}  // namespace verbalith::itn::hi::measure
