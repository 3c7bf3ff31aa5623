#include "verbalith/tn/fr/cardinal.hpp"

#include <algorithm>
#include <initializer_list>

#include "verbalith/tn/fr/number_words.hpp"
#include "verbalith/tn/shared/number_taggers.hpp"

namespace verbalith::tn::fr::cardinal {

namespace {

bool isOneOf(std::string_view word, std::initializer_list<std::string_view> words) {
    return std::find(words.begin(), words.end(), word) != words.end();
}

// French joins a number's words by hyphens ("vingt-deux", "quatre-vingts", and since the
// spelling reform "deux-cent"): a hyphen between two readings that could follow each other
// in one number does not say where the first ends ("vingt-deux cent soixante" is no range
// from 220).
bool hyphenJoins(std::string_view first, std::string_view last) {
    const std::size_t space = first.find_last_of(" -");
    const std::string_view end = space == std::string_view::npos ? first : first.substr(space + 1);
    const std::string_view start = last.substr(0, last.find_first_of(" -"));
    if (space == std::string_view::npos && isOneOf(start, {"cent", "cents", "mille"})) return true;
    if (end == "quatre" && start.starts_with("vingt")) return true;
    return isOneOf(end, {"vingt", "trente", "quarante", "cinquante", "soixante"}) &&
           isOneOf(start, {"un", "une", "deux", "trois", "quatre", "cinq", "six", "sept", "huit", "neuf", "dix", "onze",
                           "douze", "treize", "quatorze", "quinze", "seize", "et"});
}

}  // namespace

std::optional<std::string> parse(std::string_view span) {
    static constexpr CardinalStyle style{"", &number_to_words, "moins ", true, &hyphenJoins};
    return parse_cardinal(span, style);
}

}  // namespace verbalith::tn::fr::cardinal
