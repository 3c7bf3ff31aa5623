#include "verbalith/tn/hi/electronic.hpp"

#include "verbalith/tn/hi/number_words.hpp"
#include "verbalith/tn/shared/electronic_spelling.hpp"

namespace verbalith::tn::hi::electronic {

namespace {

const ElectronicWords& words() {
    static const ElectronicWords hindi{" dot ", "dash", "slash", "colon", "underscore", "tilde", digit_words()};
    return hindi;
}

constexpr SpokenScheme schemes[] = {{"https://", "h t t p s colon slash slash"}, {"http://", "h t t p colon slash slash"}};

}  // namespace

std::optional<std::string> spell_electronic(std::string_view text) {
    return tn::spell_electronic(text, words());
}

std::optional<std::string> spell_domain(std::string_view text) {
    return tn::spell_domain(text, words());
}

std::optional<std::string> parse(std::string_view span) {
    return read_address(span, words(), schemes);
}

}  // namespace verbalith::tn::hi::electronic
