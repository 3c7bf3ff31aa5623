#include "verbalith/itn/en/spoken_numbers.hpp"

#include <algorithm>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "verbalith/core/text.hpp"

namespace verbalith::itn::en::spoken_numbers {

namespace {

enum class Kind { none, zero, unit, teen, tens, hundred, scale };

struct Word {
    std::string_view text;
    Kind kind;
    std::uint64_t scale = 0;  // for Kind::scale: its value
};

constexpr Word numberWords[] = {
    {"zero", Kind::zero},       {"one", Kind::unit},          {"two", Kind::unit},
    {"three", Kind::unit},      {"four", Kind::unit},         {"five", Kind::unit},
    {"six", Kind::unit},        {"seven", Kind::unit},        {"eight", Kind::unit},
    {"nine", Kind::unit},       {"ten", Kind::teen},          {"eleven", Kind::teen},
    {"twelve", Kind::teen},     {"thirteen", Kind::teen},     {"fourteen", Kind::teen},
    {"fifteen", Kind::teen},    {"sixteen", Kind::teen},      {"seventeen", Kind::teen},
    {"eighteen", Kind::teen},   {"nineteen", Kind::teen},     {"twenty", Kind::tens},
    {"thirty", Kind::tens},     {"forty", Kind::tens},        {"fifty", Kind::tens},
    {"sixty", Kind::tens},      {"seventy", Kind::tens},      {"eighty", Kind::tens},
    {"ninety", Kind::tens},     {"hundred", Kind::hundred},   {"thousand", Kind::scale, 1'000},
    {"lakh", Kind::scale, 100'000}, {"million", Kind::scale, 1'000'000}, {"crore", Kind::scale, 10'000'000},
    {"billion", Kind::scale, 1'000'000'000}, {"trillion", Kind::scale, 1'000'000'000'000},
    {"quadrillion", Kind::scale, 1'000'000'000'000'000}, {"quintillion", Kind::scale, 1'000'000'000'000'000'000},
    // Beyond 64 bits: only its place among the scales matters here.
    {"sextillion", Kind::scale, UINT64_MAX},
};

Word classify(std::string_view word) {
    for (const Word& entry : numberWords) {
        if (entry.text == word) return entry;
    }
    return {word, Kind::none};
}

bool isNumberWord(std::string_view word) {
    return classify(word).kind != Kind::none;
}

bool isSmall(Kind kind) {
    return kind == Kind::unit || kind == Kind::teen || kind == Kind::tens;
}

bool isLargeWord(std::string_view word) {
    const Kind kind = classify(word).kind;
    return kind == Kind::hundred || kind == Kind::scale;
}

bool isDigitWord(std::string_view word) {
    const Kind kind = classify(word).kind;
    return (kind == Kind::unit || kind == Kind::zero) || word == "oh" || word == "o";
}

bool isRepeat(std::string_view word) {
    return word == "double" || word == "triple";
}

// Words before a lone "one" that make it the pronoun: "no one", "this one", "the one".
constexpr std::string_view pronounOpeners[] = {"no",   "this", "that",  "which", "each", "every", "any",   "another",
                                               "the",  "only", "last",  "next",  "same", "other", "right", "wrong",
                                               "new",  "old",  "big",   "little", "good", "bad"};

bool isPronounOne(std::string_view previous, std::string_view next) {
    if (isNumberWord(previous) || isNumberWord(next)) return false;
    if (next == "of" || next == "another") return true;
    return std::find(std::begin(pronounOpeners), std::end(pronounOpeners), previous) != std::end(pronounOpeners);
}

bool isDigitString(const std::vector<std::string_view>& words) {
    if (words.size() < 2) return false;
    for (std::size_t i = 0; i < words.size(); ++i) {
        if (isRepeat(words[i])) {
            if (i + 1 == words.size() || !isDigitWord(words[i + 1])) return false;
        } else if (!isDigitWord(words[i])) {
            return false;
        }
    }
    return true;
}

// Sections below a thousand ("[unit|teen|tens [unit]] [hundred [and] [sub-hundred]]"),
// each closed by a scale word smaller than the one before.
bool isGrammatical(const std::vector<std::string_view>& words) {
    if (words.size() == 1 && words[0] == "zero") return true;
    std::size_t i = 0;
    if (words[0] == "a") {
        if (words.size() < 2 || !isLargeWord(words[1])) return false;
        i = 1;
    }
    std::optional<std::uint64_t> lastScale;  // the largest scale is UINT64_MAX itself
    bool firstSection = true;
    while (i < words.size()) {
        Kind small = Kind::none;  // the last small word of this section
        bool tensUnit = false;
        bool hundred = false;
        bool afterAnd = false;
        bool content = false;
        for (; i < words.size(); ++i) {
            const std::string_view word = words[i];
            const Word entry = classify(word);
            if (word == "and") {
                const bool afterLarge = i > 0 && isLargeWord(words[i - 1]);
                if (!afterLarge || afterAnd || i + 1 == words.size() || !isSmall(classify(words[i + 1]).kind)) return false;
                afterAnd = true;
                continue;
            }
            if (entry.kind == Kind::unit) {
                if (small == Kind::tens && !tensUnit) {
                    tensUnit = true;
                } else if (small != Kind::none) {
                    return false;
                }
                if (small == Kind::none) small = Kind::unit;
            } else if (entry.kind == Kind::teen || entry.kind == Kind::tens) {
                if (small != Kind::none) return false;
                small = entry.kind;
            } else if (entry.kind == Kind::hundred) {
                // "fifteen hundred" and "twenty five hundred" are how years and sums are said.
                if (hundred || afterAnd) return false;
                hundred = true;
                small = Kind::none;
                tensUnit = false;
            } else if (entry.kind == Kind::scale) {
                if ((lastScale && entry.scale >= *lastScale) || (!content && !hundred && small == Kind::none && !firstSection)) return false;
                lastScale = entry.scale;
                ++i;
                break;
            } else {
                return false;
            }
            content = true;
        }
        if (afterAnd && small == Kind::none) return false;
        firstSection = false;
    }
    return true;
}

}  // namespace

bool belongs(std::string_view previous, std::string_view word, std::string_view next) {
    const Kind kind = classify(word).kind;
    if (kind != Kind::none) return !(word == "one" && isPronounOne(previous, next));
    const bool afterNumber = isNumberWord(previous) || isDigitWord(previous) || isRepeat(previous);
    if (word == "oh" || word == "o" || isRepeat(word)) return afterNumber && isDigitWord(next);
    if (word == "and") return isLargeWord(previous) && isSmall(classify(next).kind);
    if (word == "a") return isLargeWord(next) && !isNumberWord(previous);
    if (word == "plus") return isSmall(classify(next).kind) && !isNumberWord(previous);
    if (word == "minus" || word == "negative") {
        const Kind nextKind = classify(next).kind;
        return (isSmall(nextKind) || nextKind == Kind::zero) && !isNumberWord(previous);
    }
    return false;
}

bool is_well_formed(std::string_view text) {
    const std::string lowered = lowercase(text);
    std::vector<std::string_view> words;
    forEachWord(lowered, [&words](std::string_view word) { words.push_back(word); });
    if (!words.empty() && (words[0] == "minus" || words[0] == "negative")) words.erase(words.begin());
    if (words.empty()) return false;
    return isDigitString(words) || isGrammatical(words);
}

bool joins_two_numbers(std::string_view text) {
    const std::string lowered = lowercase(text);
    std::vector<std::string_view> words;
    forEachWord(lowered, [&words](std::string_view word) { words.push_back(word); });
    for (std::size_t i = 1; i + 1 < words.size(); ++i) {
        if (words[i] != "and" || belongs(words[i - 1], words[i], words[i + 1])) continue;
        if (isNumberWord(words[i - 1]) && isNumberWord(words[i + 1])) return true;
    }
    return false;
}

namespace {

std::string belowThousand(int n) {
    static constexpr std::string_view small[] = {"zero",    "one",     "two",       "three",    "four",
                                                 "five",    "six",     "seven",     "eight",    "nine",
                                                 "ten",     "eleven",  "twelve",    "thirteen", "fourteen",
                                                 "fifteen", "sixteen", "seventeen", "eighteen", "nineteen"};
    static constexpr std::string_view tens[] = {"", "", "twenty", "thirty", "forty", "fifty", "sixty", "seventy", "eighty", "ninety"};
    std::string out;
    if (n >= 100) {
        out = std::string(small[n / 100]) + " hundred";
        n %= 100;
        if (n == 0) return out;
        out += ' ';
    }
    if (n < 20) return out + std::string(small[n]);
    out += tens[n / 10];
    if (n % 10 != 0) out += " " + std::string(small[n % 10]);
    return out;
}

bool isScaleWord(std::string_view word) {
    return isLargeWord(word);
}

}  // namespace

const DigitSpeller& digit_speller() {
    static constexpr DigitSpeller speller{&isScaleWord, &belowThousand, "point", ""};
    return speller;
}

}  // namespace verbalith::itn::en::spoken_numbers
