// The offline Sortformer model, which sees a whole window of 3,072 mel frames at once, with its
// configuration and the window buffer it is called with (allocated once, refilled per window).
// Copies share the model and the buffer, so runs on one instance or its copies must not overlap.
#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <span>
#include <stop_token>
#include <vector>

#include "kestrune/shared/ane_memory_optimizer.hpp"
#include "kestrune/shared/download_types.hpp"
#include "kestrune/shared/model_names.hpp"
#include "platform/ml/model.hpp"

namespace kestrune {

struct OfflineSortformerConfig {
    ModelNames::Sortformer::ModelPrecision precision = ModelNames::Sortformer::ModelPrecision::fp16;
    int windowOutputFrames = 384;
    int subsamplingFactor = 8;  // mel frames per output frame
    int numSpeakers = 4;
    int melFeatures = 128;
    int sampleRate = 16000;
    int melWindow = 400;
    int melStride = 160;
    int overlapOutputFrames = 100;  // output frames shared by consecutive windows

    OfflineSortformerConfig() = default;
    OfflineSortformerConfig(ModelNames::Sortformer::ModelPrecision precision, int overlapOutputFrames)
        : precision(precision), overlapOutputFrames(overlapOutputFrames) {}
    static OfflineSortformerConfig offlineV2_1() { return {}; }

    float frameDurationSeconds() const {
        return static_cast<float>(subsamplingFactor) * static_cast<float>(melStride) / static_cast<float>(sampleRate);
    }
    std::int64_t windowMelFrames() const { return std::int64_t{windowOutputFrames} * subsamplingFactor; }
};

class OfflineSortformerModels {
public:
    // Allocates the window buffer (allocation errors pass through).
    OfflineSortformerModels(const OfflineSortformerConfig& config, std::shared_ptr<const platform::ml::Model> main,
                            double compilationDuration);

    // A compiled folder (".mlmodelc") is loaded as it is, anything else compiled first; the
    // compute units are used as given. Compiler and load errors pass through.
    static OfflineSortformerModels load(const OfflineSortformerConfig& config, const std::filesystem::path& modelPath,
                                        platform::ml::ComputeUnits computeUnits);
    // The precision's offline model from the "sortformer" cache below `cacheDirectory` (default:
    // the package's models folder), downloaded when missing; a damaged cache is fetched once more.
    static OfflineSortformerModels loadFromHub(const OfflineSortformerConfig& config,
                                               const std::optional<std::filesystem::path>& cacheDirectory,
                                               platform::ml::ComputeUnits computeUnits,
                                               const DownloadProgressHandler& progressHandler = {},
                                               std::stop_token stop = {});

    // One window: the first min(validMelFrames, 3072) frame-major mel frames, band-major in the
    // buffer with the rest zeroed. Returns the speaker probabilities, frame-major. A negative
    // count or too few values is SortformerError::invalidState; a missing output
    // SortformerError::inferenceFailed.
    std::vector<float> runOffline(std::span<const float> melTimeMajor, std::int64_t validMelFrames) const;

    const OfflineSortformerConfig& config() const { return config_; }

    std::shared_ptr<const platform::ml::Model> mainModel;
    double compilationDuration = 0;

private:
    OfflineSortformerConfig config_;
    std::shared_ptr<ANEMemoryOptimizer> memoryOptimizer_;
    platform::ml::MultiArray melArray_, melLengthArray_;
};

}  // namespace kestrune
