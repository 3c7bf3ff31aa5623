#include "verbalith/itn/fr/word.hpp"

#include <algorithm>
#include <utility>
#include <vector>

#include "verbalith/core/text.hpp"
#include "verbalith/core/words.hpp"

namespace verbalith::itn::fr::word {

namespace {

constexpr std::pair<std::string_view, char> letterNames[] = {
    {"a", 'A'},       {"b\xC3\xA9", 'B'}, {"c\xC3\xA9", 'C'}, {"d\xC3\xA9", 'D'}, {"e", 'E'},
    {"effe", 'F'},    {"g\xC3\xA9", 'G'}, {"hache", 'H'},     {"i", 'I'},         {"ji", 'J'},
    {"ka", 'K'},      {"elle", 'L'},      {"emme", 'M'},      {"enne", 'N'},      {"o", 'O'},
    {"p\xC3\xA9", 'P'}, {"ku", 'Q'},      {"erre", 'R'},      {"esse", 'S'},      {"t\xC3\xA9", 'T'},
    {"u", 'U'},       {"v\xC3\xA9", 'V'}, {"ixe", 'X'},       {"z\xC3\xA8" "de", 'Z'},
};

}  // namespace

std::optional<std::string> parse(std::string_view span) {
    const std::string text = lowercase(trim(span));
    const std::vector<std::string_view> words = splitWords(text);
    if (words.size() < 2) return std::nullopt;
    std::string letters;
    for (std::size_t i = 0; i < words.size(); ++i) {
        if (i + 1 < words.size() && words[i] == "double" && words[i + 1] == "v\xC3\xA9") {
            letters += 'W';
            ++i;
            continue;
        }
        if (i + 1 < words.size() && words[i] == "i" && words[i + 1] == "grec") {
            letters += 'Y';
            ++i;
            continue;
        }
        bool found = false;
        for (const auto& [name, letter] : letterNames) {
            if (words[i] == name) {
                letters += letter;
                found = true;
                break;
            }
        }
        if (!found) return std::nullopt;
    }
    return letters;
}

std::optional<std::string> parse_in_sentence(std::string_view span) {
    static constexpr std::string_view alsoWords[] = {"a", "e", "elle", "i", "o", "u"};
    const std::string text = lowercase(trim(span));
    bool onlyWords = true;
    forEachWord(text, [&](std::string_view word) {
        onlyWords = onlyWords && std::find(std::begin(alsoWords), std::end(alsoWords), word) != std::end(alsoWords);
    });
    if (onlyWords) return std::nullopt;
    return parse(span);
}

}  // namespace verbalith::itn::fr::word
