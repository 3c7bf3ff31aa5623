#include "verbalith/itn/de/whitelist.hpp"

#include <vector>

#include "verbalith/core/text.hpp"

namespace verbalith::itn::de::whitelist {

const SpokenTable& WHITELIST() {
    static const SpokenTable table = {
        {"zum beispiel", "z.B."},   {"das hei\xC3\x9Ft", "d.h."},    {"das heisst", "d.h."},
        {"und so weiter", "usw."},  {"beziehungsweise", "bzw."},     {"doktor", "Dr."},
        {"professor", "Prof."},     {"mister", "Mr."},               {"miss", "Ms."},
        {"misses", "Mrs."},         {"nummer", "Nr."},
    };
    return table;
}

std::optional<std::string> parse(std::string_view span) {
    const std::string_view text = trim(span);
    // The key is lower-cased character by character, so that every place in it maps
    // back to a place in the span even where lower-casing changes a length ("İ").
    std::string key;
    std::vector<std::size_t> placeInText;
    forEachCharacter(text, [&](std::size_t begin, std::size_t end, char32_t) {
        const std::string lowered = lowercase(text.substr(begin, end - begin));
        key += lowered;
        placeInText.insert(placeInText.end(), lowered.size(), begin);
    });
    placeInText.push_back(text.size());
    for (const auto& [spoken, written] : WHITELIST()) {
        const std::string phrase(spoken);
        if (key == phrase) return std::string(written);
        if (key.starts_with(phrase + " ")) {
            return std::string(written) + " " + std::string(trim(text.substr(placeInText[phrase.size()])));
        }
        if (const std::size_t at = key.find(" " + phrase + " "); at != std::string::npos) {
            return std::string(text.substr(0, placeInText[at])) + " " + std::string(written) + " " +
                   std::string(text.substr(placeInText[at + phrase.size() + 2]));
        }
        if (key.ends_with(" " + phrase)) {
            return std::string(text.substr(0, placeInText[key.size() - phrase.size() - 1])) + " " + std::string(written);
        }
    }
    return std::nullopt;
}


std::optional<std::string> parse_phrase(std::string_view span) {
    return phrase_lookup_in_sentence(span, WHITELIST());
}

std::optional<std::string> parse_phrase_lowered(std::string_view span, std::string_view lowered) {
    return phrase_lookup_in_sentence(span, lowered, WHITELIST());
}

}  // namespace verbalith::itn::de::whitelist
