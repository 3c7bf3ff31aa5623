#include "verbalith/tn/hi/electronic.hpp"

#include "verbalith/tn/hi/number_words.hpp"

namespace verbalith::tn::hi::electronic {

const ElectronicWords& words() {
    static const ElectronicWords hindi{" dot ", "dash", "slash", "colon", "underscore", "tilde", digit_words()};
    return hindi;
}

std::optional<std::string> parse(std::string_view span) { return read_address(span, words()); }

}  // namespace verbalith::tn::hi::electronic
