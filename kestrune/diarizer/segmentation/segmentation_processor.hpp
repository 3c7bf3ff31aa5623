// The online diarizer's segmentation step: runs the segmentation model on one chunk and decodes
// each frame's powerset class (one score per combination of speakers) into the activity, 0 or
// 1, of three local speaker slots.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <span>
#include <vector>

#include "kestrune/shared/ane_memory_optimizer.hpp"
#include "platform/ml/feature_provider.hpp"
#include "platform/ml/model.hpp"

namespace kestrune::diarizer {

// [batch][frame][slot], each 0.0 or 1.0.
using DecodedSegmentation = std::vector<std::vector<std::vector<float>>>;

class SegmentationProcessor {
public:
    static constexpr std::size_t slotCount = 3;
    // The slots active in each class.
    static const std::array<std::vector<std::size_t>, 7>& powersetClasses();

    struct Segments {
        DecodedSegmentation segments;  // always one batch
        std::shared_ptr<platform::ml::FeatureProvider> featureProvider;
    };

    SegmentationProcessor();

    // The chunk cut or zero-padded to chunkSize. Allocation and model errors pass through; a
    // missing "segments" output, one of fewer than three dimensions or a class outside the table
    // is DiarizerError::processingFailed.
    Segments getSegments(std::span<const float> audioChunk, const platform::ml::Model& segmentationModel,
                         std::int64_t chunkSize) const;

    // One frame's slots from its class scores: the first highest score wins.
    static std::vector<float> decodeFrame(std::span<const float> scores);

private:
    std::shared_ptr<ANEMemoryOptimizer> memoryOptimizer_;
};

}  // namespace kestrune::diarizer
