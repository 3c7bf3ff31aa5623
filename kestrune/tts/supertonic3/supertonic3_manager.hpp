// The public entry point of the Supertonic3 engine: fetches and loads the models, splits text
// into chunks the models take, synthesizes them one after another and joins them with short
// silences. Any thread may call it; its lock is never held across the model load or a chunk, so
// a synthesize() during initialize() finds no synthesizer.
#pragma once

#include <filesystem>
#include <memory>
#include <mutex>
#include <optional>
#include <stop_token>
#include <string>
#include <string_view>
#include <vector>

#include "kestrune/shared/app_logger.hpp"
#include "kestrune/tts/supertonic3/assets/supertonic3_model_store.hpp"
#include "kestrune/tts/supertonic3/pipeline/supertonic3_synthesizer.hpp"
#include "kestrune/tts/supertonic3/supertonic3_constants.hpp"
#include "kestrune/tts/supertonic3/text/supertonic3_text_chunker.hpp"

namespace kestrune::tts {

class Supertonic3Manager {
public:
    using Result = Supertonic3Synthesizer::Result;

    // No file or network access. `noise` feeds the starting latents; empty means fresh
    // system randomness for every chunk.
    explicit Supertonic3Manager(std::optional<std::filesystem::path> directory = std::nullopt,
                                platform::ml::ComputeUnits computeUnits = platform::ml::ComputeUnits::all,
                                Supertonic3VectorEstimator vectorEstimator = Supertonic3VectorEstimator::defaultEstimator(),
                                Supertonic3LatentSampler::UniformSource noise = {});

    static std::unique_ptr<Supertonic3Manager> downloadAndCreate(
        std::optional<std::filesystem::path> cacheDirectory = std::nullopt,
        platform::ml::ComputeUnits computeUnits = platform::ml::ComputeUnits::all,
        Supertonic3VectorEstimator vectorEstimator = Supertonic3VectorEstimator::defaultEstimator());

    bool isAvailable() const;
    // Returns at once when ready. Throws Supertonic3Error (the store's errors unchanged).
    void initialize();
    // Throws Supertonic3Error; no partial audio on failure. Text without a letter or a number is
    // emptyText; a pause that is negative or not finite is invalidParameter. A stop request ends
    // the work, while the text is cut into chunks or before the next chunk, with
    // tarvenic::hub::CancellationError.
    Result synthesize(const std::string& text, const std::string& language, const Supertonic3VoiceStyle& style,
                      int totalSteps = static_cast<int>(Supertonic3Constants::defaultTotalSteps),
                      float speed = Supertonic3Constants::defaultSpeed,
                      float silenceDuration = Supertonic3Constants::defaultSilenceDuration,
                      const std::stop_token& stop = {});
    void cleanup();

    // The pieces synthesize() speaks one after another: each fits the text encoder's symbols
    // whole. Throws Supertonic3Error::textTooLong for a character that alone does not fit; a stop
    // request ends the cutting with tarvenic::hub::CancellationError.
    static std::vector<std::string> chunks(std::string_view text, const std::string& language,
                                           const std::stop_token& stop = {});
    // The same, each with whether a sentence ends with it.
    static std::vector<Supertonic3TextChunker::Chunk> sentenceChunks(std::string_view text, const std::string& language,
                                                                    const std::stop_token& stop = {});

private:
    const AppLogger logger_{"Supertonic3Manager"};
    const std::optional<std::filesystem::path> directory_;
    const platform::ml::ComputeUnits computeUnits_;
    const Supertonic3VectorEstimator vectorEstimatorOption_;
    const Supertonic3LatentSampler::UniformSource noise_;

    mutable std::mutex lock_;
    std::shared_ptr<Supertonic3ModelStore> store_;
    std::shared_ptr<const Supertonic3Synthesizer> synthesizer_;
};

}  // namespace kestrune::tts
