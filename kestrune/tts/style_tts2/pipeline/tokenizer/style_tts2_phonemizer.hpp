// English text to the phoneme string the StyleTTS2 and Vavazuz models read: one group per word,
// punctuation as groups of its own, groups joined by single spaces. Capitals among lower-case
// words are spelled (EnglishInitialisms), a heteronym takes the reading its neighbours choose
// (EnglishHeteronyms); each other word is resolved by
// forced letter names ("AI", "US"), the lexicon (exact spelling, then its key), letter names of
// short capital words, and last the neural grapheme-to-phoneme model; a word none of them
// resolves is passed through as its letters.
//
//   StyleTTS2Phonemizer phonemizer(lexicons.word, lexicons.caseSensitive);
//   phonemizer.phonemize("Hello, world!");   // "həlˈoʊ , wˈɜɹld !"
//
// A value without mutable state; copies may be used from any thread. The neural fallback is
// the serial G2PModel, so fallback calls of concurrent phonemizations run one at a time.
#pragma once

#include <cstdint>
#include <optional>
#include <stop_token>
#include <string>
#include <string_view>
#include <vector>

#include "kestrune/shared/app_logger.hpp"
#include "kestrune/tts/g2p/g2p_model.hpp"
#include "kestrune/tts/shared/lexicon_asset_cache.hpp"

namespace kestrune::tts {

class StyleTTS2Phonemizer {
public:
    using Lexicon = LexiconAssetCache::Lexicon;

    // Either map may be empty. The fallback is G2PModel::shared() unless a model is given (it
    // must outlive the phonemizer).
    StyleTTS2Phonemizer(Lexicon wordToPhonemes, Lexicon caseSensitiveWordToPhonemes);
    StyleTTS2Phonemizer(Lexicon wordToPhonemes, Lexicon caseSensitiveWordToPhonemes, G2PModel& fallback);

    // Throws StyleTTS2Error::phonemizationFailed when no word resolved; empty text gives "". A stop
    // request ends the work, between pieces of the text and between words, with
    // tarvenic::hub::CancellationError.
    std::string phonemize(std::string_view text, const std::stop_token& stop = {}) const;
    // The cleaner's ids of phonemize(text), the pad id first.
    std::vector<std::int32_t> encode(std::string_view text) const;

    // A, I, O, W, Y -> eɪ, aɪ, oʊ, aʊ, ɔɪ; every other character stays.
    static std::string expandLexiconShorthand(std::string_view pieces);

    const Lexicon& wordToPhonemes() const { return wordToPhonemes_; }
    const Lexicon& caseSensitiveWordToPhonemes() const { return caseSensitiveWordToPhonemes_; }

private:
    static std::vector<std::string> splitWords(std::string_view text);
    static std::string normalizeKey(std::string_view word);
    std::optional<std::vector<std::string>> lookupLexicon(const std::string& word) const;
    std::optional<std::string> spellAsLetterNames(std::string_view word) const;
    // A word from the lexicon, a manual's word the lexicon lacks (stdin), or capitals spelled as
    // the whole words are, else nothing.
    std::optional<std::string> knownReading(const std::string& word) const;
    // A manual's word said as EnglishSystemWords writes it, its parts by lexiconReading.
    std::optional<std::string> systemWordReading(const std::string& word) const;
    // knownReading, or a word without vowels spelled (dpkg), the words of a compound or of a
    // mixed-case word (keyword, MySQL), or the possessive of one of these (Debian's): what the
    // lexicon says without the model, else nothing.
    std::optional<std::string> lexiconReading(const std::string& word) const;
    // Each piece of a hyphenated word by lexiconReading (HP-UX, use-after-free, dpkg-deb), or
    // nothing when one of them has none.
    std::optional<std::string> hyphenatedReading(const std::string& word) const;
    // A word the lexicon lacks whole as the words it holds (keyword, readme), or nothing.
    std::optional<std::string> compoundReading(const std::string& word) const;
    // A mixed-case word word by word as EnglishCompoundReading::readMixedCase reads it, a word
    // the lexicon lacks by the fallback (NullImporter, depType, CDs).
    std::optional<std::string> mixedCaseReading(const std::string& word) const;
    // The reading the words beside a heteronym choose (EnglishHeteronyms), when the lexicon has it.
    std::optional<std::string> heteronymReading(const std::vector<std::string>& tokens, std::size_t index,
                                                bool inCompound = false) const;
    // A word of re- (again) and a word read either way, as a noun after a determiner (our reestimate).
    std::optional<std::string> againPrefixedNoun(const std::vector<std::string>& tokens, std::size_t index) const;

    AppLogger logger_{"StyleTTS2Phonemizer"};
    Lexicon wordToPhonemes_;
    Lexicon caseSensitiveWordToPhonemes_;
    G2PModel* fallback_;
};

}  // namespace kestrune::tts
