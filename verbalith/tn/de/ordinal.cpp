#include "verbalith/tn/de/ordinal.hpp"

#include <string_view>

#include "verbalith/tn/de/number_words.hpp"

namespace verbalith::tn::de::ordinal {

std::string ordinal_word_ter(std::uint32_t n) {
    constexpr std::string_view irregular[] = {"nullter", "erster",  "zweiter", "dritter", "vierter",
                                              "fuenfter", "sechster", "siebter", "achter"};
    if (n < std::size(irregular)) return std::string(irregular[n]);
    return number_to_words(n) + (n < 20 ? "ter" : "ster");
}

}  // namespace verbalith::tn::de::ordinal
