#include "verbalith/tn/fr/electronic.hpp"

#include "verbalith/tn/fr/number_words.hpp"
#include "verbalith/tn/shared/electronic_spelling.hpp"

namespace verbalith::tn::fr::electronic {

namespace {

const ElectronicWords& words() {
    static const ElectronicWords spoken{" point ", "tiret", "barre oblique", "deux-points", "tiret bas", "tilde", digit_words()};
    return spoken;
}

constexpr SpokenScheme schemes[] = {{"https://", "h t t p s deux-points barre oblique barre oblique"},
                                    {"http://", "h t t p deux-points barre oblique barre oblique"}};

}  // namespace

std::optional<std::string> spell_electronic(std::string_view text) {
    return tn::spell_electronic(text, words());
}

std::optional<std::string> spell_domain(std::string_view text) {
    return tn::spell_domain(text, words());
}

std::optional<std::string> parse(std::string_view span) {
    return read_address(span, words(), schemes, " arobase ", true);
}

}  // namespace verbalith::tn::fr::electronic
