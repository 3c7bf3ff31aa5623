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
    };
    return table;
}

std::optional<std::string> parse(std::string_view span) {
    return lookup_trimmed(WHITELIST(), span);
}

}  // namespace verbalith::tn::de::whitelist
