#include "verbalith/itn/en/fraction.hpp"

#include <algorithm>
#include <cstdint>
#include <vector>

#include "verbalith/core/integer_text.hpp"
#include "verbalith/core/text.hpp"
#include "verbalith/core/words.hpp"
#include "verbalith/itn/en/cardinal.hpp"
#include "verbalith/itn/en/number_words.hpp"
#include "verbalith/itn/en/spoken_numbers.hpp"
#include "verbalith/itn/en/spoken_text.hpp"

namespace verbalith::itn::en::fraction {

namespace {

struct Denominator {
    std::string_view word;
    std::int64_t value;
    bool pluralOnly;
};

constexpr Denominator denominators[] = {
    {"third", 3, false},       {"fourth", 4, false},        {"fifth", 5, false},        {"sixth", 6, false},
    {"seventh", 7, false},     {"eighth", 8, false},        {"ninth", 9, false},        {"tenth", 10, false},
    {"eleventh", 11, false},   {"twelfth", 12, false},      {"thirteenth", 13, false},  {"fourteenth", 14, false},
    {"fifteenth", 15, false},  {"sixteenth", 16, false},    {"seventeenth", 17, false}, {"eighteenth", 18, false},
    {"nineteenth", 19, false}, {"twentieth", 20, false},    {"thirtieth", 30, false},   {"fortieth", 40, false},
    {"fiftieth", 50, false},   {"sixtieth", 60, false},     {"seventieth", 70, false},  {"eightieth", 80, false},
    {"ninetieth", 90, false},  {"hundredth", 100, true},    {"thousandth", 1000, true}, {"millionth", 1000000, true},
    {"billionth", 1000000000, true},
};

// The numerator said by the words before `end`.
std::optional<std::int64_t> numeratorBefore(const std::vector<std::string_view>& words, std::size_t end) {
    std::string numeratorWords;
    for (std::size_t i = 0; i < end; ++i) numeratorWords += (i ? " " : "") + std::string(words[i]);
    return words_to_int64(numeratorWords);
}

// "sixteen thirty seconds" is 16/32 and "one thirty second" 1/32: a two-word
// denominator after a numerator that no tens word would continue ("three hundred
// twenty seconds" is a count of seconds, "nineteen thirty" no numerator).
std::optional<std::string> compoundDenominator(const std::vector<std::string_view>& words) {
    if (words.size() < 3) return std::nullopt;
    std::string_view last = words.back();
    const bool plural = last.ends_with('s');
    if (plural) last.remove_suffix(1);
    // Most windows end in no ordinal: "first" and "second" end in 't' and 'd', the rest in 'h'.
    if (last.empty() || (last.back() != 't' && last.back() != 'd' && last.back() != 'h')) return std::nullopt;
    const std::optional<int> unit = cardinal::unit_ordinal_value(last);
    if (!unit) return std::nullopt;
    const NumberWord* tens = find_number_word(words[words.size() - 2]);
    if (!tens || tens->kind != NumberWordKind::tens) return std::nullopt;
    const std::string_view before = words[words.size() - 3];
    const NumberWord* previous = find_number_word(before);
    if (before == "and" || (previous && (previous->kind == NumberWordKind::tens || previous->kind == NumberWordKind::hundred ||
                                         previous->kind == NumberWordKind::scale))) {
        return std::nullopt;
    }
    const std::optional<std::int64_t> n = numeratorBefore(words, words.size() - 2);
    if (!n || *n < 1 || (*n != 1) != plural) return std::nullopt;
    return std::to_string(*n) + "/" + decimalString(tens->value + *unit);
}

// "three one hundredths" is 3/100 and "one one thousandth" 1/1000: a denominator of a
// scale is said with its "one", after a numerator that "one" would not continue ("thirty
// one hundredths" is 31/100, "three hundred one hundredths" 301/100).
std::optional<std::string> scaleDenominator(const std::vector<std::string_view>& words) {
    if (words.size() < 3 || words[words.size() - 2] != "one") return std::nullopt;
    std::string_view last = words.back();
    const bool plural = last.ends_with('s');
    if (plural) last.remove_suffix(1);
    const auto scale = std::find_if(std::begin(denominators), std::end(denominators),
                                    [&](const Denominator& d) { return d.pluralOnly && d.word == last; });
    if (scale == std::end(denominators)) return std::nullopt;
    const NumberWord* previous = find_number_word(words[words.size() - 3]);
    if (!previous || (previous->kind != NumberWordKind::unit && previous->kind != NumberWordKind::teen)) return std::nullopt;
    const std::optional<std::int64_t> n = numeratorBefore(words, words.size() - 2);
    if (!n || *n < 1 || (*n != 1) != plural) return std::nullopt;
    return std::to_string(*n) + "/" + std::to_string(scale->value);
}

// "one three thousand six hundredth" is 1/3600 and "one one thousand twenty fourth"
// 1/1024: a denominator said as a whole number of a hundred or more, its last word the
// ordinal, after a numerator that does not make one number with it ("one hundred and
// first" is the ordinal 101st, "twenty three hundredths" 23/100).
std::optional<std::string> wholeDenominator(const std::vector<std::string_view>& words, const Denominator* ordinal, bool plural) {
    constexpr std::size_t longestNumerator = 3;
    const std::string_view cardinalWord = ordinal->value == 100    ? std::string_view("hundred")
                                          : ordinal->value == 1000 ? std::string_view("thousand")
                                          : ordinal->value < 100   ? number_word_for(static_cast<int>(ordinal->value))
                                                                   : std::string_view();
    if (cardinalWord.empty()) return std::nullopt;
    // Three words at least: "one hundredth" after a numerator is the scale's own.
    constexpr std::size_t shortestDenominator = 3;
    for (std::size_t split = 1; split <= longestNumerator && split + shortestDenominator <= words.size(); ++split) {
        const NumberWord* first = find_number_word(words[split]);
        if (!first || (first->kind != NumberWordKind::unit && first->kind != NumberWordKind::teen && first->kind != NumberWordKind::tens)) continue;
        std::string numerator(words[0]);
        for (std::size_t i = 1; i < split; ++i) (numerator += ' ') += words[i];
        std::string said(words[split]);
        for (std::size_t i = split + 1; i + 1 < words.size(); ++i) (said += ' ') += words[i];
        (said += ' ') += cardinalWord;
        if (!spoken_numbers::is_well_formed(said) || spoken_numbers::is_well_formed(numerator + " " + said)) continue;
        const std::optional<std::int64_t> n = words_to_int64(numerator);
        const std::optional<std::int64_t> d = words_to_int64(said);
        constexpr std::int64_t smallestWholeDenominator = 100;
        if (!n || !d || *n < 1 || *d < smallestWholeDenominator || (*n != 1) != plural) continue;
        return std::to_string(*n) + "/" + std::to_string(*d);
    }
    return std::nullopt;
}

}  // namespace

namespace {

// Whether the last word may name a denominator ("half", "quarters", "thirds", "eighth"):
// most windows of a sentence end in none and are not read further.
bool endsInDenominator(std::string_view text) {
    std::string_view last = text.substr(text.rfind(' ') + 1);
    if (last.ends_with('s')) last.remove_suffix(1);
    return last == "half" || last == "halve" || last == "quarter" || last.ends_with("th") || last.ends_with("rd");
}

std::optional<std::string> mixedOf(std::string_view text) {
    if (!endsInDenominator(text)) return std::nullopt;
    constexpr std::string_view joint = " and ";
    const std::size_t at = text.rfind(joint);
    if (at == std::string_view::npos) return std::nullopt;
    std::string part(text.substr(at + joint.size()));
    // "a half", "a quarter": the fraction of one.
    if (part.starts_with("a ")) part.replace(0, 1, "one");
    const std::optional<std::string> fraction = parse(part);
    const std::optional<std::int64_t> whole = words_to_int64(text.substr(0, at));
    if (!fraction || !whole || *whole < 1) return std::nullopt;
    // A whole and a fraction of one: "five and seven quarters" are two numbers.
    const std::string_view numerator = std::string_view(*fraction).substr(0, fraction->find('/'));
    const std::string_view denominator = std::string_view(*fraction).substr(numerator.size() + 1);
    if (numerator.size() > denominator.size() || (numerator.size() == denominator.size() && numerator >= denominator)) return std::nullopt;
    return std::to_string(*whole) + " " + *fraction;
}

}  // namespace

std::optional<std::string> parse_mixed(std::string_view span) {
    return mixedOf(lowercase(trim(span)));
}

std::optional<std::string> parse(std::string_view span) {
    // Every denominator ends in one of these ("half", "quarters", "third", "second",
    // "twenty firsts", "hundredths"): most windows of a sentence end in none and are not
    // lower-cased and cut into words.
    std::string_view said = trim(span);
    said.remove_prefix(said.rfind(' ') + 1);
    if (said.ends_with('s') || said.ends_with('S')) said.remove_suffix(1);
    const std::string_view ending = said.substr(said.size() - std::min<std::size_t>(said.size(), 2));
    if (!equalsIgnoringAsciiCase(ending, "th") && !equalsIgnoringAsciiCase(ending, "rd") &&
        !equalsIgnoringAsciiCase(ending, "nd") && !equalsIgnoringAsciiCase(ending, "st") &&
        !equalsIgnoringAsciiCase(said, "half") && !equalsIgnoringAsciiCase(said, "halve") &&
        !equalsIgnoringAsciiCase(said, "quarter")) {
        return std::nullopt;
    }
    const std::string text = lowercase(span);
    if (std::optional<std::string> mixed = mixedOf(trim(std::string_view(text)))) return mixed;
    std::vector<std::string_view> words = splitWords(text);
    if (words.size() < 2) return std::nullopt;
    if (std::optional<std::string> compound = compoundDenominator(words)) return compound;
    if (words.size() >= 3 && words[words.size() - 2] == "one") {
        if (std::optional<std::string> scaled = scaleDenominator(words)) return scaled;
    }
    std::string_view last = words.back();
    std::int64_t denominator = 0;
    bool plural = false;
    if (last == "half" || last == "halves") {
        denominator = 2;
        plural = last == "halves";
    } else if (last == "quarter" || last == "quarters") {
        denominator = 4;
        plural = last == "quarters";
    } else {
        plural = last.back() == 's';
        if (plural) last.remove_suffix(1);
        const Denominator* named = nullptr;
        for (const Denominator& d : denominators) {
            if (d.word == last) named = &d;
        }
        if (named && words.size() >= 3) {
            if (std::optional<std::string> whole = wholeDenominator(words, named, plural)) return whole;
        }
        if (named && (plural || !named->pluralOnly)) denominator = named->value;
        if (denominator == 0) return std::nullopt;
    }
    const std::optional<std::int64_t> n = numeratorBefore(words, words.size() - 1);
    if (!n || *n < 1 || (*n != 1 && !plural)) return std::nullopt;
    return std::to_string(*n) + "/" + std::to_string(denominator);
}

std::string years_before_seconds(std::string written, std::string_view spoken) {
    constexpr std::string_view dating[] = {"in", "since", "by", "until", "till", "before", "after", "from", "during"};
    for (std::size_t slash = written.find('/'); slash != std::string::npos; slash = written.find('/', slash + 1)) {
        // "19/32": a teen over a tens word and "second", nothing else.
        if (slash < 2 || slash + 3 > written.size()) continue;
        const std::size_t start = slash - 2;
        const auto digit = [&](std::size_t k) { return written[k] >= '0' && written[k] <= '9'; };
        if (written[start] != '1' || !digit(start + 1) || written[start + 1] == '0' || !digit(slash + 1) ||
            written[slash + 1] < '3' || written[slash + 2] != '2') {
            continue;
        }
        const std::size_t end = slash + 3;
        if ((end < written.size() && (digit(end) || written[end] == '/')) || start < 2 || written[start - 1] != ' ') continue;
        const std::size_t wordStart = written.rfind(' ', start - 2) == std::string::npos ? 0 : written.rfind(' ', start - 2) + 1;
        const std::string before = lowercase(std::string_view(written).substr(wordStart, start - 1 - wordStart));
        if (std::find(std::begin(dating), std::end(dating), before) == std::end(dating)) continue;
        // Said so, not written so or "over thirty two".
        constexpr std::string_view tens[] = {"thirty seconds", "forty seconds", "fifty seconds", "sixty seconds",
                                             "seventy seconds", "eighty seconds", "ninety seconds"};
        const std::string_view fraction = std::string_view(written).substr(start, end - start);
        if (spoken.find(fraction) != std::string_view::npos ||
            lowercase(spoken).find(tens[written[slash + 1] - '3']) == std::string::npos) {
            continue;
        }
        written.replace(start, end - start, written.substr(start, 2) + written[slash + 1] + "0 seconds");
    }
    return written;
}

}  // namespace verbalith::itn::en::fraction
