#include "verbalith/itn/en/spoken_numbers.hpp"

#include <algorithm>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "verbalith/core/integer_text.hpp"
#include "verbalith/core/text.hpp"
#include "verbalith/core/words.hpp"
#include "verbalith/itn/en/cardinal.hpp"
#include "verbalith/itn/en/fraction.hpp"
#include "verbalith/itn/en/number_words.hpp"

namespace verbalith::itn::en::spoken_numbers {

namespace {

using Kind = NumberWordKind;

// The kind of a number word, or nothing.
std::optional<Kind> kindOf(std::string_view word) {
    const NumberWord* entry = find_number_word(word);
    if (!entry) return std::nullopt;
    return entry->kind;
}

bool isNumberWord(std::string_view word) {
    return find_number_word(word) != nullptr;
}

bool isSmall(std::optional<Kind> kind) {
    return kind == Kind::unit || kind == Kind::teen || kind == Kind::tens;
}

bool isLargeWord(std::string_view word) {
    const std::optional<Kind> kind = kindOf(word);
    return kind == Kind::hundred || kind == Kind::scale;
}

bool isDigitWord(std::string_view word) {
    return cardinal::single_digit_char(word).has_value();
}

bool isRepeat(std::string_view word) {
    return word == "double" || word == "triple";
}

// Words before a lone "one" that make it the pronoun: "no one", "this one", "the one".
constexpr std::string_view pronounOpeners[] = {"no",   "this", "that",  "which", "each", "every", "any",   "another",
                                               "the",  "only", "last",  "next",  "same", "other", "right", "wrong",
                                               "new",  "old",  "big",   "little", "good", "bad",  "some"};

// Verbs after a lone "one" that make it the subject where a clause opens before it:
// "when one had less", "One must"; "chapter one was long" keeps its number.
constexpr std::string_view clauseOpeners[] = {"",      ",",     ";",      ":",      "\"",    "(",      "when",  "if",     "unless", "because",
                                              "that",  "as",    "so",     "and",    "but",   "or",     "than",   "where",
                                              "whereby", "until", "while", "since", "once",  "though", "although", "whether",
                                              "what",  "how",   "well",   "more",   "less",  "perhaps"};
constexpr std::string_view verbsOfPronoun[] = {"is",    "was",   "has",   "had",   "can",    "cannot", "could", "must",
                                               "should", "would", "will", "may",   "might",  "does",   "did",   "needs",
                                               "gets",  "finds", "sees",  "says",  "said",   "thinks", "thought", "knows",
                                               "knew",  "went",  "feels", "wants", "really", "learns", "becomes"};

// "select one manually", "replace the outdated one automatically": an adverb after a
// lone "one" says how a thing is done to it, which no count before a noun is. Not the
// adverbs of a dose or a count ("one daily", "one only").
bool isAdverbAfterPronoun(std::string_view next) {
    static constexpr std::string_view counting[] = {"only", "daily", "weekly", "monthly", "yearly", "hourly", "nightly",
                                                    "early", "quarterly", "fortnightly", "biweekly", "apiece"};
    static constexpr std::string_view plain[] = {"instead", "later", "again", "yourself", "anyway", "first"};
    if (std::find(std::begin(plain), std::end(plain), next) != std::end(plain)) return true;
    constexpr std::size_t shortestAdverb = 5;
    return next.size() >= shortestAdverb && next.ends_with("ly") &&
           std::find(std::begin(counting), std::end(counting), next) == std::end(counting);
}

bool isPronounOne(std::string_view previous, std::string_view next) {
    if (isNumberWord(previous) || isNumberWord(next)) return false;
    // "one who knows", "one whose name", "one of them", "one another".
    if (next == "of" || next == "another" || next == "who" || next == "whom" || next == "whose") return true;
    // "Column one Randomly": a number that names a column, a step or a page stays one.
    static constexpr std::string_view numbered[] = {"column", "row", "step", "page", "chapter", "part", "level", "track",
                                                    "player", "channel", "line", "item", "option", "phase", "stage",
                                                    "section", "table", "figure", "case", "number", "version", "volume"};
    if (isAdverbAfterPronoun(next) && std::find(std::begin(numbered), std::end(numbered), previous) == std::end(numbered)) return true;
    if (std::find(std::begin(verbsOfPronoun), std::end(verbsOfPronoun), next) != std::end(verbsOfPronoun) &&
        std::find(std::begin(clauseOpeners), std::end(clauseOpeners), previous) != std::end(clauseOpeners)) {
        return true;
    }
    // "the first one", "the third one works": after an ordinal it stands for the thing ranked.
    static constexpr std::string_view ordinals[] = {"first", "second", "third", "fourth", "fifth",
                                                    "sixth", "seventh", "eighth", "ninth", "tenth"};
    if (std::find(std::begin(ordinals), std::end(ordinals), previous) != std::end(ordinals)) return true;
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
    std::optional<Int128> lastScale;
    bool firstSection = true;
    while (i < words.size()) {
        std::optional<Kind> small;  // the last small word of this section
        bool tensUnit = false;
        bool hundred = false;
        bool afterAnd = false;
        bool content = false;
        for (; i < words.size(); ++i) {
            const std::string_view word = words[i];
            const NumberWord* entry = find_number_word(word);
            const std::optional<Kind> kind = entry ? std::optional<Kind>(entry->kind) : std::nullopt;
            if (word == "and") {
                const bool afterLarge = i > 0 && isLargeWord(words[i - 1]);
                if (!afterLarge || afterAnd || i + 1 == words.size() || !isSmall(kindOf(words[i + 1]))) return false;
                afterAnd = true;
                continue;
            }
            if (kind == Kind::unit) {
                if (small == Kind::tens && !tensUnit) {
                    tensUnit = true;
                } else if (small) {
                    return false;
                }
                if (!small) small = Kind::unit;
            } else if (kind == Kind::teen || kind == Kind::tens) {
                if (small) return false;
                small = kind;
            } else if (kind == Kind::hundred) {
                // "fifteen hundred" and "twenty five hundred" are how years and sums are said.
                if (hundred || afterAnd) return false;
                hundred = true;
                small.reset();
                tensUnit = false;
            } else if (kind == Kind::scale) {
                if ((lastScale && entry->value >= *lastScale) || (!content && !hundred && !small && !firstSection)) return false;
                lastScale = entry->value;
                ++i;
                break;
            } else {
                return false;
            }
            content = true;
        }
        if (afterAnd && !small) return false;
        firstSection = false;
    }
    return true;
}

}  // namespace

namespace {

// The pronoun "one" and the words inside digit strings; the shared rules do the rest.
std::optional<bool> ownRule(std::string_view previous, std::string_view word, std::string_view next) {
    if (word == "one" && isPronounOne(previous, next)) return false;
    if (word == "oh" || word == "o" || isRepeat(word)) {
        const bool afterNumber = isNumberWord(previous) || isDigitWord(previous) || isRepeat(previous);
        // "double oh seven" opens a digit string; "double six" may be the dice.
        if (isRepeat(word) && !afterNumber) return next == "oh";
        return afterNumber && isDigitWord(next);
    }
    // "plus zero one zero zero" is a time zone's offset, "plus one" a sign or the word.
    if (word == "plus") return (isSmall(kindOf(next)) || kindOf(next) == Kind::zero) && !isNumberWord(previous);
    return std::nullopt;
}

constexpr std::string_view articles[] = {"a"};

}  // namespace

const SpokenNumberRules& number_rules() {
    // No reader: a run that says no one number stays as spoken ("ten thirty" may be a time).
    static constexpr SpokenNumberRules rules{
        .isNumberWord = &isNumberWord,
        .joiner = "and",
        .joins = [](std::string_view previous, std::string_view next) { return isLargeWord(previous) && isSmall(kindOf(next)); },
        .signs = cardinal::sign_words,
        .opensSignedNumber =
            [](std::string_view next) {
                const std::optional<Kind> kind = kindOf(next);
                return isSmall(kind) || kind == Kind::zero;
            },
        .articles = articles,
        .countsScale = [](std::string_view, std::string_view next) { return isLargeWord(next); },
        .ownRule = &ownRule,
    };
    return rules;
}

bool is_well_formed(std::string_view text) {
    const std::string lowered = lowercase(text);
    std::vector<std::string_view> words = splitWords(lowered);
    if (!words.empty() && (words[0] == "minus" || words[0] == "negative")) words.erase(words.begin());
    if (words.empty()) return false;
    return isDigitString(words) || isGrammatical(words);
}

std::optional<std::string> write_whole_number(std::string_view text) {
    if (!is_well_formed(text)) return std::nullopt;
    const std::optional<Int128> value = cardinal::words_to_number(text);
    if (!value || *value < 0) return std::nullopt;
    return decimalString(*value);
}

std::optional<std::int64_t> hundreds_said_in_pairs(std::string_view text) {
    const std::vector<std::string_view> words = splitWords(text);
    if (words.size() < 2 || words[0] == "o" || words[0] == "oh") return std::nullopt;
    const std::optional<char> first = cardinal::single_digit_char(words[0]);
    if (!first || *first == '0') return std::nullopt;
    const std::string rest = joinWords(words, 1, words.size());
    if (!is_well_formed(rest)) return std::nullopt;
    const std::optional<Int128> value = cardinal::words_to_number(rest);
    if (!value || *value < 10 || *value > 99) return std::nullopt;
    return (*first - '0') * 100 + static_cast<std::int64_t>(*value);
}

std::optional<std::string> write_count_before_word(std::string_view span) {
    const std::string_view trimmed = trim(span);
    const std::size_t space = trimmed.find_last_of(' ');
    if (space == std::string_view::npos) return std::nullopt;
    const std::string_view count = trim(trimmed.substr(0, space));
    if (!is_well_formed(count)) return std::nullopt;
    const std::optional<std::string> written = cardinal::parse(count);
    if (!written) return std::nullopt;
    return *written + " " + std::string(trimmed.substr(space + 1));
}

bool joins_two_numbers(std::string_view text) {
    const std::string lowered = lowercase(text);
    std::vector<std::string_view> words = splitWords(lowered);
    for (std::size_t i = 1; i + 1 < words.size(); ++i) {
        if (words[i] != "and" || belongs_to_number(number_rules(), words[i - 1], words[i], words[i + 1])) continue;
        if (!isNumberWord(words[i - 1]) || !isNumberWord(words[i + 1])) continue;
        // "seven and three quarters": a whole and the fraction that ends the text are one
        // mixed number.
        const std::size_t lastOfWhole = static_cast<std::size_t>(words[i - 1].data() - lowered.data());
        if (fraction::parse_mixed(std::string_view(lowered).substr(lastOfWhole))) continue;
        return true;
    }
    return false;
}

namespace {

std::string belowThousand(int n) {
    std::string out;
    if (n >= 100) {
        out = std::string(number_word_for(n / 100)) + " hundred";
        n %= 100;
        if (n == 0) return out;
        out += ' ';
    }
    if (n < 20) return out + std::string(number_word_for(n));
    out += number_word_for(n / 10 * 10);
    if (n % 10 != 0) out += " " + std::string(number_word_for(n % 10));
    return out;
}

bool isScaleWord(std::string_view word) {
    return isLargeWord(word);
}

}  // namespace

const DigitSpeller& digit_speller() {
    static constexpr DigitSpeller speller{&isScaleWord, &belowThousand, "point", "", [](std::string_view sign) {
        for (const auto& [written, spoken] : {std::pair<std::string_view, std::string_view>{"$", "dollars"},
                                              {"\xE2\x82\xAC", "euros"}, {"\xC2\xA3", "pounds"}}) {
            if (sign == written) return spoken;
        }
        return std::string_view();
    }};
    return speller;
}

}  // namespace verbalith::itn::en::spoken_numbers
