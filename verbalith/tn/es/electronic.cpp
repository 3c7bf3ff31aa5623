#include "verbalith/tn/es/electronic.hpp"

#include "verbalith/tn/es/number_words.hpp"

namespace verbalith::tn::es::electronic {

const ElectronicWords& words() {
    static const ElectronicWords spoken{" punto ", "guion", "barra", "dos puntos", "guion bajo", "tilde", digit_words()};
    return spoken;
}

std::optional<std::string> parse(std::string_view span) { return read_address(span, words(), " arroba ", true); }

}  // namespace verbalith::tn::es::electronic
