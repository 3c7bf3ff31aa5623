// What the streaming diarizer's model loading decides before any model runs: the geometry a
// model file declares in its metadata, and the compute units a configuration is loaded with.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "kestrune/diarizer/sortformer/sortformer_error.hpp"
#include "kestrune/shared/sortformer_config.hpp"
#include "kestrune/shared/system_info.hpp"
#include "platform/ml/feature_provider.hpp"
#include "platform/ml/model_configuration.hpp"

namespace kestrune {

// The streaming geometry a model was exported with.
struct SortformerEmbeddedConfig {
    std::int64_t chunkLen = 0;
    std::int64_t chunkLeftContext = 0;
    std::int64_t chunkRightContext = 0;
    std::int64_t fifoLen = 0;
    std::int64_t spkcacheLen = 0;

    bool operator==(const SortformerEmbeddedConfig&) const = default;

    // Reads "chunk_len", "chunk_left_context", "chunk_right_context", "fifo_len" and
    // "spkcache_len" as strict decimal integers; absent when any is missing or malformed.
    static std::optional<SortformerEmbeddedConfig> fromMetadata(const std::map<std::string, std::string>& metadata);
};

// One main-model run's results, read from outputs with or without the "_out" suffix.
struct SortformerMainModelOutput {
    std::vector<float> predictions;      // speaker probabilities of the whole output
    std::vector<float> chunkEmbeddings;  // the chunk's pre-encoder embeddings
    std::int64_t chunkLength = 0;        // valid pre-encoder frames of the chunk

    // Throws SortformerError::inferenceFailed naming the first output that is missing.
    static SortformerMainModelOutput read(const platform::ml::FeatureProvider& outputs);
};

// The fp16 high-context models compile for minutes on machines under 8 GiB: they run on the
// CPU there, with one warning. Everything else may use all units.
platform::ml::ComputeUnits recommendedSortformerComputeUnits(const SortformerConfig& config,
                                                             const SystemInfoSources& sources = {});

}  // namespace kestrune
