// The French front end: text in, one phoneme string for the Kokoro French voice out. Words come
// from the citation overrides, the French lexicon or, for words it lacks, a fallback given by the
// creator (the model store asks the multilingual neural model); fallback answers are cached per
// word, "" recording that it had nothing, so a word reaches the fallback at most once.
//
//   FrenchG2P g2p(lexicon, [](const std::string& word) { return askModel(word); });
//   std::string phonemes = g2p.phonemize("Bonjour, les amis !");
//
// A serial object: calls run one at a time, except that a call waiting for the fallback lets
// another run (both may then ask for the same word once).
#pragma once

#include <functional>
#include <mutex>
#include <optional>
#include <set>
#include <stop_token>
#include <string>
#include <string_view>
#include <unordered_map>

#include "kestrune/tts/kokoro_ane/g2p/french/french_phonology.hpp"
#include "kestrune/tts/kokoro_ane/g2p/phoneme_text.hpp"
#include "kestrune/tts/kokoro_ane/kokoro_ane_lexicon.hpp"

namespace kestrune::tts {

class FrenchG2P {
public:
    // Returns the phonemes of one all-letter word, none when it has nothing; may throw.
    using Fallback = std::function<std::optional<std::string>(const std::string& word)>;

    // The words said for the signs the voice has no sound for (Ctrl+C, a=b, %s, R&D, file_name);
    // plus as in a sum, with its s sounded, is spelt as the word that sounds so.
    static constexpr phoneme_text::SignWords signWords = {"plusse", "égale", "pour cent", "et", "tiret bas"};

    FrenchG2P(KokoroAneLexicon lexicon, Fallback fallback);

    // Throws only what the fallback throws, and CancellationError once `stop` is requested before
    // a fallback call; the answers cached before the failure stay.
    std::string phonemize(std::string_view text, const std::stop_token& stop = {});

    const KokoroAneLexicon& lexicon() const { return lexicon_; }

private:
    bool isLexiconEntry(const std::string& word) const;
    // The overrides and the lexicon, then the entry the word is written without its accents
    // unless it is one of the `names` (parts of hyphenated names), which keep their spelling.
    std::optional<FrenchPhonology::Pronunciation> lookup(const std::string& word, const std::set<std::string>& names) const;
    // Plain spelling to the lexicon word written with accents; built on first use.
    const std::unordered_map<std::string, std::string>& accentedSpellings() const;

    const KokoroAneLexicon lexicon_;
    const Fallback fallback_;
    std::mutex lock_;
    std::unordered_map<std::string, std::string> fallbackCache_;
    mutable std::once_flag accentedSpellingsBuilt_;
    mutable std::unordered_map<std::string, std::string> accentedSpellings_;
};

}  // namespace kestrune::tts
