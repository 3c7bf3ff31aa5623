#include "verbalith/itn/en/architecture.hpp"

#include <algorithm>

#include "verbalith/core/integer_text.hpp"
#include "verbalith/core/number_runs.hpp"
#include "verbalith/core/text.hpp"
#include "verbalith/core/words.hpp"
#include "verbalith/itn/en/cardinal.hpp"
#include "verbalith/itn/en/spoken_numbers.hpp"

namespace verbalith::itn::en::architecture {

namespace {

// Stem, number and the letters after it, in lower case.
struct Name {
    std::string_view stem, number, ending;
};
constexpr Name names[] = {
    {"x", "86", ""},      {"x", "32", ""},      {"amd", "64", ""},    {"arm", "64", ""},     {"aarch", "64", ""},
    {"i", "386", ""},     {"i", "486", ""},     {"i", "586", ""},     {"i", "686", ""},      {"ppc", "64", ""},
    {"ppc", "64", "el"},  {"ppc", "64", "le"},  {"s", "390", ""},     {"s", "390", "x"},     {"mips", "64", ""},
    {"mips", "64", "el"}, {"riscv", "64", ""},  {"loong", "64", ""},
};

bool isStem(std::string_view lowered) {
    return std::any_of(std::begin(names), std::end(names), [&](const Name& n) { return n.stem == lowered; });
}

bool isEnding(std::string_view lowered) {
    return std::any_of(std::begin(names), std::end(names), [&](const Name& n) { return !n.ending.empty() && n.ending == lowered; });
}

bool isLetters(std::string_view word) {
    return !word.empty() && std::all_of(word.begin(), word.end(), [](char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); });
}

// The number as said: digit by digit ("three eight six") or whole ("sixty four").
std::optional<std::string> digitsOf(std::string_view said) {
    if (!spoken_numbers::is_well_formed(said)) return std::nullopt;
    const std::optional<Int128> value = cardinal::words_to_number(said);
    if (!value || *value < 0) return std::nullopt;
    return decimalString(*value);
}

}  // namespace

std::optional<std::string> parse(std::string_view span) {
    std::vector<std::string_view> words = splitWords(trim(span));
    // A path goes on after the name: "x eighty six/speculation" is "x86/speculation".
    std::string_view path;
    if (!words.empty()) {
        if (const std::size_t slash = words.back().find('/'); slash != std::string_view::npos && slash > 0) {
            path = words.back().substr(slash);
            words.back() = words.back().substr(0, slash);
        }
    }
    if (words.size() < 2 || !isLetters(words[0])) return std::nullopt;
    const std::string stem = asciiLowercase(words[0]);
    if (!isStem(stem)) return std::nullopt;
    for (const bool ended : {true, false}) {
        const std::size_t numberWords = words.size() - 1 - (ended ? 1 : 0);
        if (numberWords == 0) continue;
        const std::string_view ending = ended ? words.back() : std::string_view();
        if (ended && !isLetters(ending)) continue;
        const std::string number = joinWords(words, 1, 1 + numberWords);
        const std::optional<std::string> digits = digitsOf(number);
        if (!digits) continue;
        const std::string loweredEnding = asciiLowercase(ending);
        const bool listed = std::any_of(std::begin(names), std::end(names), [&](const Name& n) {
            return n.stem == stem && n.number == *digits && n.ending == loweredEnding;
        });
        if (listed) return std::string(words[0]) + *digits + std::string(ending) + std::string(path);
    }
    return std::nullopt;
}

void join_architectures(const std::vector<Pretoken>& pretokens, std::vector<WholeRun>& runs) {
    for (std::size_t r = 0; r < runs.size(); ++r) {
        const std::size_t k = runs[r].begin;
        if (k == 0 || pretokens[k].prefix.empty() || (r > 0 && runs[r - 1].end >= k)) continue;
        if (!isLetters(pretokens[k - 1].text) || !isStem(asciiLowercase(pretokens[k - 1].text))) continue;
        std::string span = pretokens[k - 1].text;
        for (std::size_t j = k; j < runs[r].end; ++j) span += pretokens[j].prefix + pretokens[j].text;
        std::size_t end = runs[r].end;
        const bool endingFollows = end < pretokens.size() && !pretokens[end].prefix.empty() &&
                                   isEnding(asciiLowercase(pretokens[end].text)) &&
                                   (r + 1 == runs.size() || runs[r + 1].begin > end);
        if (endingFollows && parse(span + " " + pretokens[end].text)) {
            ++end;
        } else if (!parse(span)) {
            continue;
        }
        runs[r] = {k - 1, end};
    }
}

}  // namespace verbalith::itn::en::architecture
