#include "verbalith/grammars/european_measures.hpp"

#include <algorithm>
#include <string_view>
#include <utility>
#include <vector>

#include "verbalith/grammars/language_grammars.hpp"
#include "verbalith/tn/shared/unit_candidates.hpp"

namespace verbalith::grammars {

namespace {

bool oneAsciiLetter(std::string_view key) {
    return key.size() == 1 && ((key[0] >= 'a' && key[0] <= 'z') || (key[0] >= 'A' && key[0] <= 'Z'));
}

// The unit keys after the number, each spoken as its singular or its plural: after
// white space ending in a space, or, for a key longer than one letter (and the few
// one-letter keys that glue), right after a number that ends with a digit.
Transducer unitWords(const tn::UnitTable& units, bool plural, bool afterDigit, bool feminine) {
    std::vector<Transducer> spaced, glued;
    for (const auto& [key, unit] : units) {
        if (unit.feminine != feminine) continue;
        const Transducer spoken = concat({erase(std::string(key)), insert(" " + std::string(plural ? unit.plural : unit.singular))});
        spaced.push_back(spoken);
        if (!oneAsciiLetter(key) || tn::unit_glues_to_digits(key)) glued.push_back(spoken);
    }
    const Transducer space = concat({star(deleteAnyOf({' ', '\t', '\n', '\v', '\f', '\r'})), erase(" ")});
    std::vector<Transducer> forms = {concat({space, unionOf(std::move(spaced))})};
    if (afterDigit) forms.push_back(unionOf(std::move(glued)));
    return optimize(unionOf(std::move(forms)));
}

}  // namespace

Transducer writtenMeasure(const MeasureGrammar& measure) {
    const Transducer digit = anyOf(digitBytes());
    // The number as `read_european_number` reads it, in its canonical form ("1234",
    // "2,5"), then spoken.
    const Transducer whole = europeanNumber(true, false);
    const bool fullStopSaid = !measure.fullStopPoint.empty();
    const Transducer decimal = europeanNumber(false, true, true, fullStopSaid);

    // Whole amounts: exactly 1 takes the singular.
    const Transducer one = compose(whole, cross("1", measure.one));
    const Transducer notOne = unionOf({accept("0"), anyOf({'2', '3', '4', '5', '6', '7', '8', '9'}), concat({anyOf(nonzeroDigitBytes()), plus(digit)})});
    const Transducer other = compose(whole, compose(optimize(notOne), measure.wholeWords));

    // Decimals: the integer part as a number, the fraction digit by digit.
    std::vector<std::pair<std::string, std::string>> digitWords;
    for (int d = 0; d < 10; ++d) digitWords.emplace_back(std::string(1, char('0' + d)), " " + std::string((*measure.digits)[d]));
    const Transducer point = fullStopSaid ? unionOf({cross(",", measure.point), cross(".", measure.fullStopPoint)}) : cross(",", measure.point);
    const Transducer spokenDecimal = compose(decimal, optimize(concat({measure.numberWords, point, plus(rewrites(digitWords))})));

    const tn::UnitTable& units = *measure.units;
    std::vector<Transducer> numbers;
    const bool anyFeminine = std::any_of(units.begin(), units.end(), [](const auto& unit) { return unit.second.feminine; });
    for (const bool feminine : {false, true}) {
        if (feminine && !anyFeminine) continue;
        const bool agrees = feminine && measure.feminineWholeWords;
        const Transducer& words = agrees ? *measure.feminineWholeWords : measure.wholeWords;
        const Transducer kindOne = agrees ? compose(whole, cross("1", measure.feminineOne)) : one;
        const Transducer kindOther = agrees ? compose(whole, compose(optimize(notOne), words)) : other;
        numbers.push_back(concat({kindOne, unitWords(units, false, true, feminine)}));
        numbers.push_back(concat({kindOther, unitWords(units, true, true, feminine)}));
        numbers.push_back(concat({spokenDecimal, unitWords(units, true, true, feminine)}));
    }
    const Transducer number = unionOf(std::move(numbers));
    const Transducer sign = optional(measure.signApart ? concat({cross("-", measure.negative), star(erase(" "))})
                                                       : cross("-", measure.negative));
    return concat({insert("measure { value: \""), sign, optimize(number), insert("\" }")});
}

}  // namespace verbalith::grammars
