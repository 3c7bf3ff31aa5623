#include "verbalith/tn/es/electronic.hpp"

#include "verbalith/tn/es/number_words.hpp"
#include "verbalith/tn/shared/electronic_spelling.hpp"

namespace verbalith::tn::es::electronic {

namespace {

const ElectronicWords& words() {
    static const ElectronicWords spoken{" punto ", "guion", "barra", "dos puntos", "guion bajo", "tilde", digit_words()};
    return spoken;
}

constexpr SpokenScheme schemes[] = {{"https://", "h t t p s dos puntos barra barra"},
                                    {"http://", "h t t p dos puntos barra barra"}};

}  // namespace

std::optional<std::string> spell_electronic(std::string_view text) {
    return tn::spell_electronic(text, words());
}

std::optional<std::string> spell_domain(std::string_view text) {
    return tn::spell_domain(text, words());
}

std::optional<std::string> parse(std::string_view span) {
    return read_address(span, words(), schemes, " arroba ", true);
}

}  // namespace verbalith::tn::es::electronic
