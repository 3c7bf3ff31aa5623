#include "verbalith/tn/fr/electronic.hpp"

#include "verbalith/tn/fr/number_words.hpp"

namespace verbalith::tn::fr::electronic {

const ElectronicWords& words() {
    static const ElectronicWords spoken{" point ", "tiret", "barre oblique", "deux-points", "tiret bas", "tilde", digit_words()};
    return spoken;
}

std::optional<std::string> parse(std::string_view span) { return read_address(span, words(), " arobase ", true); }

}  // namespace verbalith::tn::fr::electronic
