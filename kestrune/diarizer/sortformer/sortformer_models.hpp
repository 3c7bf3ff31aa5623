// The streaming end-to-end diarizer's main model and the six input arrays it is called with,
// allocated once and refilled on every run: loading from a local package (always compiled) or
// from the model cache, the compute-unit rule, the geometry the model declares and one
// streaming step with its output fallbacks. Copies share the model and the arrays, so runs on
// one instance or its copies must not overlap.
#pragma once

#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <span>
#include <stop_token>
#include <string>
#include <vector>

#include "kestrune/diarizer/sortformer/sortformer_error.hpp"
#include "kestrune/shared/ane_memory_optimizer.hpp"
#include "kestrune/shared/download_types.hpp"
#include "kestrune/shared/sortformer_config.hpp"
#include "kestrune/shared/system_info.hpp"
#include "platform/ml/feature_provider.hpp"
#include "platform/ml/model.hpp"
#include "platform/ml/model_configuration.hpp"

namespace kestrune {

class SortformerModels {
public:
    // The streaming geometry a model was exported with.
    struct EmbeddedConfig {
        std::int64_t chunkLen = 0;
        std::int64_t chunkLeftContext = 0;
        std::int64_t chunkRightContext = 0;
        std::int64_t fifoLen = 0;
        std::int64_t spkcacheLen = 0;

        bool operator==(const EmbeddedConfig&) const = default;

        // Reads "chunk_len", "chunk_left_context", "chunk_right_context", "fifo_len" and
        // "spkcache_len" as strict decimal integers; absent when any is missing or malformed.
        static std::optional<EmbeddedConfig> fromMetadata(const std::map<std::string, std::string>& metadata);
    };

    // One main-model run's results, read from outputs with or without the "_out" suffix.
    struct MainModelOutput {
        std::vector<float> predictions;      // speaker probabilities of the whole output
        std::vector<float> chunkEmbeddings;  // the chunk's pre-encoder embeddings
        std::int64_t chunkLength = 0;        // valid pre-encoder frames of the chunk

        // Throws SortformerError::inferenceFailed naming the first output that is missing.
        static MainModelOutput read(const platform::ml::FeatureProvider& outputs);
    };

    // Allocates the input arrays for the configuration's geometry (allocation errors pass through).
    SortformerModels(const SortformerConfig& config, std::shared_ptr<const platform::ml::Model> main,
                     double compilationDuration);

    // Compiles the package at `mainModelPath` and loads it with the given units, or those of
    // recommendedComputeUnits(). Compiler and load errors pass through.
    static SortformerModels load(const SortformerConfig& config, const std::filesystem::path& mainModelPath,
                                 std::optional<platform::ml::ComputeUnits> computeUnits = std::nullopt);
    // The variant's file from the "sortformer" cache below `cacheDirectory` (default: the
    // package's models folder), downloaded when missing; a damaged cache is fetched once more.
    // No variant: SortformerError::modelLoadFailed before anything is downloaded.
    static SortformerModels loadFromHub(const SortformerConfig& config,
                                        const std::optional<std::filesystem::path>& cacheDirectory = std::nullopt,
                                        std::optional<platform::ml::ComputeUnits> computeUnits = std::nullopt,
                                        const DownloadProgressHandler& progressHandler = {}, std::stop_token stop = {});

    // The fp16 high-context models compile for minutes on machines under 8 GiB: they run on the
    // CPU there, with one warning. Everything else may use all units.
    static platform::ml::ComputeUnits recommendedComputeUnits(const SortformerConfig& config,
                                                              const SystemInfoSources& sources = {});
    // Low-precision GPU accumulation on; all units, or CPU and Neural Engine when "CI" is set.
    static platform::ml::ModelConfiguration defaultConfiguration();

    // Read from the model's metadata on every call.
    std::optional<EmbeddedConfig> embeddedConfig() const;

    // One streaming step. Each input is cut to its array or zero-padded; the geometry fixed at
    // construction governs (`config` is not consulted). Prediction errors pass through.
    MainModelOutput runMainModel(std::span<const float> chunk, std::int64_t chunkLength,
                                 std::span<const float> spkcache, std::int64_t spkcacheLength,
                                 std::span<const float> fifo, std::int64_t fifoLength,
                                 const SortformerConfig& config) const;

    std::shared_ptr<const platform::ml::Model> mainModel;
    double compilationDuration = 0;

private:
    std::shared_ptr<ANEMemoryOptimizer> memoryOptimizer_;
    platform::ml::MultiArray chunkArray_, fifoArray_, spkcacheArray_;
    platform::ml::MultiArray chunkLengthArray_, fifoLengthArray_, spkcacheLengthArray_;
};

}  // namespace kestrune
