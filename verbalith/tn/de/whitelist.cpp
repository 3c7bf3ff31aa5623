#include "verbalith/tn/de/whitelist.hpp"

namespace verbalith::tn::de::whitelist {

const WhitelistTable& WHITELIST() {
    static const WhitelistTable table = {
        {"Dr.", "doktor"},
        {"Dr", "doktor"},
        {"Hr.", "herr"},
        {"Hr", "herr"},
        {"Fr.", "frau"},
        {"Fr", "frau"},
        {"Prof.", "professor"},
        {"Prof", "professor"},
        {"St.", "sankt"},
        {"St", "sankt"},
        {"Jr.", "junior"},
        {"Sr.", "senior"},
        {"z.B.", "zum beispiel"},
        {"d.h.", "das heisst"},
        {"usw.", "und so weiter"},
        {"etc.", "et cetera"},
        {"bzw.", "beziehungsweise"},
        {"evtl.", "eventuell"},
        {"ca.", "circa"},
        {"Nr.", "nummer"},
        {"Str.", "strasse"},
        {"GmbH", "gesellschaft mit beschraenkter haftung"},
        {"AG", "aktiengesellschaft"},
        {"Abt.", "abteilung"},
        {"Tel.", "telefon"},
        // The fractions of recipes and measures ("1/2 Liter"); "9/95" is no fraction.
        {"1/2", "ein halb"},
        {"1/3", "ein drittel"},
        {"2/3", "zwei drittel"},
        {"1/4", "ein viertel"},
        {"3/4", "drei viertel"},
        {"1/8", "ein achtel"},
        {"3/8", "drei achtel"},
        {"\xC2\xBD", "ein halb"},
        {"\xC2\xBC", "ein viertel"},
        {"\xC2\xBE", "drei viertel"},
    };
    return table;
}

std::optional<std::string> parse(std::string_view span) {
    return lookup_trimmed(WHITELIST(), span);
}

}  // namespace verbalith::tn::de::whitelist
