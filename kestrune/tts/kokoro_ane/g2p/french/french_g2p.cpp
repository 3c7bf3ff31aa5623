#include "kestrune/tts/kokoro_ane/g2p/french/french_g2p.hpp"

#include <algorithm>
#include <vector>

#include "kestrune/tts/kokoro_ane/g2p/french/french_phonology.hpp"
#include "kestrune/tts/kokoro_ane/g2p/phoneme_text.hpp"
#include "kestrune/tts/shared/stop_request.hpp"
#include "platform/unicode/character_properties.hpp"
#include "platform/unicode/normalization.hpp"

namespace kestrune::tts {
namespace {

bool isAllLetters(const std::string& word) {
    const auto chars = phoneme_text::characters(word);
    return !chars.empty() && std::all_of(chars.begin(), chars.end(), [](const std::string& character) {
        return platform::unicode::isAlphabetic(phoneme_text::firstScalar(character));
    });
}

}  // namespace

FrenchG2P::FrenchG2P(KokoroAneLexicon lexicon, Fallback fallback)
    : lexicon_(std::move(lexicon)), fallback_(std::move(fallback)) {}

bool FrenchG2P::isLexiconEntry(const std::string& word) const {
    return lexicon_.caseSensitive.contains(word) || lexicon_.lower.contains(platform::unicode::lowercased(word));
}

std::string FrenchG2P::phonemize(std::string_view text, const std::stop_token& stop) {
    const auto isEntry = [this](const std::string& word) { return isLexiconEntry(word); };

    // First pass only collects the words that neither the overrides nor the lexicon know.
    std::vector<std::string> missing;
    FrenchPhonology::phonemize(text, isEntry, [&](const std::string& word) {
        auto found = FrenchPhonology::lookup(word, lexicon_);
        if (!found) missing.push_back(word);
        return found;
    });

    std::unique_lock hold(lock_);
    for (const auto& word : missing) {
        if (fallbackCache_.contains(word) || !isAllLetters(word)) continue;
        hold.unlock();
        throwIfStopRequested(stop);
        std::optional<std::string> answer = fallback_(word);  // a throw leaves the cache as it is
        hold.lock();
        fallbackCache_[word] = answer.value_or("");
    }

    return FrenchPhonology::phonemize(text, isEntry, [&](const std::string& word) {
        auto found = FrenchPhonology::lookup(word, lexicon_);
        if (found) return found;
        const auto cached = fallbackCache_.find(word);
        if (cached == fallbackCache_.end() || cached->second.empty()) return found;
        return std::optional(FrenchPhonology::Pronunciation::raw(cached->second));
    });
}

}  // namespace kestrune::tts
