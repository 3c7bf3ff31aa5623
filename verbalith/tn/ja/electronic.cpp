#include "verbalith/tn/ja/electronic.hpp"

#include "verbalith/tn/ja/number_words.hpp"

namespace verbalith::tn::ja::electronic {

const ElectronicWords& words() {
    static const ElectronicWords japanese{" dotto ", "haifen", "surasshu", "koron", "anda baa", "chiruda", digit_words()};
    return japanese;
}

std::optional<std::string> parse(std::string_view span) { return read_address(span, words(), " atto "); }

}  // namespace verbalith::tn::ja::electronic
