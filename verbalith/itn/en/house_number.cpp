#include "verbalith/itn/en/house_number.hpp"

#include <algorithm>

#include "verbalith/core/integer_text.hpp"
#include "verbalith/core/text.hpp"
#include "verbalith/core/words.hpp"
#include "verbalith/itn/en/cardinal.hpp"
#include "verbalith/itn/en/ordinal.hpp"
#include "verbalith/itn/en/spoken_numbers.hpp"

namespace verbalith::itn::en::house_number {

namespace {

constexpr std::size_t mostNames = 3;

bool isStreetWord(std::string_view lowered) {
    static constexpr std::string_view streets[] = {"street", "road",  "avenue", "lane",      "drive",  "boulevard",
                                                   "way",    "place", "court",  "terrace",   "crescent", "close"};
    return std::find(std::begin(streets), std::end(streets), lowered) != std::end(streets);
}

bool isNumberWord(std::string_view lowered) {
    return spoken_numbers::number_rules().isNumberWord(lowered);
}

// One group of a number said in groups: a word below 100 ("one", "twelve", "forty")
// or a tens word and a digit ("forty two").
std::optional<std::pair<Int128, std::size_t>> group(const std::vector<std::string_view>& words, std::size_t at,
                                                    std::size_t end) {
    const std::optional<Int128> first = cardinal::words_to_number(words[at]);
    if (!first || *first >= 100) return std::nullopt;
    if (*first >= 20 && *first % 10 == 0 && at + 1 < end) {
        const std::optional<Int128> digit = cardinal::words_to_number(words[at + 1]);
        if (digit && *digit >= 1 && *digit <= 9) return std::pair{*first + *digit, std::size_t{2}};
    }
    return std::pair{*first, std::size_t{1}};
}

// A tens word and an ordinal after it ("forty second"): the ordinal, "42nd".
std::optional<std::string> ordinalStreet(std::string_view tensWord, std::string_view next) {
    const std::optional<Int128> tens = cardinal::words_to_number(tensWord);
    if (!tens || *tens < 20 || *tens >= 100 || *tens % 10 != 0) return std::nullopt;
    return ordinal::parse(std::string(tensWord) + " " + std::string(next));
}

std::optional<std::string> houseDigits(const std::vector<std::string_view>& words, std::size_t end) {
    const std::string spoken = joinWords(words, 0, end);
    if (spoken_numbers::is_well_formed(spoken)) {
        // "two hundred twelve" is one number; digits said one by one are grouped below.
        if (const std::optional<Int128> whole = cardinal::words_to_number(spoken); whole && end > 1 && *whole >= 100) {
            return decimalString(*whole);
        }
    }
    std::string digits;
    for (std::size_t at = 0; at < end;) {
        if (at > 0 && words[at] == "oh") {  // "one oh five"
            digits += '0';
            ++at;
            continue;
        }
        const auto g = group(words, at, end);
        if (!g) return std::nullopt;
        digits += decimalString(g->first);
        at += g->second;
    }
    return digits;
}

}  // namespace

std::optional<std::string> parse(std::string_view span) {
    const std::string lowered = lowercase(trim(span));
    const std::vector<std::string_view> words = splitWords(lowered);
    if (words.size() < 3 || !isStreetWord(words.back())) return std::nullopt;
    std::size_t numberEnd = 0;
    while (numberEnd < words.size() && (isNumberWord(words[numberEnd]) || (numberEnd > 0 && words[numberEnd] == "oh"))) {
        ++numberEnd;
    }
    const std::size_t names = words.size() - numberEnd - 1;
    if (numberEnd == 0 || names == 0 || names > mostNames) return std::nullopt;
    // The names keep the case they were written in.
    const std::vector<std::string_view> original = splitWords(trim(span));
    // "forty second street" is 42nd Street: the ordinal names the street, and only the
    // words before it are the house's number.
    if (const std::optional<std::string> street = ordinalStreet(words[numberEnd - 1], words[numberEnd])) {
        if (numberEnd == 1) return std::nullopt;
        const std::optional<std::string> digits = houseDigits(words, numberEnd - 1);
        if (!digits) return std::nullopt;
        return *digits + " " + *street + " " + joinWords(original, numberEnd + 1, original.size());
    }
    const std::optional<std::string> digits = houseDigits(words, numberEnd);
    if (!digits) return std::nullopt;
    return *digits + " " + joinWords(original, numberEnd, original.size());
}

void join_streets(const std::vector<Pretoken>& pretokens, std::vector<WholeRun>& runs) {
    for (std::size_t r = 0; r < runs.size(); ++r) {
        WholeRun& run = runs[r];
        const std::size_t limit = r + 1 < runs.size() ? runs[r + 1].begin : pretokens.size();
        // A lone tens word before an ordinal is the street's own name, no house's number.
        if (run.end == run.begin + 1 && run.end < limit &&
            ordinalStreet(lowercase(pretokens[run.begin].text), lowercase(pretokens[run.end].text))) {
            continue;
        }
        for (std::size_t k = run.end; k < limit && k <= run.end + mostNames; ++k) {
            const std::string word = lowercase(pretokens[k].text);
            if (isNumberWord(word)) break;
            if (k > run.end && isStreetWord(word)) {
                run.end = k + 1;
                break;
            }
        }
    }
}

}  // namespace verbalith::itn::en::house_number
