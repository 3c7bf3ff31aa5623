#include "kestrune/tts/data/french_lexicon_converter.hpp"

#include <algorithm>
#include <map>
#include <set>

#include "platform/unicode/normalization.hpp"
#include "platform/unicode/utf8.hpp"

namespace kestrune::tts {
namespace {

constexpr std::u32string_view vowels = U"aeiouyøœɛɔɑəɜ";
constexpr char32_t primary = U'\u02C8';
constexpr char32_t secondary = U'\u02CC';

std::u32string decoded(std::string_view text) {
    std::u32string out;
    for (std::size_t position = 0; position < text.size();) out.push_back(platform::unicode::decodeNext(text, position));
    return out;
}

bool isVowel(char32_t scalar) { return vowels.find(scalar) != std::u32string_view::npos; }

}  // namespace

const std::u32string& FrenchLexiconConverter::symbols() {
    static const std::u32string set = U"aeiouyøœɛɔɑəɜbdfɡklmnpstvzʃʒʁjwɲŋɥ\u0303\u02C8\u02CC\u02D0";
    return set;
}

std::optional<std::vector<std::string>> FrenchLexiconConverter::tokens(std::string_view espeakIpa) {
    std::u32string in = decoded(platform::unicode::normalize(espeakIpa, platform::unicode::NormalizationForm::nfd));
    std::u32string mapped;
    for (const char32_t scalar : in) {
        switch (scalar) {
        case U'r': mapped.push_back(U'ʁ'); break;
        case U'g': mapped.push_back(U'ɡ'); break;
        case U' ': case U'-': case U'\u203F': case U'\u0361': case U'\n': break;  // word joins and ties
        default: mapped.push_back(scalar);
        }
    }
    // eSpeak may set a mark before the syllable's onset; the voice wants it right before the vowel.
    std::u32string placed;
    for (std::size_t k = 0; k < mapped.size(); ++k) {
        if (mapped[k] != primary && mapped[k] != secondary) {
            placed.push_back(mapped[k]);
            continue;
        }
        std::size_t vowel = k + 1;
        while (vowel < mapped.size() && !isVowel(mapped[vowel]) && mapped[vowel] != primary && mapped[vowel] != secondary)
            ++vowel;
        if (vowel >= mapped.size() || !isVowel(mapped[vowel])) continue;  // a mark with no vowel after it
        placed.append(mapped, k + 1, vowel - k - 1);
        placed.push_back(mapped[k]);
        k = vowel - 1;
    }
    if (std::none_of(placed.begin(), placed.end(), isVowel)) return std::nullopt;
    for (const char32_t scalar : placed)
        if (symbols().find(scalar) == std::u32string::npos) return std::nullopt;
    std::string composed;
    for (const char32_t scalar : placed) platform::unicode::appendUtf8(composed, scalar);
    composed = platform::unicode::normalize(composed, platform::unicode::NormalizationForm::nfc);
    std::vector<std::string> out;
    for (const char32_t scalar : decoded(composed)) {
        std::string token;
        platform::unicode::appendUtf8(token, scalar);
        out.push_back(std::move(token));
    }
    return out;
}

nlohmann::json FrenchLexiconConverter::lexiconDocument(
    const std::vector<std::pair<std::string, std::string>>& pronunciations) {
    std::map<std::string, std::vector<std::string>> lower;
    std::map<std::string, std::vector<std::string>> caseSensitive;
    for (const auto& [word, ipa] : pronunciations) {
        auto converted = tokens(ipa);
        if (!converted || word.empty()) continue;
        const std::string nfc = platform::unicode::normalize(word, platform::unicode::NormalizationForm::nfc);
        auto& map = platform::unicode::lowercased(nfc) == nfc ? lower : caseSensitive;
        map.emplace(nfc, std::move(*converted));  // the first pronunciation of a word stays
    }
    // The list names each word once; its plural and feminine forms in the word list (haricots,
    // hiboux, hautes) begin with the same h aspiré.
    std::set<std::string> hAspire(hAspireWords().begin(), hAspireWords().end());
    for (const auto& word : hAspireWords()) {
        for (const char* ending : {"s", "x", "e", "es"})
            if (lower.contains(word + ending)) hAspire.insert(word + ending);
    }
    nlohmann::json document = nlohmann::json::object();
    document["lower"] = lower;
    document["caseSensitive"] = caseSensitive;
    document["hAspire"] = hAspire;
    return document;
}

const std::vector<std::string>& FrenchLexiconConverter::hAspireWords() {
    // A closed list; sorted so the file is stable.
    static const std::vector<std::string> words = [] {
        std::vector<std::string> list = {
            "hache", "hacher", "haie", "haillon", "haine", "haïr", "hâle", "halle", "hall", "halo", "halte",
            "hamac", "hameau", "hamster", "hanche", "handicap", "hangar", "hanneton", "hanter", "happer",
            "harceler", "hardi", "harem", "hareng", "hargne", "haricot", "harnais", "harpe", "hasard", "hâte",
            "hâter", "hausse", "hausser", "haut", "haute", "hauteur", "havre", "hennir", "hérisson", "hernie",
            "héron", "héros", "herse", "hêtre", "heurter", "hibou", "hideux", "hiérarchie", "hisser", "hochet",
            "hockey", "hollandais", "homard", "hongrois", "honte", "honteux", "hoquet", "hors", "hotte", "houle",
            "housse", "houx", "hublot", "huée", "huer", "huit", "huitième", "hurler", "hutte", "hyène",
        };
        std::sort(list.begin(), list.end());
        return list;
    }();
    return words;
}

}  // namespace kestrune::tts
