#include "verbalith/tn/de/electronic.hpp"

#include "verbalith/tn/de/number_words.hpp"
#include "verbalith/tn/shared/electronic_spelling.hpp"

namespace verbalith::tn::de::electronic {

namespace {

const ElectronicWords& words() {
    static const ElectronicWords spoken{" punkt ", "bindestrich", "schraegstrich", "doppelpunkt", "unterstrich", "tilde", digit_words()};
    return spoken;
}

constexpr SpokenScheme schemes[] = {{"https://", "h t t p s doppelpunkt schraegstrich schraegstrich"},
                                    {"http://", "h t t p doppelpunkt schraegstrich schraegstrich"}};

}  // namespace

std::optional<std::string> spell_electronic(std::string_view text) {
    return tn::spell_electronic(text, words());
}

std::optional<std::string> spell_domain(std::string_view text) {
    return tn::spell_domain(text, words());
}

std::optional<std::string> parse(std::string_view span) {
    return read_address(span, words(), schemes, " at ", false);
}

}  // namespace verbalith::tn::de::electronic
