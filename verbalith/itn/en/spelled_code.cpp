#include "verbalith/itn/en/spelled_code.hpp"

#include <algorithm>

#include "verbalith/core/text.hpp"
#include "verbalith/core/words.hpp"
#include "verbalith/itn/en/cardinal.hpp"
#include "verbalith/itn/en/spoken_numbers.hpp"
#include "verbalith/itn/shared/number_runs.hpp"

namespace verbalith::itn::en::spelled_code {

namespace {

// Words said before a number of their own, whose digits are often said one by one; and
// the small words that stand before any number. Lower case.
constexpr std::string_view ownNumberWords[] = {
    "a",     "about", "above", "add",   "after", "all",   "an",    "and",   "any",   "are",   "as",    "at",
    "be",    "below", "box",   "bus",   "but",   "by",    "call",  "card",  "code",  "dial",  "did",   "do",
    "does",  "down",  "each",  "ext",   "for",   "from",  "gate",  "get",   "got",   "had",   "has",   "have",
    "he",    "her",   "his",   "i",     "if",    "in",    "into",  "is",    "it",    "its",   "just",  "key",
    "level", "line",  "me",    "minus", "my",    "no",    "not",   "now",   "of",    "off",   "on",    "only",
    "or",    "order", "our",   "out",   "over",  "page",  "part",  "per",   "pin",   "plus",  "port",  "press",
    "room",  "route", "row",   "said",  "saw",   "say",   "says",  "score", "seat",  "see",   "set",   "she",
    "so",    "some",  "step",  "suite", "sum",   "take",  "than",  "that",  "the",   "them",  "then",  "they",
    "this",  "times", "to",    "total", "try",   "type",  "under", "unit",  "up",    "us",    "use",   "via",
    "was",   "we",    "were",  "with",  "year",  "you",   "your",  "zip",
};

// Marks said as words: before a number of its own ("hash one two three", "point two
// five"), and after digits that go on as an address's or a reference's ("six two point
// three", "five nine four hash cgi").
constexpr std::string_view markWords[] = {"colon", "comma", "dash", "dot", "equal", "hash", "point", "slash", "star", "tilde"};

bool isMarkWord(std::string_view word) {
    const std::string lowered = asciiLowercase(word);
    return std::find(std::begin(markWords), std::end(markWords), lowered) != std::end(markWords);
}

// Series of standards and advisories whose number prose writes apart ("RFC 2616", "ISO
// 8601"), however it is said.
constexpr std::string_view spacedSeries[] = {"ANSI", "CVE", "DIN", "ECMA", "IEC", "IEEE", "ISO", "RFC"};

// A code's letters are few ("sha", "crc", "blake"); a longer word is prose ("scored").
constexpr std::size_t longestName = 5;

bool isName(std::string_view word) {
    if (word.empty() || word.size() > longestName || !std::all_of(word.begin(), word.end(), [](char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); })) {
        return false;
    }
    // "Call", "Flight": a word of prose at a sentence's start or a proper name; "CVE",
    // "RFC", "ISO": a series whose number stands apart ("RFC 2616"). A code's letters are
    // one capital ("B seven three seven"), all capitals ("RS two three two", "NGC two two
    // four": the written side says a number spaced from them whole) or hold no capital
    // first ("sha", "iPhone").
    if (word.size() > 1 && word[0] >= 'A' && word[0] <= 'Z') {
        if (!std::all_of(word.begin(), word.end(), [](char c) { return c >= 'A' && c <= 'Z'; })) return false;
        if (std::find(std::begin(spacedSeries), std::end(spacedSeries), word) != std::end(spacedSeries)) return false;
    }
    // A small word in capitals is still the word ("kstars AT three zero doradus").
    const std::string lowered = asciiLowercase(word);
    if (spoken_numbers::number_rules().isNumberWord(lowered) || isMarkWord(lowered)) return false;
    return std::find(std::begin(ownNumberWords), std::end(ownNumberWords), lowered) == std::end(ownNumberWords);
}

// '0' to '9' for "zero" to "nine" as the written-to-spoken side says them ("oh" is no
// digit of a code).
std::optional<char> digitOf(std::string_view word) {
    if (word == "o" || word == "oh") return std::nullopt;
    return cardinal::single_digit_char(word);
}

// A code's number said one by one: the written-to-spoken side says a number of its own
// of two to four digits whole, unless it starts with a zero ("zero seven five five" of a
// file mode); five digits and more it says one by one wherever they stand.
constexpr std::size_t fewestDigits = 2;
constexpr std::size_t mostDigits = 4;

bool isChecksumEnding(std::string_view word) {
    return equalsIgnoringAsciiCase(word, "sum") || equalsIgnoringAsciiCase(word, "sums");
}

// Where the second of two codes a slash apart ends, when pretoken `at` is a digit's word
// glued by the slash to the second's letters ("two/JMB") and two to four digits' words
// follow it that end the number; else 0.
template <class IsDigit>
std::size_t slashedCodeEnd(const std::vector<Pretoken>& pretokens, std::size_t at, const IsDigit& isDigit) {
    if (at >= pretokens.size() || pretokens[at].prefix != " ") return 0;
    const std::string_view word = pretokens[at].text;
    const std::size_t slash = word.find('/');
    if (slash == std::string_view::npos || !digitOf(word.substr(0, slash)) || !isName(word.substr(slash + 1))) return 0;
    std::size_t end = at + 1;
    while (end < pretokens.size() && isDigit(end)) ++end;
    if (end - at - 1 < fewestDigits || end - at - 1 > mostDigits || number_goes_on(pretokens, end)) return 0;
    return end;
}

// A part number's letters after its digits: its package, grade or temperature range
// ("LM358M", "CD4017BE", "TL7702BID"), a few capitals, not the pronoun "I". The
// written-to-spoken side says digits one by one after letters only from three digits on,
// so after fewer the capitals are a word of their own ("AMD sixty four CPU"), as are
// capitals that open a second code ("MT940 MT940") or a word of a line in capitals
// ("MOUNT TAPE U1439 ON B3", where more capitals follow). After one
// letter ("U2270B") three capitals are a model's name ("B737 MAX").
constexpr std::size_t longestPartSuffix = 3;
constexpr std::size_t fewestDigitsBeforeSuffix = 3;

bool isPartSuffix(std::string_view name, std::string_view word) {
    const std::size_t longest = name.size() == 1 ? longestPartSuffix - 1 : longestPartSuffix;
    return !word.empty() && word.size() <= longest && word != "I" &&
           std::all_of(word.begin(), word.end(), [](char c) { return c >= 'A' && c <= 'Z'; });
}

// "hundredths", "thousandth": the digits before it are a fraction's, said with the
// denominator's "one" ("three one hundredths" of 3/100), not a code's.
bool namesScaleDenominator(std::string_view word) {
    if (word.ends_with('s') || word.ends_with('S')) word.remove_suffix(1);
    for (const std::string_view scale : {"hundredth", "thousandth", "millionth", "billionth"}) {
        if (equalsIgnoringAsciiCase(word, scale)) return true;
    }
    return false;
}

}  // namespace

std::string_view without_leading_underscores(std::string_view word) {
    return word.substr(std::min(word.find_first_not_of('_'), word.size()));
}

bool is_checksum_tool(std::string_view name, std::string_view ending) {
    const auto capital = [](char c) { return c >= 'A' && c <= 'Z'; };
    const std::string_view letters = without_leading_underscores(name);
    return isChecksumEnding(ending) && !letters.empty() && capital(letters[0]) == capital(ending[0]);
}

bool number_goes_on(const std::vector<Pretoken>& pretokens, std::size_t end) {
    // A number that goes on ("two five six thousand", a telephone number's next group
    // after a comma). The word's head before a hyphen or a slash counts ("five-rpi-zero-w").
    const auto saysNumber = [&](std::size_t j) {
        if (j >= pretokens.size()) return false;
        const std::string_view word = pretokens[j].text;
        return spoken_numbers::number_rules().isNumberWord(asciiLowercase(word.substr(0, word.find_first_of("-/"))));
    };
    if (end >= pretokens.size()) return false;
    // Digits glued to a word or a mark that goes on ("five-rpi", "two/JMB").
    const bool glued = pretokens[end].prefix.empty();
    if (glued && pretokens[end].text.find_first_not_of(".,;:!?)]'\"") != std::string::npos) return true;
    return saysNumber(end) || (glued && saysNumber(end + 1)) || isMarkWord(pretokens[end].text) ||
           namesScaleDenominator(pretokens[end].text);
}

std::optional<std::string> parse(std::string_view span) {
    // Every number run of a sentence comes here: the first word's length and letters
    // first, before the span is cut into words.
    const std::string_view trimmed = trim(span);
    // Two codes a slash apart ("JMB five eight two/JMB five eight five"), each read alone.
    if (const std::size_t slash = trimmed.find('/'); slash != std::string_view::npos) {
        const std::optional<std::string> left = parse(trimmed.substr(0, slash));
        const std::optional<std::string> right = left ? parse(trimmed.substr(slash + 1)) : std::nullopt;
        if (!right) return std::nullopt;
        return *left + "/" + *right;
    }
    const std::size_t space = trimmed.find(' ');
    if (space == std::string_view::npos || space > longestName || !isName(trimmed.substr(0, space))) return std::nullopt;
    std::vector<std::string_view> words = splitWords(trimmed);
    std::string_view ending;
    if (words.size() > 1 + fewestDigits && is_checksum_tool(words[0], words.back())) {
        ending = words.back();
        words.pop_back();
    } else if (words.size() > 1 + fewestDigitsBeforeSuffix && isPartSuffix(words[0], words.back())) {
        ending = words.back();
        words.pop_back();
    }
    if (words.size() < 1 + fewestDigits || words.size() > 1 + mostDigits || !isName(words[0]) || words[1] == "zero") {
        return std::nullopt;
    }
    std::string out(words[0]);
    for (std::size_t i = 1; i < words.size(); ++i) {
        const std::optional<char> digit = digitOf(words[i]);
        if (!digit) return std::nullopt;
        out += *digit;
    }
    return out + std::string(ending);
}

void join_spelled_codes(const std::vector<Pretoken>& pretokens, std::vector<WholeRun>& runs) {
    const auto isDigit = [&](std::size_t k) { return pretokens[k].prefix == " " && digitOf(pretokens[k].text).has_value(); };
    std::size_t r = 0;
    for (std::size_t k = 0; k + fewestDigits < pretokens.size(); ++k) {
        // The digit after the word first: it is rare, and the word's test costs more.
        if (!isDigit(k + 1) || pretokens[k + 1].text == "zero") continue;
        while (r < runs.size() && runs[r].end <= k) ++r;
        if (r < runs.size() && runs[r].begin <= k) continue;  // the letters inside a run ("s three nine zero x")
        if (!isName(pretokens[k].text)) continue;
        std::size_t end = k + 1;
        while (end < pretokens.size() && isDigit(end)) ++end;
        // The last digit glued by a slash to a second code's letters ("two/JMB"): the
        // second code's digits follow, and both are one run.
        if (const std::size_t slashed = slashedCodeEnd(pretokens, end, isDigit); slashed != 0 && end - k >= fewestDigits && end - k <= mostDigits) {
            claim_run(runs, k, slashed);
            k = slashed - 1;
            continue;
        }
        if (end - k - 1 < fewestDigits || end - k - 1 > mostDigits) continue;
        if (number_goes_on(pretokens, end)) continue;
        if (end < pretokens.size() && pretokens[end].prefix == " " && is_checksum_tool(pretokens[k].text, pretokens[end].text)) {
            ++end;
        } else if (end - k - 1 >= fewestDigitsBeforeSuffix && end < pretokens.size() && pretokens[end].prefix == " " &&
                   isPartSuffix(pretokens[k].text, pretokens[end].text) && !number_goes_on(pretokens, end + 1) &&
                   !(end + 1 < pretokens.size() && isPartSuffix("", pretokens[end + 1].text)) &&
                   (end + 1 == pretokens.size() || !pretokens[end + 1].prefix.empty() ||
                                                         std::string_view(".,;:!?)]'\"").find(pretokens[end + 1].text[0]) != std::string_view::npos)) {
            ++end;
        }
        claim_run(runs, k, end);
        k = end - 1;
    }
}

}  // namespace verbalith::itn::en::spelled_code
