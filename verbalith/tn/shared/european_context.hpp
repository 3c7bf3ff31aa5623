// The context steps of German, Spanish and French share the reading of an amount with
// a scale's short form ("1,2 Mrd. €", "€1,2 Mrd.", "3 M€", "1,2 Md€"): the scale's word,
// then the currency's name, which the readers after them say as they stand.
//
// Pure; any thread.
#pragma once

#include <initializer_list>
#include <string_view>
#include <vector>

#include "verbalith/tn/shared/word_rewrites.hpp"

namespace verbalith::tn {

struct ScaleWord {
    std::string_view written;  // without its full stop: "Mrd"
    std::string_view plural, singular;
};

struct CurrencyName {
    std::string_view sign;  // "€", "EUR"
    std::string_view name;  // "Euro", "euros"
};

struct ScaledAmounts {
    std::vector<ScaleWord> scales;
    std::vector<CurrencyName> currencies;
    // Before the currency's name: "de " in Spanish ("millones de euros").
    std::string_view before_currency;
    // French says 1,2 "milliard": the singular below two.
    bool singular_below_two = false;
    // The elided form before a vowel ("d'"), or empty.
    std::string_view before_vowel;
};

// Rewrites every "amount scale [currency]" and "sign+amount scale" of the text.
void read_scaled_amounts(WordRewrites& rewrites, const ScaledAmounts& amounts);

}  // namespace verbalith::tn
