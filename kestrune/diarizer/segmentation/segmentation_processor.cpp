#include "kestrune/diarizer/segmentation/segmentation_processor.hpp"

#include <algorithm>

#include "kestrune/shared/diarizer_error.hpp"
#include "kestrune/shared/zero_copy_feature_provider.hpp"
#include "platform/ml/finite_values.hpp"

namespace kestrune::diarizer {

const std::array<std::vector<std::size_t>, 7>& SegmentationProcessor::powersetClasses() {
    static const std::array<std::vector<std::size_t>, 7> table{{{}, {0}, {1}, {2}, {0, 1}, {0, 2}, {1, 2}}};
    return table;
}

SegmentationProcessor::SegmentationProcessor() : memoryOptimizer_(std::make_shared<ANEMemoryOptimizer>()) {}

std::vector<float> SegmentationProcessor::decodeFrame(std::span<const float> scores) {
    std::vector<float> slots(slotCount, 0.0f);
    if (scores.empty()) return slots;
    const auto winner = static_cast<std::size_t>(std::max_element(scores.begin(), scores.end()) - scores.begin());
    // A class past the table is a model this decoder does not understand.
    if (winner >= powersetClasses().size())
        throw DiarizerError::processingFailed("Segmentation class " + std::to_string(winner) +
                                              " is outside the powerset table");
    for (auto slot : powersetClasses()[winner]) slots[slot] = 1.0f;
    return slots;
}

SegmentationProcessor::Segments SegmentationProcessor::getSegments(std::span<const float> audioChunk,
                                                                   const platform::ml::Model& segmentationModel,
                                                                   std::int64_t chunkSize) const {
    const auto input =
        memoryOptimizer_->createAlignedArray({1, 1, chunkSize}, platform::ml::MultiArrayDataType::Float32);
    const auto copied = audioChunk.first(std::min(audioChunk.size(), static_cast<std::size_t>(chunkSize)));
    memoryOptimizer_->optimizedCopy(copied, input, 0, true);

    const ZeroCopyDiarizerFeatureProvider features({{"audio", platform::ml::FeatureValue(input)}});
    auto output = platform::ml::finitePrediction(segmentationModel, features);
    const auto value = output->featureValue("segments");
    const auto* array = value ? value->multiArrayValue() : nullptr;
    if (!array) throw DiarizerError::processingFailed("Missing segments output from segmentation model");
    if (array->shape().size() < 3)
        throw DiarizerError::processingFailed("Segmentation output has " + std::to_string(array->shape().size()) +
                                              " dimensions, expected 3");

    const auto frames = static_cast<std::size_t>(array->shape()[1]);
    const auto classes = static_cast<std::size_t>(array->shape()[2]);
    const auto scores = array->toFloats();  // the first batch comes first
    DecodedSegmentation decoded(1);
    decoded[0].reserve(frames);
    for (std::size_t frame = 0; frame < frames; ++frame)
        decoded[0].push_back(decodeFrame(std::span<const float>(scores).subspan(frame * classes, classes)));
    return {std::move(decoded), std::move(output)};
}

}  // namespace kestrune::diarizer
