#include "verbalith/itn/en/cardinal.hpp"

#include <algorithm>
#include <cctype>

#include "platform/unicode/character_properties.hpp"
#include "verbalith/core/text.hpp"
#include "verbalith/itn/en/number_words.hpp"
#include "verbalith/itn/shared/number_runs.hpp"

namespace verbalith::itn::en::cardinal {

namespace {

std::optional<Int128> belowTwenty(std::string_view word) {
    return number_value(word, {NumberWordKind::zero, NumberWordKind::unit, NumberWordKind::teen});
}

std::optional<Int128> tensValue(std::string_view word) {
    return number_value(word, {NumberWordKind::tens});
}

std::optional<Int128> scaleValue(std::string_view word) {
    return number_value(word, {NumberWordKind::hundred, NumberWordKind::scale});
}

std::vector<std::string> wordList(std::string_view text) {
    std::vector<std::string> words;
    forEachWord(lowercase(text), [&](std::string_view word) {
        if (word != "a" && word != "and") words.emplace_back(word);
    });
    return words;
}

// Two or more digit words read as one digit string (leading zeros carry no value).
std::optional<Int128> digitReading(const std::vector<std::string>& words, bool& applies) {
    applies = false;
    if (words.size() < 2) return std::nullopt;
    std::string digits;
    for (const std::string& word : words) {
        const std::optional<char> digit = single_digit_char(word);
        if (!digit) return std::nullopt;
        digits.push_back(*digit);
    }
    applies = true;
    return parseSigned128(digits);
}

std::string joinFrom(const std::vector<std::string>& words, std::size_t first) {
    std::string out;
    for (std::size_t i = first; i < words.size(); ++i) {
        if (!out.empty()) out.push_back(' ');
        out += words[i];
    }
    return out;
}

bool checkedAdd(Int128& into, Int128 value) {
    return !__builtin_add_overflow(into, value, &into);
}

bool checkedMultiply(Int128& into, Int128 value) {
    return !__builtin_mul_overflow(into, value, &into);
}

}  // namespace

std::optional<char> single_digit_char(std::string_view word) {
    if (word == "o" || word == "oh") return '0';
    const std::optional<Int128> value = number_value(word, {NumberWordKind::zero, NumberWordKind::unit});
    if (!value) return std::nullopt;
    return static_cast<char>('0' + static_cast<int>(*value));
}

std::optional<Int128> grammatical_words_to_number(const std::vector<std::string>& words) {
    if (words.empty()) return std::nullopt;
    if (words.size() >= 2 && words[1] == "hundred") {
        std::optional<Int128> first = belowTwenty(words[0]);
        if (first && (*first < 11 || *first > 19)) first.reset();
        if (!first) first = tensValue(words[0]);
        if (first) {
            const Int128 hundreds = *first * 100;
            if (words.size() == 2) return hundreds;
            if (const std::optional<Int128> rest = words_to_number(joinFrom(words, 2))) {
                Int128 value = hundreds;
                if (checkedAdd(value, *rest)) return value;
                return std::nullopt;
            }
        }
    }
    Int128 total = 0;
    Int128 group = 0;
    for (const std::string& word : words) {
        const NumberWord* entry = find_number_word(word);
        if (!entry) return std::nullopt;
        if (entry->kind == NumberWordKind::hundred) {
            if (group < 1) group = 1;
            if (!checkedMultiply(group, 100)) return std::nullopt;
        } else if (entry->kind == NumberWordKind::scale) {
            Int128 part = group < 1 ? 1 : group;
            if (!checkedMultiply(part, entry->value) || !checkedAdd(total, part)) return std::nullopt;
            group = 0;
        } else if (!checkedAdd(group, entry->value)) {
            return std::nullopt;
        }
    }
    if (!checkedAdd(total, group)) return std::nullopt;
    return total;
}

std::optional<Int128> words_to_number(std::string_view text) {
    const std::vector<std::string> words = wordList(text);
    if (words.empty()) return std::nullopt;
    bool digitsApply = false;
    const std::optional<Int128> digits = digitReading(words, digitsApply);
    if (digitsApply) return digits;
    return grammatical_words_to_number(words);
}

std::optional<Int128> words_to_number_aviation(std::string_view text) {
    const std::vector<std::string> words = wordList(text);
    if (words.empty()) return std::nullopt;
    bool digitsApply = false;
    const std::optional<Int128> digits = digitReading(words, digitsApply);
    if (digitsApply) return digits;
    for (const std::string& word : words) {
        if (scaleValue(word)) return grammatical_words_to_number(words);
    }
    std::string groups;
    std::size_t groupCount = 0;
    for (std::size_t i = 0; i < words.size(); ++i) {
        if (const std::optional<Int128> tens = tensValue(words[i])) {
            Int128 group = *tens;
            if (i + 1 < words.size()) {
                const std::optional<Int128> unit = belowTwenty(words[i + 1]);
                if (unit && *unit >= 1 && *unit <= 9) {
                    group += *unit;
                    ++i;
                }
            }
            groups += decimalString(group);
        } else if (const std::optional<Int128> small = belowTwenty(words[i])) {
            groups += decimalString(*small);
        } else {
            return grammatical_words_to_number(words);
        }
        ++groupCount;
    }
    if (groupCount < 2) return grammatical_words_to_number(words);
    return parseSigned128(groups);
}

std::optional<std::string> parse_with_reading(std::string_view span, Reader reader) {
    const std::string_view trimmed = trim(span);
    const std::string lowered = lowercase(trimmed);
    if (lowered == "zero") return std::string(trimmed);
    if (!trimmed.empty() && lowered == "twelve" && trimmed.find(' ') == std::string_view::npos) {
        std::size_t position = 0;
        if (platform::unicode::isUppercaseLetter(platform::unicode::decodeNext(trimmed, position))) {
            return std::string(trimmed);
        }
    }
    return signed_number(lowered, sign_words, reader);
}

std::optional<std::string> parse(std::string_view span) {
    return parse_with_reading(span, &words_to_number);
}

std::optional<std::string> parse_aviation(std::string_view span) {
    return parse_with_reading(span, &words_to_number_aviation);
}

namespace {

constexpr std::string_view unitOrdinals[] = {"first", "second", "third", "fourth", "fifth",
                                             "sixth", "seventh", "eighth", "ninth"};

}  // namespace

std::optional<int> unit_ordinal_value(std::string_view word) {
    const auto* at = std::find(std::begin(unitOrdinals), std::end(unitOrdinals), word);
    if (at == std::end(unitOrdinals)) return std::nullopt;
    return static_cast<int>(at - std::begin(unitOrdinals)) + 1;
}

namespace {

std::optional<NumberWordKind> kindOf(std::string_view word) {
    const NumberWord* entry = find_number_word(word);
    if (!entry) return std::nullopt;
    return entry->kind;
}

bool isLargeWord(std::string_view word) {
    const std::optional<NumberWordKind> kind = kindOf(word);
    return kind == NumberWordKind::hundred || kind == NumberWordKind::scale;
}

bool isHyphenatedTens(std::string_view word) {
    const std::size_t hyphen = word.find('-');
    if (hyphen == std::string_view::npos || kindOf(word.substr(0, hyphen)) != NumberWordKind::tens) return false;
    const std::string_view unit = word.substr(hyphen + 1);
    return kindOf(unit) == NumberWordKind::unit || std::find(std::begin(unitOrdinals), std::end(unitOrdinals), unit) != std::end(unitOrdinals);
}

// The last word of a number that a tens word may follow: "hundred", "thousand", a teen
// or tens word of a year said in pairs ("nineteen", "twenty").
bool endsBeforeTens(std::string_view word) {
    const std::optional<NumberWordKind> kind = kindOf(word);
    return kind == NumberWordKind::hundred || kind == NumberWordKind::scale || kind == NumberWordKind::teen ||
           kind == NumberWordKind::tens;
}

}  // namespace

std::optional<std::string> unhyphenated_tens(std::string_view run) {
    if (run.find('-') == std::string_view::npos) return std::nullopt;
    std::string out;
    bool found = false;
    forEachWord(run, [&](std::string_view word) {
        if (!out.empty()) out += ' ';
        if (isHyphenatedTens(asciiLowercase(word))) {
            const std::size_t hyphen = word.find('-');
            out += std::string(word.substr(0, hyphen)) + " " + std::string(word.substr(hyphen + 1));
            found = true;
        } else {
            out += word;
        }
    });
    if (!found) return std::nullopt;
    return out;
}

void join_hyphenated_tens(const std::vector<Pretoken>& pretokens, std::vector<WholeRun>& runs) {
    const auto word = [&](std::size_t k) { return asciiLowercase(pretokens[k].text); };
    const auto spaced = [&](std::size_t k) { return k < pretokens.size() && (k == 0 || !pretokens[k].prefix.empty()); };
    for (std::size_t c = 0; c < pretokens.size(); ++c) {
        if (!spaced(c) || !isHyphenatedTens(word(c))) continue;
        std::optional<WholeRun> left;
        std::optional<WholeRun> right;
        for (const WholeRun& run : runs) {
            if (run.begin <= c && c < run.end) {
                left.reset();
                right.reset();
                break;
            }
            // "three hundred twenty-one", "three hundred and twenty-one", "nineteen eighty-four".
            if (run.end == c && endsBeforeTens(word(c - 1))) left = run;
            if (run.end + 1 == c && word(c - 1) == "and" && spaced(c - 1) && isLargeWord(word(c - 2))) left = run;
            // "twenty-one hundred".
            if (run.begin == c + 1 && spaced(c + 1) && isLargeWord(word(c + 1))) right = run;
        }
        if (!left && !right) continue;
        claim_run(runs, left ? left->begin : c, right ? right->end : c + 1);
    }
}

namespace {

// "six-sixty": two number words joined by a hyphen that is no tens word's.
// A code's one letter may follow the second ("nine-six-E" of "ISO-8859-6-E").
bool joinsTwoNumbers(std::string_view lowered) {
    const std::size_t hyphen = lowered.find('-');
    if (hyphen == std::string_view::npos || hyphen == 0 || isHyphenatedTens(lowered)) return false;
    std::string_view second = lowered.substr(hyphen + 1);
    if (second.size() > 2 && second[second.size() - 2] == '-' && second.back() >= 'a' && second.back() <= 'z') {
        second.remove_suffix(2);
    }
    return kindOf(lowered.substr(0, hyphen)) && kindOf(second);
}

}  // namespace

std::optional<std::pair<std::string, std::string>> split_at_number_hyphen(std::string_view run) {
    if (run.find('-') == std::string_view::npos) return std::nullopt;
    std::string left, right;
    bool found = false;
    bool twice = false;
    forEachWord(run, [&](std::string_view word) {
        std::string& side = found ? right : left;
        if (!found && joinsTwoNumbers(asciiLowercase(word))) {
            const std::size_t hyphen = word.find('-');
            left += (left.empty() ? "" : " ") + std::string(word.substr(0, hyphen));
            right = std::string(word.substr(hyphen + 1));
            found = true;
            return;
        }
        if (found && word.find('-') != std::string_view::npos) twice = true;
        side += (side.empty() ? "" : " ") + std::string(word);
    });
    if (!found || twice || (left.find(' ') == std::string::npos && right.find(' ') == std::string::npos)) return std::nullopt;
    return std::pair{std::move(left), std::move(right)};
}

void join_numbers_at_hyphen(const std::vector<Pretoken>& pretokens, std::vector<WholeRun>& runs) {
    const auto spaced = [&](std::size_t k) { return k < pretokens.size() && (k == 0 || !pretokens[k].prefix.empty()); };
    // A closing mark glued after the second number ends it as a space does ("(ISO-eight
    // thousand ... nine-seven)").
    const auto ends = [&](std::size_t k) {
        return k >= pretokens.size() || spaced(k) || pretokens[k].text == ")" || pretokens[k].text == "]" || pretokens[k].text == "," ||
               pretokens[k].text == "." || pretokens[k].text == ";";
    };
    for (std::size_t c = 0; c < pretokens.size(); ++c) {
        if (pretokens[c].text.find('-') == std::string::npos || !spaced(c) || !ends(c + 1) ||
            !joinsTwoNumbers(asciiLowercase(pretokens[c].text))) {
            continue;
        }
        std::optional<WholeRun> left;
        std::optional<WholeRun> right;
        bool inside = false;
        for (const WholeRun& run : runs) {
            if (run.begin <= c && c < run.end) inside = true;
            if (run.end == c) left = run;
            // "one hundred and twelve-one hundred eighteen".
            if (run.end + 1 == c && asciiLowercase(pretokens[c - 1].text) == "and" && spaced(c - 1) &&
                isLargeWord(asciiLowercase(pretokens[c - 2].text))) {
                left = run;
            }
            if (run.begin == c + 1) right = run;
        }
        if (inside || (!left && !right)) continue;
        // A version's revision ("one point zero point three-nineteen") is the version's.
        const std::size_t begin = left ? left->begin : c, end = right ? right->end : c + 1;
        bool decimal = false;
        for (std::size_t k = begin == 0 ? 0 : begin - 1; k <= end && k < pretokens.size(); ++k) {
            decimal = decimal || asciiLowercase(pretokens[k].text) == "point";
        }
        if (decimal) continue;
        claim_run(runs, begin, end);
    }
}

std::string write_zero_opening_range(std::string sentence) {
    constexpr std::string_view opening = "zero to ";
    const auto isDigit = [](char c) { return c >= '0' && c <= '9'; };
    const auto isWordChar = [](char c) { return std::isalnum(static_cast<unsigned char>(c)) != 0 || c == '_'; };
    for (std::size_t at = sentence.find(opening); at != std::string::npos; at = sentence.find(opening, at + 1)) {
        const std::size_t end = at + opening.size();
        if ((at > 0 && isWordChar(sentence[at - 1])) || end >= sentence.size() || !isDigit(sentence[end])) continue;
        sentence.replace(at, 4, "0");
    }
    return sentence;
}

}  // namespace verbalith::itn::en::cardinal
