#include "verbalith/tn/fr/whitelist.hpp"

#include "verbalith/core/text.hpp"

namespace verbalith::tn::fr::whitelist {

const WhitelistTable& WHITELIST() {
    static const WhitelistTable table = {
        {"M.", "monsieur"},
        {"M", "monsieur"},
        {"Mme", "madame"},
        {"Mme.", "madame"},
        {"Mlle", "mademoiselle"},
        {"Mlle.", "mademoiselle"},
        {"Dr", "docteur"},
        {"Dr.", "docteur"},
        {"Prof.", "professeur"},
        {"St", "saint"},
        {"St.", "saint"},
        {"Jr.", "junior"},
        {"Sr.", "senior"},
        {"c.-\xC3\xA0-d.", "c'est-a-dire"},
        {"c-\xC3\xA0-d", "c'est-a-dire"},
        {"etc.", "et cetera"},
        {"p.ex.", "par exemple"},
        {"Av.", "avenue"},
        {"Bd.", "boulevard"},
        {"Cie", "compagnie"},
        {"Ste", "societe"},
        {"No", "numero"},
        {"no", "numero"},
        // The fractions of recipes and measures ("1/2 Liter"); "9/95" is no fraction.
        {"1/2", "un demi"},
        {"1/3", "un tiers"},
        {"2/3", "deux tiers"},
        {"1/4", "un quart"},
        {"3/4", "trois quarts"},
        {"1/8", "un huitieme"},
        {"3/8", "trois huitiemes"},
        {"\xC2\xBD", "un demi"},
        {"\xC2\xBC", "un quart"},
        {"\xC2\xBE", "trois quarts"},
    };
    return table;
}

std::optional<std::string> parse(std::string_view span) {
    return lookup_trimmed(WHITELIST(), span);
}

std::optional<std::string> parse_in_sentence(std::string_view span) {
    // Every window of a sentence comes here: only a short one can be such a key.
    if (span.size() <= 4 && read_by_neighbour(trim(span))) return std::nullopt;
    return parse(span);
}

bool read_by_neighbour(std::string_view key) {
    return key == "M" || key == "no" || key == "No";
}

}  // namespace verbalith::tn::fr::whitelist
