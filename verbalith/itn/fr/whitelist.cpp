#include "verbalith/itn/fr/whitelist.hpp"

#include "verbalith/core/text.hpp"

namespace verbalith::itn::fr::whitelist {

const std::unordered_map<std::string_view, std::string_view>& WHITELIST() {
    static const std::unordered_map<std::string_view, std::string_view> table = {
        {"docteur", "D\xCA\xB3"},
        {"docteures", "D\xCA\xB3\xE1\xB5\x89\xCB\xA2"},
        {"monsieur", "M."},
        {"messieurs", "MM."},
        {"madame", "M\xE1\xB5\x90\xE1\xB5\x89"},
        {"mesdames", "M\xE1\xB5\x90\xE1\xB5\x89\xCB\xA2"},
        {"mademoiselle", "M\xCB\xA1\xCB\xA1\xE1\xB5\x89"},
        {"mademoiselles", "M\xCB\xA1\xCB\xA1\xE1\xB5\x89\xCB\xA2"},
    };
    return table;
}

std::optional<std::string> parse(std::string_view span) {
    return parse_lowered(span, lowercase(span));
}

std::optional<std::string> parse_lowered(std::string_view, std::string_view lowered) {
    const auto found = WHITELIST().find(trim(lowered));
    if (found == WHITELIST().end()) return std::nullopt;
    return std::string(found->second);
}

}  // namespace verbalith::itn::fr::whitelist
