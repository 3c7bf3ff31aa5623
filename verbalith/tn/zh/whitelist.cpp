#include "verbalith/tn/zh/whitelist.hpp"

namespace verbalith::tn::zh::whitelist {

const WhitelistTable& WHITELIST() {
    static const WhitelistTable table = {
        {"Dr.", "boshi"},      {"Dr", "boshi"},     {"Mr.", "xiansheng"}, {"Mr", "xiansheng"},
        {"Mrs.", "taitai"},    {"Mrs", "taitai"},   {"Ms.", "nvshi"},     {"Ms", "nvshi"},
        {"Prof.", "jiaoshou"}, {"St.", "sheng"},    {"Jr.", "xiao"},      {"Sr.", "lao"},
        {"etc.", "deng deng"}, {"vs.", "dui"},      {"vs", "dui"},        {"No.", "hao"},
        {"Inc.", "gongsi"},    {"Ltd.", "youxian gongsi"}, {"Co.", "gongsi"},
    };
    return table;
}

std::optional<std::string> parse(std::string_view span) {
    return lookup_trimmed(WHITELIST(), span);
}

}  // namespace verbalith::tn::zh::whitelist
