#include "verbalith/tn/hi/whitelist.hpp"

namespace verbalith::tn::hi::whitelist {

const WhitelistTable& WHITELIST() {
    static const WhitelistTable table = {
        {"Dr.", "daaktor"},    {"Dr", "daaktor"},       {"Mr.", "shri"},         {"Mr", "shri"},
        {"Mrs.", "shreemati"}, {"Mrs", "shreemati"},    {"Ms.", "sushri"},       {"Ms", "sushri"},
        {"Shri", "shri"},      {"Smt.", "shreemati"},   {"Prof.", "pradhyaapak"}, {"St.", "sant"},
        {"Jr.", "kanishth"},   {"Sr.", "varishth"},     {"etc.", "ityaadi"},     {"vs.", "banam"},
        {"vs", "banam"},       {"No.", "sankhya"},      {"Km", "kilometre"},     {"Rs.", "rupaye"},
        {"Rs", "rupaye"},
    };
    return table;
}

std::optional<std::string> parse(std::string_view span) {
    return lookup_trimmed(WHITELIST(), span);
}

}  // namespace verbalith::tn::hi::whitelist
