#include "verbalith/tn/ja/whitelist.hpp"

namespace verbalith::tn::ja::whitelist {

const WhitelistTable& WHITELIST() {
    static const WhitelistTable table = {
        {"Dr.", "dokutaa"},   {"Dr", "dokutaa"},   {"Mr.", "misutaa"}, {"Mr", "misutaa"},
        {"Mrs.", "misizu"},   {"Mrs", "misizu"},   {"Ms.", "mizu"},    {"Ms", "mizu"},
        {"Prof.", "kyouju"},  {"St.", "seinto"},   {"Jr.", "junia"},   {"Sr.", "shinia"},
        {"etc.", "nado"},     {"vs.", "tai"},      {"vs", "tai"},      {"No.", "bangou"},
        {"Inc.", "kabushiki gaisha"}, {"Ltd.", "yuugen gaisha"}, {"Co.", "gaisha"},
    };
    return table;
}

std::optional<std::string> parse(std::string_view span) {
    return lookup_trimmed(WHITELIST(), span);
}

}  // namespace verbalith::tn::ja::whitelist
