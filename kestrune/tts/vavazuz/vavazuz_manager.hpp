// The public entry to the Vavazuz synthesizer: fetches and loads the models (into the caller's
// cache root or the default one), readies an English front end (grapheme-to-phoneme assets and
// lexicon, always in the default root, and a phonemizer), and speaks English text or a
// phoneme string as 24 kHz mono samples. Long phoneme strings are cut into chunks of at most
// 240 characters, joined with pauses chosen by the punctuation that ends each chunk.
//
//   auto manager = VavazuzManager::downloadAndCreate(VavazuzVariant::nano);
//   std::vector<float> samples = manager->synthesizeText("Hello, world!", 7);
//
// Thread-safe: the fields change under one lock, and a synthesis call holds it only to take the
// synthesizer, so calls may interleave between chunks; each call's chunks stay in order.
#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <mutex>
#include <optional>
#include <string_view>
#include <vector>

#include "kestrune/shared/app_logger.hpp"
#include "kestrune/shared/model_options.hpp"
#include "kestrune/tts/style_tts2/pipeline/tokenizer/style_tts2_phonemizer.hpp"
#include "kestrune/tts/vavazuz/assets/vavazuz_model_store.hpp"
#include "kestrune/tts/vavazuz/pipeline/vavazuz_synthesizer.hpp"
#include "platform/ml/model_configuration.hpp"

namespace kestrune::tts {

class VavazuzManager {
public:
    static constexpr int sampleRate = VavazuzConstants::sampleRate;

    VavazuzManager(VavazuzVariant variant, std::optional<std::filesystem::path> directory,
                   platform::ml::ComputeUnits computeUnits, float noiseScale, float speed);

    // A manager with the default noise scale and speed, initialized; its errors are thrown.
    static std::unique_ptr<VavazuzManager> downloadAndCreate(
        VavazuzVariant variant, std::optional<std::filesystem::path> directory = std::nullopt,
        platform::ml::ComputeUnits computeUnits = platform::ml::ComputeUnits::all);

    bool isAvailable() const;
    // Throws only when the models cannot be made available; a front end that fails to load
    // leaves a phonemizer without lexicon (a warning says so).
    void initialize();
    // English text; throws VavazuzError (phonemizationFailed, notInitialized, ...).
    std::vector<float> synthesizeText(std::string_view text, std::uint64_t noiseSeed);
    // A phoneme string in the Vavazuz symbol set.
    std::vector<float> synthesizeIpa(std::string_view ipa, std::uint64_t noiseSeed);
    void cleanup();

    // Zero samples after a chunk ending in this text ("?" 6720 ... other 1920).
    static std::size_t pauseSamples(std::string_view previousChunk);

private:
    std::optional<StyleTTS2Phonemizer> makeFrontEnd() const;

    AppLogger logger_{"VavazuzManager"};
    const VavazuzVariant variant_;
    const std::optional<std::filesystem::path> directory_;
    const platform::ml::ComputeUnits computeUnits_;
    const float noiseScale_;
    const float speed_;
    mutable std::mutex lock_;
    std::shared_ptr<VavazuzModelStore> store_;
    std::shared_ptr<const VavazuzSynthesizer> synthesizer_;
    std::shared_ptr<const StyleTTS2Phonemizer> phonemizer_;
};

}  // namespace kestrune::tts
