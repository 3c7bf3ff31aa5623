// The written measures of the German, Spanish and French grammars: a number, then a
// unit key of the measure tagger's table, read as the tagger reads them and spoken in
// its words. Built as C++17 (see fst/grammar.hpp).
#pragma once

#include <optional>
#include <string>

#include "verbalith/grammars/combinators.hpp"
#include "verbalith/tn/shared/european_measures.hpp"

namespace verbalith::grammars {

struct MeasureGrammar {
    const tn::UnitTable* units;
    // Digits without leading zeros to words with a space before each piece: the
    // speller's words for the integer part of a decimal, the words of a whole amount
    // other than 1, and the word for one (" ein").
    Transducer numberWords;
    Transducer wholeWords;
    std::string one;
    const tn::DigitWords* digits;
    std::string point;     // " komma"
    // Said for a decimal written with a full stop ("1.6mm"), so that it comes back so;
    // empty where `point` is said for both marks.
    std::string fullStopPoint;
    std::string negative;  // "minus"
    // "- 3 kg": the sign may stand apart; where not, a spaced dash after a number is a
    // range's ("10 - 20 cm").
    bool signApart = true;
    // The whole amounts before a feminine unit, where the number agrees ("eine",
    // " vingt et une"); without them every unit takes the words above.
    std::optional<Transducer> feminineWholeWords = std::nullopt;
    std::string feminineOne = {};
};

// `measure { value: "..." }` with the spoken measure.
Transducer writtenMeasure(const MeasureGrammar& measure);

}  // namespace verbalith::grammars
