#include "verbalith/itn/de/electronic.hpp"

#include <utility>
#include <vector>

#include "verbalith/core/text.hpp"
#include "verbalith/core/words.hpp"
#include "verbalith/itn/shared/address_window.hpp"

namespace verbalith::itn::de::electronic {

namespace {

constexpr std::pair<std::string_view, std::string_view> spokenSymbols[] = {
    {"at", "@"},           {"punkt", "."},        {"slash", "/"},        {"schr\xC3\xA4gstrich", "/"},
    {"schraegstrich", "/"}, {"fuenf", "5"},  // as the spoken side writes them
    {"doppelpunkt", ":"},  {"bindestrich", "-"},  {"unterstrich", "_"},
    {"tilde", "~"},        {"fragezeichen", "?"}, {"gleichheitszeichen", "="},
    {"null", "0"},         {"ein", "1"},          {"eins", "1"},
    {"eine", "1"},         {"zwei", "2"},         {"drei", "3"},
    {"vier", "4"},         {"f\xC3\xBCnf", "5"},  {"sechs", "6"},
    {"sieben", "7"},       {"acht", "8"},         {"neun", "9"},
};

std::string_view written(std::string_view word) {
    for (const auto& [spoken, symbol] : spokenSymbols) {
        if (word == spoken) return symbol;
    }
    return word;
}

}  // namespace

std::optional<std::string> parse(std::string_view span) {
    const std::string text = lowercase(trim(span));
    if (text.find(" at ") == std::string::npos && text.find("doppelpunkt") == std::string::npos &&
        text.find(" punkt ") == std::string::npos) {
        return std::nullopt;
    }
    const std::vector<std::string_view> words = splitWords(text);
    if (words.size() < 3) return std::nullopt;
    std::string out;
    for (std::size_t i = 0; i < words.size(); ++i) {
        // "punkt at" is Austria's ending, not a second "@".
        out += words[i] == "at" && i > 0 && words[i - 1] == "punkt" ? words[i] : written(words[i]);
    }
    return out;
}


const AddressWords& address_words() {
    static constexpr std::string_view symbols[] = {"at", "punkt", "slash", "schr\xC3\xA4gstrich", "schraegstrich", "doppelpunkt", "bindestrich", "unterstrich",
                                                   "tilde", "fragezeichen", "gleichheitszeichen"};
    static constexpr std::string_view ats[] = {"at"};
    // "zwei punkt eins Eine Einführung": the article of the words after the number.
    static constexpr std::string_view articles[] = {"ein", "eine"};
    static constexpr std::string_view slashes[] = {"slash", "schr\xC3\xA4gstrich", "schraegstrich"};
    // Not "es", "in" or "am": in a German sentence those are words ("ein Punkt in der Mitte").
    static constexpr std::string_view endings[] = {"de", "at", "ch", "li", "lu", "nl", "be", "fr", "it", "pl",
                                                   "cz", "dk", "se", "fi", "uk", "us", "ru"};
    static const AddressWords words{.symbols = symbols,
                             .ats = ats,
                             .isLetter = &is_lone_letter,
                             .isDigit =
                                 [](std::string_view w) {
                                     const std::string_view symbol = written(w);
                                     return symbol.size() == 1 && symbol[0] >= '0' && symbol[0] <= '9';
                                 },
                             .neverClosing = articles,
                             .countryEndings = endings,
                             .atsAlsoWords = ats,
                             .slashes = slashes};
    return words;
}

}  // namespace verbalith::itn::de::electronic
