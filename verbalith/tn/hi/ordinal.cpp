#include "verbalith/tn/hi/ordinal.hpp"

#include "verbalith/core/text.hpp"
#include "verbalith/tn/hi/number_words.hpp"
#include "verbalith/tn/shared/number_taggers.hpp"

namespace verbalith::tn::hi::ordinal {

namespace {

constexpr std::string_view ORDINAL_WORDS_1_TO_10[] = {"pehla",      "doosra",   "teesra",   "chautha",
                                                      "paanchvaan", "chhathvaan", "saatvaan", "aathvaan",
                                                      "nauvaan",    "dasvaan"};

std::size_t endingLength(std::string_view span) {
    if (span.ends_with("vaan") || span.ends_with("veen")) return 4;
    for (const std::string_view ending : {"st", "nd", "rd", "th"}) {
        if (span.ends_with(ending)) return 2;
    }
    return 0;
}

}  // namespace

std::optional<std::string> parse(std::string_view span) {
    const std::string_view trimmed = trim(span);
    const std::size_t ending = endingLength(trimmed);
    if (ending == 0) return std::nullopt;
    const std::optional<std::int64_t> value = parse_int64_digits(trimmed.substr(0, trimmed.size() - ending));
    if (!value || *value == 0) return std::nullopt;
    if (*value <= 10) return std::string(ORDINAL_WORDS_1_TO_10[*value - 1]);
    return number_to_words(*value) + "vaan";
}

}  // namespace verbalith::tn::hi::ordinal
