// The Nemotron-3 model with what one pass needs: the learned silence embedding, the split-graph
// pre-encode projection, input buffers and output backings allocated once. Loads from a
// caller's folder or from the model cache, which is renewed when it holds an earlier release.
// Copies share the model and the buffers; one diarizer uses an instance at a time.
#pragma once

#include <filesystem>
#include <memory>
#include <optional>
#include <span>
#include <stop_token>
#include <vector>

#include "kestrune/diarizer/nemotron3/nemotron3_config.hpp"
#include "kestrune/shared/download_types.hpp"
#include "platform/ml/model.hpp"

namespace kestrune {

class Nemotron3Models {
public:
    struct Output {
        std::vector<float> predictions;         // rows of S, 80 ms, packed order
        std::vector<float> highResPredictions;  // rows of S, upsampleFactor rows per encoder row
        std::vector<float> chunkEmbeddings;     // chunkEncFrames rows of D
        int chunkLength = 0;                    // valid encoder frames of the chunk
        double inputPrepSeconds = 0, predictSeconds = 0, readbackSeconds = 0;
    };

    // Allocation errors pass through.
    Nemotron3Models(const Nemotron3Config& config, std::shared_ptr<const platform::ml::Model> model,
                    std::vector<float> silenceEmbedding, std::optional<std::vector<float>> preEncodeProjection,
                    double compilationDuration);

    // The model at directory/modelFileName (or its ".mlpackage", compiled), weight files in
    // `directory`. Missing or malformed files are Nemotron3Error::modelLoadFailed.
    static Nemotron3Models load(const Nemotron3Config& config, const std::filesystem::path& directory,
                                platform::ml::ComputeUnits computeUnits);
    // The model and weights from the cache folder "nemotron-3-diarization" below `cacheDirectory`
    // (default: the package's models folder), downloaded when missing; a cache of an earlier
    // release is deleted first.
    static Nemotron3Models loadFromHub(const Nemotron3Config& config,
                                       const std::optional<std::filesystem::path>& cacheDirectory,
                                       platform::ml::ComputeUnits computeUnits,
                                       const DownloadProgressHandler& progressHandler = {}, std::stop_token stop = {});
    // Deletes the repository folder unless its marker names the current release.
    static void discardStaleCache(const std::filesystem::path& folder);
    // Dense row-major floats of any array.
    static std::vector<float> floats(const platform::ml::MultiArray& array);

    // `chunk`: chunkMelFrames x 128 mel values, time-major; `chunkLength`: valid mel frames.
    Output run(std::span<const float> chunk, int chunkLength, const Nemotron3StreamingState& state) const;
    // Nemotron3Error::invalidState on a monolithic instance.
    Output runSplit(std::span<const float> chunk, int chunkLength, const Nemotron3StreamingState& state) const;

    const std::shared_ptr<const platform::ml::Model>& model() const { return model_; }
    const std::vector<float>& silenceEmbedding() const { return silenceEmbedding_; }
    const std::optional<std::vector<float>>& preEncodeProjection() const { return preEncodeProjection_; }
    double compilationDuration() const { return compilationDuration_; }
    bool usesOutputBackings() const;
    // The split-graph inputs of the last pass, for diagnostics and tests.
    std::vector<float> packedInput() const;
    std::vector<float> attentionBias() const;

private:
    struct Buffers;
    // The model at `path`, weight files in `directory`.
    static Nemotron3Models load(const Nemotron3Config& config, const std::filesystem::path& path,
                                const std::filesystem::path& directory, platform::ml::ComputeUnits computeUnits);
    std::shared_ptr<platform::ml::FeatureProvider> predict(const platform::ml::FeatureProvider& input) const;
    Output readOutputs(const platform::ml::FeatureProvider& results, bool withEmbeddings) const;

    Nemotron3Config config_;
    std::shared_ptr<const platform::ml::Model> model_;
    std::vector<float> silenceEmbedding_;
    std::optional<std::vector<float>> preEncodeProjection_;
    double compilationDuration_ = 0;
    std::shared_ptr<Buffers> buffers_;
};

}  // namespace kestrune
