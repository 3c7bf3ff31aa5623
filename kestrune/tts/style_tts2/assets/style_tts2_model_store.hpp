// The loaded StyleTTS2 models: the eight default stages, loaded together, and the BERT and
// diffusion-sampler variants of the 64/128/256-token buckets, fetched and loaded on first need.
//
//   StyleTTS2ModelStore store(std::nullopt, platform::ml::ComputeUnits::all);
//   store.loadIfNeeded();
//   auto bert = store.bert(100);   // the 128-token bucket
//
// A serial object: every operation runs under one lock, downloads and loads included, so a
// bucket is never fetched twice at once.
#pragma once

#include <array>
#include <filesystem>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

#include "kestrune/shared/app_logger.hpp"
#include "platform/ml/model.hpp"

namespace kestrune::tts {

class StyleTTS2ModelStore {
public:
    using ModelPointer = std::shared_ptr<platform::ml::Model>;

    // cpuOnly puts every stage on the CPU; any other value selects the per-stage units.
    StyleTTS2ModelStore(std::optional<std::filesystem::path> directory, platform::ml::ComputeUnits computeUnits);

    // Throws StyleTTS2Error; a failure keeps the stages loaded before it.
    void loadIfNeeded();
    // StyleTTS2Error::notInitialized when the stage is not loaded; they never load.
    ModelPointer textEncoder() const { return stage(Stage::textEncoder); }
    ModelPointer bert() const { return stage(Stage::bert); }
    ModelPointer refEncoder() const { return stage(Stage::refEncoder); }
    ModelPointer fusedDiffusionSampler() const { return stage(Stage::fusedDiffusionSampler); }
    ModelPointer durationPredictor() const { return stage(Stage::durationPredictor); }
    ModelPointer fusedF0nHarSource() const { return stage(Stage::fusedF0nHarSource); }
    ModelPointer decoderPre() const { return stage(Stage::decoderPre); }
    ModelPointer decoderUpsample() const { return stage(Stage::decoderUpsample); }
    // The default model up to 57 tokens, else the bucket's, fetched and loaded on first need.
    ModelPointer bert(int tokenCount) { return bucketModel(tokenCount, false); }
    ModelPointer sampler(int tokenCount) { return bucketModel(tokenCount, true); }
    // The first bucket holding the count; StyleTTS2Error::noBucketAvailable past 256.
    static int resolveBucket(int tokenCount);
    std::filesystem::path repoDir() const;
    // Keeps the repository folder, so bucket models still load.
    void unload();

private:
    enum class Stage {
        textEncoder, bert, refEncoder, fusedDiffusionSampler, durationPredictor, fusedF0nHarSource, decoderPre,
        decoderUpsample,
    };
    ModelPointer stage(Stage which) const;
    ModelPointer bucketModel(int tokenCount, bool sampler);
    ModelPointer loadModel(const std::string& fileName, platform::ml::ComputeUnits units) const;
    platform::ml::ComputeUnits unitsFor(platform::ml::ComputeUnits stageUnits) const;

    AppLogger logger_{"StyleTTS2ModelStore"};
    const std::optional<std::filesystem::path> directory_;
    const platform::ml::ComputeUnits computeUnits_;
    mutable std::mutex lock_;
    std::array<ModelPointer, 8> stages_;
    std::map<int, ModelPointer> bucketBertModels_;
    std::map<int, ModelPointer> bucketSamplerModels_;
    std::optional<std::filesystem::path> repoDirectory_;
};

}  // namespace kestrune::tts
