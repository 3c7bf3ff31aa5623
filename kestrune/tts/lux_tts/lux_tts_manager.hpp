// The LuxTts engine's entry point: speaks English text (or phonemes, or token ids) in the voice
// of a short prompt recording whose transcript the caller gives, at 48 kHz. Texts too long for
// one pass are spoken in spans, each conditioned on the previous span's audio, re-drawn with
// other seeds while they hold pauses the text does not explain, and joined with 30 ms crossfades.
//
//   auto manager = LuxTtsManager::downloadAndCreate();
//   auto result = manager->synthesize("Hello there.", "prompt.wav", "This is my voice.");
//
// Any thread may call it. Its lock is never held across a download, a load or a synthesis: a
// cleanup() during a synthesis unloads the models and the synthesis's next pass fails with
// notInitialized. Cancellation is checked while the text is read and before every pass.
#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <mutex>
#include <optional>
#include <stop_token>
#include <string>
#include <vector>

#include "kestrune/shared/app_logger.hpp"
#include "kestrune/shared/download_types.hpp"
#include "kestrune/tts/lux_tts/assets/lux_tts_model_store.hpp"
#include "kestrune/tts/lux_tts/g2p/lux_tts_g2p.hpp"
#include "kestrune/tts/lux_tts/lux_tts_constants.hpp"
#include "kestrune/tts/lux_tts/pipeline/lux_tts_synthesizer.hpp"

namespace kestrune::tts {

class LuxTtsManager {
public:
    // No input or output happens here. An empty variant takes the configured default.
    explicit LuxTtsManager(std::optional<std::filesystem::path> directory = std::nullopt, std::string variant = {},
                           std::optional<platform::ml::ComputeUnits> computeUnitsOverride = std::nullopt);

    static std::unique_ptr<LuxTtsManager> downloadAndCreate(
        std::optional<std::filesystem::path> cacheDirectory = std::nullopt, std::string variant = {},
        std::optional<platform::ml::ComputeUnits> computeUnitsOverride = std::nullopt);

    bool isAvailable() const;
    // Fetches what the cache lacks and loads the models; returns at once when ready. Throws
    // LuxTtsError; a failure leaves the manager uninitialized.
    void initialize(const DownloadProgressHandler& progressHandler = {});
    // Loaded on first need and kept after cleanup(). Throws LuxTtsError.
    std::shared_ptr<const LuxTtsG2p> englishG2p();

    // Each throws LuxTtsError (the synthesizer's and the G2P's unchanged) and CancellationError.
    LuxTtsSynthesisResult synthesize(const std::string& text, const std::filesystem::path& promptAudio,
                                     const std::string& promptText, float speed = LuxTtsConstants::defaultSpeed,
                                     std::uint64_t seed = LuxTtsConstants::defaultSeed,
                                     int maxRedraws = LuxTtsConstants::spuriousPauseRetries,
                                     const std::stop_token& stop = {});
    // `extraPauseAllowance`: pauses allowed beyond those the tokens explain, spread evenly.
    LuxTtsSynthesisResult synthesizePhonemes(const std::string& phonemes, const std::filesystem::path& promptAudio,
                                             const std::string& promptPhonemes,
                                             float speed = LuxTtsConstants::defaultSpeed,
                                             std::uint64_t seed = LuxTtsConstants::defaultSeed,
                                             int maxRedraws = LuxTtsConstants::spuriousPauseRetries,
                                             int extraPauseAllowance = 0, const std::stop_token& stop = {});
    LuxTtsSynthesisResult synthesize(const std::vector<std::int64_t>& tokenIds,
                                     const std::filesystem::path& promptAudio,
                                     const std::vector<std::int64_t>& promptTokenIds,
                                     float speed = LuxTtsConstants::defaultSpeed,
                                     std::uint64_t seed = LuxTtsConstants::defaultSeed,
                                     int maxRedraws = LuxTtsConstants::spuriousPauseRetries,
                                     int extraPauseAllowance = 0, const std::stop_token& stop = {});

    void cleanup();

private:
    struct Loaded {
        std::shared_ptr<LuxTtsModelStore> store;
        std::shared_ptr<const LuxTtsSynthesizer> synthesizer;
    };
    Loaded loaded() const;
    LuxTtsSynthesisResult synthesizeCore(const std::vector<std::int64_t>& tokenIds,
                                         const std::filesystem::path& promptAudio,
                                         const std::vector<std::int64_t>& promptTokenIds, float speed,
                                         std::uint64_t seed, int maxRedraws,
                                         const std::vector<double>& extraPausePositions, const std::stop_token& stop);

    const AppLogger logger_{"LuxTtsManager"};
    const std::optional<std::filesystem::path> directory_;
    const std::string variant_;
    const std::optional<platform::ml::ComputeUnits> computeUnitsOverride_;

    mutable std::mutex lock_;
    std::shared_ptr<LuxTtsModelStore> store_;
    std::shared_ptr<const LuxTtsSynthesizer> synthesizer_;
    std::shared_ptr<const LuxTtsG2p> g2p_;
};

}  // namespace kestrune::tts
