#include "verbalith/tn/de/ordinal.hpp"

#include "verbalith/core/integer_text.hpp"
#include "verbalith/core/text.hpp"
#include "verbalith/tn/de/number_words.hpp"
#include "verbalith/tn/shared/number_taggers.hpp"

namespace verbalith::tn::de::ordinal {

std::optional<std::string> parse(std::string_view span) {
    const std::string_view text = trim(span);
    if (text.size() < 2 || !text.ends_with('.')) return std::nullopt;
    const std::optional<std::int64_t> value = parse_int64_digits(text.substr(0, text.size() - 1));
    if (!value || *value == 0 || *value > UINT32_MAX) return std::nullopt;
    return ordinal_word_te(static_cast<std::uint32_t>(*value));
}

std::string ordinal_word_te(std::uint32_t n) {
    constexpr std::string_view irregular[] = {"", "erste", "zweite", "dritte", "vierte", "fuenfte", "sechste", "siebte", "achte"};
    if (n < std::size(irregular)) return std::string(irregular[n]);
    return number_to_words(n) + (n < 20 ? "te" : "ste");
}

std::string ordinal_word_ter(std::uint32_t n) {
    constexpr std::string_view irregular[] = {"nullter", "erster",  "zweiter", "dritter", "vierter",
                                              "fuenfter", "sechster", "siebter", "achter"};
    if (n < std::size(irregular)) return std::string(irregular[n]);
    return number_to_words(n) + (n < 20 ? "ter" : "ster");
}

}  // namespace verbalith::tn::de::ordinal
