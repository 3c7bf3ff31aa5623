#include "verbalith/tn/de/electronic.hpp"

#include "verbalith/tn/de/number_words.hpp"

namespace verbalith::tn::de::electronic {

const ElectronicWords& words() {
    static const ElectronicWords spoken{" punkt ", "bindestrich", "schraegstrich", "doppelpunkt", "unterstrich", "tilde", digit_words()};
    return spoken;
}

std::optional<std::string> parse(std::string_view span) { return read_address(span, words(), " at ", false); }

}  // namespace verbalith::tn::de::electronic
