// The online diarizer's speaker embeddings: one 256-value embedding per frame mask of a block of
// audio, from the embedding model's "waveform" [3, 160000] and "mask" [3, F] inputs. Audio
// shorter than the model's window is repeated to fill it, and each mask follows the repeat. A
// mask with too little activity gives zeros without a model call.
#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <vector>

#include "kestrune/shared/ane_memory_optimizer.hpp"
#include "kestrune/shared/app_logger.hpp"
#include "platform/ml/model.hpp"

namespace kestrune::diarizer {

class EmbeddingExtractor {
public:
    static constexpr std::int64_t windowSamples = 160000;
    static constexpr std::size_t embeddingSize = 256;

    explicit EmbeddingExtractor(std::shared_ptr<const platform::ml::Model> embeddingModel);
    virtual ~EmbeddingExtractor() = default;

    // One embedding per mask, in order, as the model made it. Every mask must be as long as the
    // first (DiarizerError::processingFailed otherwise). Allocation and model errors pass through.
    std::vector<std::vector<float>> getEmbeddings(std::span<const float> audio,
                                                  const std::vector<std::vector<float>>& masks,
                                                  float minActivityThreshold) const;

private:
    std::shared_ptr<const platform::ml::Model> wespeakerModel_;
    AppLogger logger_{"EmbeddingExtractor"};
    std::shared_ptr<ANEMemoryOptimizer> memoryOptimizer_;
};

}  // namespace kestrune::diarizer
