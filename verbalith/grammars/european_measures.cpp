#include "verbalith/grammars/european_measures.hpp"

#include <string_view>
#include <utility>
#include <vector>

#include "verbalith/grammars/language_grammars.hpp"

namespace verbalith::grammars {

namespace {

bool oneAsciiLetter(std::string_view key) {
    return key.size() == 1 && ((key[0] >= 'a' && key[0] <= 'z') || (key[0] >= 'A' && key[0] <= 'Z'));
}

// The unit keys after the number, each spoken as its singular or its plural: after
// white space ending in a space, or, for a key longer than one letter, right after a
// number that ends with a digit.
Transducer unitWords(const tn::UnitTable& units, bool plural, bool afterDigit) {
    std::vector<Transducer> spaced, glued;
    for (const auto& [key, unit] : units) {
        const Transducer spoken = concat({erase(std::string(key)), insert(" " + std::string(plural ? unit.plural : unit.singular))});
        spaced.push_back(spoken);
        if (!oneAsciiLetter(key)) glued.push_back(spoken);
    }
    const Transducer space = concat({star(deleteAnyOf({' ', '\t', '\n', '\v', '\f', '\r'})), erase(" ")});
    std::vector<Transducer> forms = {concat({space, unionOf(std::move(spaced))})};
    if (afterDigit) forms.push_back(unionOf(std::move(glued)));
    return optimize(unionOf(std::move(forms)));
}

}  // namespace

Transducer writtenMeasure(const MeasureGrammar& measure) {
    const Transducer digit = anyOf(digitBytes());
    const Transducer significant = compose(optimize(plus(digit)), significantUpTo18());

    // Spaces between the characters of a number are dropped: "1 234" is 1234. The
    // readers below see the number without them.
    const std::vector<int> numberBytes = {'0', '1', '2', '3', '4', '5', '6', '7', '8', '9', ',', '.'};
    const Transducer numberByte = anyOf(numberBytes);
    const Transducer shape = concat({numberByte, optional(concat({star(unionOf({numberByte, accept(" ")})), numberByte}))});
    const Transducer withoutSpaces = compose(optimize(shape), optimize(star(unionOf({numberByte, erase(" ")}))));
    const auto spaced = [&](const Transducer& reader) { return compose(withoutSpaces, optimize(reader)); };

    // Whole amounts: exactly 1 takes the singular.
    const Transducer one = concat({star(erase("0")), cross("1", measure.one)});
    const Transducer notOne = unionOf({accept("0"), anyOf({'2', '3', '4', '5', '6', '7', '8', '9'}), concat({anyOf(nonzeroDigitBytes()), plus(digit)})});
    const Transducer other = compose(significant, compose(optimize(notOne), measure.wholeWords));

    // Decimals: the comma is the point whenever there is one, else the full stop; the
    // integer part is digits only (empty is 0), the fraction is read digit by digit
    // with any other separator skipped, and needs a digit.
    std::vector<std::pair<std::string, std::string>> digitWords;
    for (int d = 0; d < 10; ++d) digitWords.emplace_back(std::string(1, char('0' + d)), " " + std::string((*measure.digits)[d]));
    const Transducer spokenDigit = rewrites(digitWords);
    const Transducer integerPart = compose(unionOf({insert("0"), significant}), measure.numberWords);
    const auto decimal = [&](char point, const std::vector<int>& skipped, bool endsWithDigit) {
        const Transducer fractionByte = unionOf({spokenDigit, deleteAnyOf(skipped)});
        const Transducer fraction = endsWithDigit ? concat({star(fractionByte), spokenDigit})
                                                  : concat({star(fractionByte), spokenDigit, star(fractionByte), deleteAnyOf(skipped)});
        return concat({integerPart, cross(std::string(1, point), measure.point), fraction});
    };
    const auto decimals = [&](bool endsWithDigit) {
        return unionOf({decimal(',', {',', '.'}, endsWithDigit), decimal('.', {'.'}, endsWithDigit)});
    };

    const tn::UnitTable& units = *measure.units;
    const Transducer number = unionOf({
        concat({spaced(one), unitWords(units, false, true)}),
        concat({spaced(other), unitWords(units, true, true)}),
        concat({spaced(decimals(true)), unitWords(units, true, true)}),
        concat({spaced(decimals(false)), unitWords(units, true, false)}),
    });
    const Transducer sign = optional(concat({cross("-", measure.negative), star(erase(" "))}));
    return concat({insert("measure { value: \""), sign, optimize(number), insert("\" }")});
}

}  // namespace verbalith::grammars
