#include "verbalith/tn/fr/ordinal.hpp"

#include "verbalith/core/text.hpp"
#include "verbalith/tn/fr/number_words.hpp"
#include "verbalith/tn/shared/number_taggers.hpp"

namespace verbalith::tn::fr::ordinal {

namespace {

struct Ending {
    std::string_view text;
    bool isFeminine;
};
// Tried in this order, with and without their accents ("1ère", "2ème"); "ieme" only on
// a span longer than three bytes.
constexpr Ending endings[] = {{"\xC3\xA8re", true}, {"ere", true},  {"re", true},  {"i\xC3\xA8me", false},
                              {"ieme", false},       {"\xC3\xA8me", false}, {"eme", false}, {"er", false},
                              {"nd", false},         {"nde", true},  {"e", false}};

}  // namespace

std::string ieme_word(std::int64_t value) {
    std::string words = number_to_words(value);
    if (words.ends_with("cinq")) return words.substr(0, words.size() - 4) + "cinquieme";
    if (words.ends_with("neuf")) return words.substr(0, words.size() - 4) + "neuvieme";
    if (words.ends_with('e')) words.pop_back();
    return words + "ieme";
}

std::optional<std::string> parse(std::string_view span) {
    const std::string_view text = trim(span);
    // Every ordinal opens with its digits: most spans are words, tried here at no cost.
    if (text.empty() || text.front() < '0' || text.front() > '9') return std::nullopt;
    for (const Ending& ending : endings) {
        if (!text.ends_with(ending.text) || (ending.text == "ieme" && text.size() <= 3)) continue;
        const std::optional<std::int64_t> value = parse_int64_digits(text.substr(0, text.size() - ending.text.size()));
        if (!value || *value < 1) return std::nullopt;
        if (*value == 1) return std::string(ending.isFeminine ? "premiere" : "premier");
        if (*value == 2 && ending.text == "nd") return std::string("second");
        if (*value == 2 && ending.text == "nde") return std::string("seconde");
        return ieme_word(*value);
    }
    return std::nullopt;
}

}  // namespace verbalith::tn::fr::ordinal
