#include "verbalith/tn/fr/whitelist.hpp"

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
    };
    return table;
}

std::optional<std::string> parse(std::string_view span) {
    return lookup_trimmed(WHITELIST(), span);
}

}  // namespace verbalith::tn::fr::whitelist
