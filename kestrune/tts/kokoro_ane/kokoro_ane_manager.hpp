// The entry point of the Kokoro synthesizer for one language variant: text (or a ready phoneme
// string) in, 24 kHz mono speech out. It owns the variant's model store, runs the variant's front
// end (normalization, then graphemes to phonemes), cuts long phoneme strings into pieces of at
// most 510 scalars and joins the pieces' audio.
//
//   KokoroAneManager manager(KokoroAneVariant::spanish);
//   manager.initialize();
//   std::vector<std::uint8_t> wav = manager.synthesize("Hola");
//
// A serial object: calls run one at a time under one lock.
#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <stop_token>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "kestrune/shared/app_logger.hpp"
#include "kestrune/tts/kokoro_ane/g2p/english/kokoro_ane_english_phonemizer.hpp"
#include "kestrune/tts/shared/english_dialect.hpp"
#include "kestrune/tts/kokoro_ane/kokoro_ane_constants.hpp"
#include "kestrune/tts/kokoro_ane/kokoro_ane_variant.hpp"
#include "kestrune/tts/kokoro_ane/pipeline/kokoro_ane_model_store.hpp"
#include "kestrune/tts/kokoro_ane/pipeline/kokoro_ane_synthesis_result.hpp"
#include "kestrune/tts/shared/lexicon_asset_cache.hpp"

namespace kestrune::tts {

class KokoroAneManager {
public:
    using Voice = std::optional<std::string>;  // none: the manager's default voice

    explicit KokoroAneManager(KokoroAneVariant variant, std::optional<std::string> defaultVoice = std::nullopt,
                              std::optional<std::filesystem::path> directory = std::nullopt,
                              KokoroAneComputeUnits computeUnits = KokoroAneComputeUnits::defaultUnits(),
                              std::shared_ptr<KokoroAneModelStore> modelStore = nullptr);

    // Loads the models, prepares the variant's front end and the given voices; the first error
    // ends the call and what was loaded stays.
    void initialize(const std::vector<std::string>& preloadVoices = {});
    bool isAvailable() const;
    void setDefaultVoice(std::string voice);
    // The next English call builds its phonemizer again with these overrides.
    void setEnglishCustomLexicon(std::unordered_map<std::string, std::string> lexicon);
    // Forwarded to the store: the next Mandarin call reads with these overrides.
    void setMandarinCustomLexicon(MandarinCustomLexicon lexicon);
    void prepareEnglishFrontend();
    std::string englishPhonemes(std::string_view text);
    std::string phonemes(std::string_view text);

    std::vector<std::uint8_t> synthesize(std::string_view text, const Voice& voice = std::nullopt,
                                         float speed = KokoroAneConstants::defaultSpeed, std::stop_token stop = {});
    KokoroAneSynthesisResult synthesizeDetailed(std::string_view text, const Voice& voice = std::nullopt,
                                                float speed = KokoroAneConstants::defaultSpeed,
                                                std::stop_token stop = {});
    std::vector<std::uint8_t> synthesizeFromPhonemes(std::string_view phonemes, const Voice& voice = std::nullopt,
                                                     float speed = KokoroAneConstants::defaultSpeed);
    KokoroAneSynthesisResult synthesizeFromPhonemesDetailed(std::string_view phonemes, const Voice& voice = std::nullopt,
                                                            float speed = KokoroAneConstants::defaultSpeed);
    void cleanup();

    KokoroAneModelStore& store() { return *store_; }

    // Every scalar in the ASCII, Latin, IPA, combining, Greek, phonetic and punctuation ranges
    // that ready-made phoneme strings use.
    static bool looksLikePrecomputedJapaneseIPA(std::string_view text);
    // The phonemes when one of their characters is a letter; else inputProcessingFailed quoting `text`.
    static std::string nonEmpty(std::string phonemes, std::string_view text);

private:
    // The voice's English (its "bf_" or "bm_" name is British) reads the numeric dates and units.
    std::pair<std::optional<std::string>, std::string> resolveFrontend(std::string_view text, const Voice& voice,
                                                                       const std::stop_token& stop = {});
    // The loaded phonemizer, or one without the lexicon while it cannot be had (tried again at
    // the next call). Held by the manager: its lexicon is large, and it is read under lock_.
    const KokoroAneEnglishPhonemizer& ensureEnglishPhonemizer();
    std::pair<std::optional<std::string>, std::string> englishFrontend(std::string_view text, EnglishDialect dialect,
                                                                       const std::stop_token& stop = {});
    KokoroAneSynthesisResult synthesisPass(std::string_view phonemes, const Voice& voice, float speed,
                                           const std::stop_token& stop);
    static std::vector<std::uint8_t> wav(const KokoroAneSynthesisResult& result);

    AppLogger logger_{"KokoroAneManager"};
    std::recursive_mutex lock_;
    std::shared_ptr<KokoroAneModelStore> store_;
    const KokoroAneVariant variant_;
    std::string defaultVoice_;
    std::optional<KokoroAneEnglishPhonemizer> englishPhonemizer_;
    std::optional<KokoroAneEnglishPhonemizer> englishFallback_;
    std::unordered_map<std::string, std::string> englishCustomLexicon_;
    LexiconAssetCache englishLexiconCache_;
    bool englishFrontendReady_ = false;
};

}  // namespace kestrune::tts
