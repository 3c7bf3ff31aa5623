#include "verbalith/itn/es/whitelist.hpp"

#include "verbalith/core/text.hpp"

namespace verbalith::itn::es::whitelist {

namespace {

bool isBoundary(char c) {
    return c == ' ' || c == ',' || c == '.';
}

}  // namespace

const SpokenTable& WHITELIST() {
    static const SpokenTable table = {
        // Running text writes "por ejemplo" and "usted" in full: "p. ej." and "Ud." belong to
        // tables and forms, and a transcript of "usted" as "Ud." reads as a form's.
        {"estados unidos", "EE. UU."},  {"etc\xC3\xA9tera", "etc."},
        {"doctora", "Dra."},            {"doctor", "Dr."},         {"se\xC3\xB1orita", "Srta."},
        {"se\xC3\xB1ora", "Sra."},      {"se\xC3\xB1or", "Sr."},
        // Said without their accents, as the way there says "etc." and "Sr.".
        {"etcetera", "etc."}, {"senorita", "Srta."}, {"senora", "Sra."}, {"senor", "Sr."},
    };
    return table;
}

std::optional<std::string> parse(std::string_view span) {
    const std::string lowered = lowercase(span);
    const std::string_view key = trim(std::string_view(lowered));
    for (const auto& [spoken, written] : WHITELIST()) {
        if (key == spoken) return std::string(written);
    }
    for (const auto& [spoken, written] : WHITELIST()) {
        for (std::size_t at = key.find(spoken); at != std::string_view::npos; at = key.find(spoken, at + 1)) {
            const std::size_t end = at + spoken.size();
            if ((at == 0 || isBoundary(key[at - 1])) && (end == key.size() || isBoundary(key[end]))) {
                return std::string(key.substr(0, at)) + std::string(written) + std::string(key.substr(end));
            }
        }
    }
    return std::nullopt;
}


std::optional<std::string> parse_phrase(std::string_view span) {
    return phrase_lookup_in_sentence(span, WHITELIST());
}

}  // namespace verbalith::itn::es::whitelist
