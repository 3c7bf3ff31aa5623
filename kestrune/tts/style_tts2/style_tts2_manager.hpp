// The public entry to the StyleTTS2 engine: fetches and loads the stage models (into the caller's
// cache root or the default one), readies the English front end (grapheme-to-phoneme model and
// lexicon, which live in the default root) and speaks English text, a phoneme string or token
// ids in the voice of a reference recording, as 24 kHz mono samples. Text whose phonemes run
// past 255 characters is spoken chunk by chunk with the same reference and seed.
//
//   auto manager = StyleTTS2Manager::downloadAndCreate();
//   auto samples = manager->synthesizeText("Hello, world!", "voice.wav");
//
// Thread-safe: the components change under one lock, and a synthesis holds it only to take them,
// so calls may overlap; in the chunked path the synthesizer is taken again for every chunk.
// initialize() downloads and loads without that lock (one initialization at a time), so the other
// calls are served meanwhile and a synthesis then fails with notInitialized.
#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <mutex>
#include <optional>
#include <stop_token>
#include <string_view>
#include <utility>
#include <vector>

#include "kestrune/shared/app_logger.hpp"
#include "kestrune/tts/style_tts2/assets/style_tts2_model_store.hpp"
#include "kestrune/tts/style_tts2/pipeline/preprocess/style_tts2_mel_extractor.hpp"
#include "kestrune/tts/style_tts2/pipeline/synthesize/style_tts2_synthesizer.hpp"
#include "kestrune/tts/style_tts2/pipeline/tokenizer/style_tts2_phonemizer.hpp"
#include "kestrune/tts/style_tts2/style_tts2_constants.hpp"
#include "platform/ml/model_configuration.hpp"

namespace kestrune::tts {

class StyleTTS2Manager {
public:
    static constexpr float defaultAlpha = StyleTTS2Constants::defaultAlpha;
    static constexpr float defaultBeta = StyleTTS2Constants::defaultBeta;

    explicit StyleTTS2Manager(std::optional<std::filesystem::path> directory = std::nullopt,
                              platform::ml::ComputeUnits computeUnits = platform::ml::ComputeUnits::all);

    // An initialized manager; its initialization errors are thrown.
    static std::unique_ptr<StyleTTS2Manager> downloadAndCreate(
        std::optional<std::filesystem::path> cacheDirectory = std::nullopt,
        platform::ml::ComputeUnits computeUnits = platform::ml::ComputeUnits::all);

    bool isAvailable() const;
    // Does nothing once ready. Throws the errors of the downloads, the store and the
    // grapheme-to-phoneme model; a lexicon that cannot load only leaves a warning. A cleanup()
    // while it runs wins: nothing is installed then.
    void initialize();

    // Every synthesis throws StyleTTS2Error (notInitialized, unsupportedReferenceAudio, the
    // phonemizer's and the synthesizer's errors). The phoneme paths add the pad token; the
    // token paths use the ids as given. A stop request ends the text path while it reads the text
    // or before the next chunk with tarvenic::hub::CancellationError.
    std::vector<float> synthesizeText(std::string_view text, const std::filesystem::path& referenceAudioURL,
                                      float alpha = defaultAlpha, float beta = defaultBeta,
                                      std::uint64_t noiseSeed = 0, const std::stop_token& stop = {});
    std::vector<float> synthesizeIpa(std::string_view ipa, const std::filesystem::path& referenceAudioURL,
                                     float alpha = defaultAlpha, float beta = defaultBeta,
                                     std::uint64_t noiseSeed = 0);
    std::vector<float> synthesize(const std::vector<std::int32_t>& tokenIds,
                                  const std::filesystem::path& referenceAudioURL, float alpha = defaultAlpha,
                                  float beta = defaultBeta, std::uint64_t noiseSeed = 0);
    // With a mel from referenceMel(from:), computed once for many calls.
    std::vector<float> synthesize(const std::vector<std::int32_t>& tokenIds, const std::vector<float>& referenceMel,
                                  std::int64_t referenceMelFrames, float alpha = defaultAlpha,
                                  float beta = defaultBeta, std::uint64_t noiseSeed = 0);
    // The reference file's mel (80 bands × frames, band-major) as the syntheses compute it.
    std::pair<std::vector<float>, std::int64_t> referenceMel(const std::filesystem::path& url);

    void cleanup();

private:
    struct Components {
        std::shared_ptr<const StyleTTS2Phonemizer> phonemizer;
        std::shared_ptr<StyleTTS2MelExtractor> melExtractor;
        std::shared_ptr<const StyleTTS2Synthesizer> synthesizer;
    };
    Components components() const;
    std::shared_ptr<const StyleTTS2Synthesizer> requireSynthesizer() const;
    std::pair<std::vector<float>, std::int64_t> computeMel(StyleTTS2MelExtractor& extractor,
                                                           const std::filesystem::path& url);
    // The mel of a reference that gives at least one frame.
    std::pair<std::vector<float>, std::int64_t> loadReference(StyleTTS2MelExtractor& extractor,
                                                              const std::filesystem::path& url);
    std::vector<float> speakPhonemes(std::string_view phonemes, const std::filesystem::path& referenceAudioURL,
                                     float alpha, float beta, std::uint64_t noiseSeed);

    AppLogger logger_{"StyleTTS2Manager"};
    const std::optional<std::filesystem::path> directory_;
    const platform::ml::ComputeUnits computeUnits_;
    mutable std::mutex lock_;
    std::mutex initializeLock_;  // one initialize() at a time; taken before lock_, never under it
    std::uint64_t generation_ = 0;  // counts cleanup() calls, under lock_
    std::mutex melLock_;  // the extractor reuses its buffers: one computation at a time
    std::shared_ptr<StyleTTS2ModelStore> store_;
    std::shared_ptr<const StyleTTS2Phonemizer> phonemizer_;
    std::shared_ptr<StyleTTS2MelExtractor> melExtractor_;
    std::shared_ptr<const StyleTTS2Synthesizer> synthesizer_;
};

}  // namespace kestrune::tts
