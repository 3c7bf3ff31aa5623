// Written money and ordinals of the German, Spanish and French grammars, read as the
// taggers read them and spoken in their words. Built as C++17 (see fst/grammar.hpp).
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "verbalith/grammars/combinators.hpp"
#include "verbalith/tn/shared/european_money.hpp"

namespace verbalith::grammars {

struct MoneyGrammar {
    const tn::MoneyStyle* style;  // currencies, scale words and the words of an amount
    // Digits without leading zeros to words with a space before each piece: the
    // speller's words, and the words of the units of a masculine currency where they
    // differ (Spanish "veintiun").
    Transducer numberWords;
    std::optional<Transducer> masculineUnits;
    // The word a debit's minus is said with ("-45,20 €"), or none where the sign is read apart.
    std::string negative = {};
};

// `money { value: "..." }`: "€2,02", "2 EUR", "$1.50", "€ 2,5 millionen", with the
// digits of the amount in a normal form that `spokenMoney` speaks.
Transducer writtenMoney(const MoneyGrammar& money);
Transducer spokenMoney(const MoneyGrammar& money);

// German ordinals, `ordinal { value: "..." }`: "7." to "siebte", up to 4294967295.
Transducer germanOrdinal(const Transducer& numberWords);

// French ordinals, `ordinal { value: "..." }`: "1er", "1re", "2nde", "21e", "3eme".
Transducer frenchOrdinal(const Transducer& numberWords);

}  // namespace verbalith::grammars
