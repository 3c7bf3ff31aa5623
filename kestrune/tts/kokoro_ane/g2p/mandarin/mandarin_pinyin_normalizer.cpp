#include "kestrune/tts/kokoro_ane/g2p/mandarin/mandarin_pinyin_normalizer.hpp"

#include <unordered_map>
#include <utility>

#include "platform/unicode/graphemes.hpp"
#include "platform/unicode/normalization.hpp"
#include "kestrune/tts/shared/nfc_text.hpp"

namespace kestrune::tts {
namespace {

using platform::unicode::NormalizationForm;

// Keys are NFC, so a vowel followed by a combining mark finds its precomposed letter.
const std::unordered_map<std::string, std::pair<std::string, int>>& toneTable() {
    static const std::unordered_map<std::string, std::pair<std::string, int>> table = {
        {"ā", {"a", 1}}, {"á", {"a", 2}}, {"ǎ", {"a", 3}}, {"à", {"a", 4}},
        {"ē", {"e", 1}}, {"é", {"e", 2}}, {"ě", {"e", 3}}, {"è", {"e", 4}},
        {"ī", {"i", 1}}, {"í", {"i", 2}}, {"ǐ", {"i", 3}}, {"ì", {"i", 4}},
        {"ō", {"o", 1}}, {"ó", {"o", 2}}, {"ǒ", {"o", 3}}, {"ò", {"o", 4}},
        {"ū", {"u", 1}}, {"ú", {"u", 2}}, {"ǔ", {"u", 3}}, {"ù", {"u", 4}},
        {"ǖ", {"v", 1}}, {"ǘ", {"v", 2}}, {"ǚ", {"v", 3}}, {"ǜ", {"v", 4}},
        {"ü", {"v", 0}},
        {"ń", {"n", 2}}, {"ň", {"n", 3}}, {"ǹ", {"n", 4}},
        {"ḿ", {"m", 2}},
    };
    return table;
}

}  // namespace

MandarinPinyinNormalizer::Syllable MandarinPinyinNormalizer::normalize(std::string_view text) {
    Syllable syllable;
    syllable.base.reserve(text.size());
    const auto& table = toneTable();
    for (const auto character : platform::unicode::graphemes(text)) {
        const auto entry = table.find(nfcText(character));
        if (entry == table.end()) {
            syllable.base += character;
            continue;
        }
        syllable.base += entry->second.first;
        if (entry->second.second != 0) syllable.tone = entry->second.second;
    }
    return syllable;
}

std::optional<MandarinPinyinNormalizer::Syllable> MandarinPinyinNormalizer::parseDigitForm(std::string_view text) {
    const auto characters = platform::unicode::graphemes(text);
    if (characters.empty()) return std::nullopt;
    const auto last = characters.back();
    if (last.size() != 1 || last[0] < '1' || last[0] > '5') return std::nullopt;
    const auto rest = platform::unicode::lowercased(text.substr(0, text.size() - 1));
    if (rest.empty()) return std::nullopt;
    Syllable syllable{{}, last[0] - '0', false};
    for (const auto character : platform::unicode::graphemes(rest)) {
        if (character.size() == 1 && character[0] >= 'a' && character[0] <= 'z') {
            syllable.base += character;
        } else if (nfcText(character) == "ü") {
            syllable.base += 'v';
        } else {
            return std::nullopt;
        }
    }
    return syllable;
}

}  // namespace kestrune::tts
