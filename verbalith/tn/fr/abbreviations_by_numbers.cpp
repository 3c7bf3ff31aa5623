#include "verbalith/tn/fr/abbreviations_by_numbers.hpp"

#include <optional>
#include <utility>
#include <vector>

#include "verbalith/tn/shared/spaced_words.hpp"

namespace verbalith::tn::fr {

namespace {

// Digits, possibly with a decimal comma ("2,5"): a number.
bool isNumber(std::string_view word) {
    if (word.ends_with('.')) word.remove_suffix(1);
    if (word.empty() || word.front() < '0' || word.front() > '9') return false;
    for (const char c : word)
        if ((c < '0' || c > '9') && c != ',') return false;
    return word.back() != ',';
}

// The word without the punctuation that closes a clause after it; the full stop of a
// shortening stays.
std::pair<std::string_view, std::string_view> withoutClosing(std::string_view word) {
    std::size_t end = word.size();
    while (end > 0 && std::string_view(",;:!?)").find(word[end - 1]) != std::string_view::npos) --end;
    return {word.substr(0, end), word.substr(end)};
}

std::optional<std::string_view> unitAfterNumber(std::string_view unit, bool plural) {
    static constexpr std::pair<std::string_view, std::pair<std::string_view, std::string_view>> units[] = {
        {"m²", {"metre carré", "metres carrés"}},           {"m2", {"metre carré", "metres carrés"}},
        {"km²", {"kilometre carré", "kilometres carrés"}},  {"km2", {"kilometre carré", "kilometres carrés"}},
        {"cm²", {"centimetre carré", "centimetres carrés"}}, {"m³", {"metre cube", "metres cubes"}},
        {"m3", {"metre cube", "metres cubes"}},             {"cm³", {"centimetre cube", "centimetres cubes"}},
        {"ha", {"hectare", "hectares"}},
    };
    for (const auto& [written, spoken] : units)
        if (unit == written) return plural ? spoken.second : spoken.first;
    return std::nullopt;
}

std::optional<std::string_view> monthAfterDay(std::string_view word) {
    static constexpr std::pair<std::string_view, std::string_view> months[] = {
        {"janv.", "janvier"}, {"févr.", "fevrier"}, {"fév.", "fevrier"}, {"avr.", "avril"},
        {"juil.", "juillet"}, {"sept.", "septembre"}, {"oct.", "octobre"}, {"nov.", "novembre"},
        {"déc.", "decembre"}};
    for (const auto& [written, spoken] : months)
        if (word == written) return spoken;
    return std::nullopt;
}

std::optional<std::string_view> beforeNumber(std::string_view word) {
    static constexpr std::pair<std::string_view, std::string_view> words[] = {
        {"p.", "page"}, {"pp.", "pages"}, {"n°", "numero"}, {"N°", "numero"}, {"nº", "numero"}, {"chap.", "chapitre"},
        {"env.", "environ"}};
    for (const auto& [written, spoken] : words)
        if (word == written) return spoken;
    return std::nullopt;
}

bool isDay(std::string_view word) {
    const std::string_view day = word.ends_with("er") ? word.substr(0, word.size() - 2) : word;
    if (day.empty() || day.size() > 2) return false;
    for (const char c : day)
        if (c < '0' || c > '9') return false;
    return true;
}

}  // namespace

std::string abbreviations_by_numbers(std::string_view text) {
    const std::vector<SpacedWord> words = spaced_words(text);
    std::string out(text.substr(0, std::min(text.find_first_not_of(" \t\n"), text.size())));
    for (std::size_t k = 0; k < words.size(); ++k) {
        const auto [word, closing] = withoutClosing(words[k].word);
        const std::string_view previous = k > 0 ? withoutClosing(words[k - 1].word).first : std::string_view();
        const std::string_view next = k + 1 < words.size() ? withoutClosing(words[k + 1].word).first : std::string_view();
        std::optional<std::string_view> spoken;
        // The ordinal written with the last letters of seconde (a lycée's class), which the
        // number readers would read as two and the word de.
        if (word == "2de" || word == "2des") spoken = word == "2de" ? "seconde" : "secondes";
        if (!spoken && isNumber(previous)) {
            const bool plural = previous != "0" && previous != "1" && !previous.starts_with("1,") && !previous.starts_with("0,");
            spoken = unitAfterNumber(word.ends_with('.') ? word.substr(0, word.size() - 1) : word, plural);
            if (spoken && word.ends_with('.')) {
                out += std::string(*spoken) + "." + std::string(closing) + std::string(words[k].blank);
                continue;
            }
        }
        if (!spoken && isDay(previous)) {
            spoken = monthAfterDay(word);
            // Its full stop also ends the sentence at the end of the text or before a capital.
            const bool ends = k + 1 == words.size() || (!next.empty() && next.front() >= 'A' && next.front() <= 'Z');
            if (spoken && ends) {
                out += std::string(*spoken) + "." + std::string(closing) + std::string(words[k].blank);
                continue;
            }
        }
        if (!spoken && !next.empty() && next.front() >= '0' && next.front() <= '9') spoken = beforeNumber(word);
        out += spoken ? std::string(*spoken) + std::string(closing) : std::string(words[k].word);
        out += words[k].blank;
    }
    return out;
}

}  // namespace verbalith::tn::fr
