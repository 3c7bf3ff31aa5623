#include "verbalith/tn/ja/electronic.hpp"

#include "verbalith/tn/ja/number_words.hpp"
#include "verbalith/tn/shared/electronic_spelling.hpp"

namespace verbalith::tn::ja::electronic {

namespace {

const ElectronicWords& words() {
    static const ElectronicWords japanese{" dotto ", "haifen", "surasshu", "koron", "anda baa", "chiruda", digit_words()};
    return japanese;
}

constexpr SpokenScheme schemes[] = {{"https://", "h t t p s koron surasshu surasshu"},
                                    {"http://", "h t t p koron surasshu surasshu"}};

}  // namespace

std::optional<std::string> spell_electronic(std::string_view text) {
    return tn::spell_electronic(text, words());
}

std::optional<std::string> spell_domain(std::string_view text) {
    return tn::spell_domain(text, words());
}

std::optional<std::string> parse(std::string_view span) {
    return read_address(span, words(), schemes, " atto ");
}

}  // namespace verbalith::tn::ja::electronic
