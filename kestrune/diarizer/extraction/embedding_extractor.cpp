#include "kestrune/diarizer/extraction/embedding_extractor.hpp"

#include <algorithm>
#include <numeric>

#include "kestrune/shared/diarizer_error.hpp"
#include "kestrune/shared/zero_copy_feature_provider.hpp"

namespace kestrune::diarizer {
namespace {

using platform::ml::MultiArrayDataType;

// Repeats the first `filled` values behind themselves, doubling the copied block, until
// `length` values are filled.
void repeatFill(float* data, std::size_t filled, std::size_t length) {
    if (filled == 0) return;
    while (filled < length) {
        const std::size_t count = std::min(filled, length - filled);
        std::copy_n(data, count, data + filled);
        filled += count;
    }
}

}  // namespace

EmbeddingExtractor::EmbeddingExtractor(std::shared_ptr<const platform::ml::Model> embeddingModel)
    : wespeakerModel_(std::move(embeddingModel)), memoryOptimizer_(std::make_shared<ANEMemoryOptimizer>()) {
    logger_.info("EmbeddingExtractor ready with ANE memory optimizer");
}

std::vector<std::vector<float>> EmbeddingExtractor::getEmbeddings(std::span<const float> audio,
                                                                  const std::vector<std::vector<float>>& masks,
                                                                  float minActivityThreshold) const {
    std::vector<std::vector<float>> embeddings;
    if (masks.empty()) return embeddings;
    const std::size_t frames = masks.front().size();
    // The mask array is sized by the first mask; a longer or shorter one has no place in it.
    for (const auto& mask : masks)
        if (mask.size() != frames)
            throw DiarizerError::processingFailed("Masks of different lengths: " + std::to_string(frames) +
                                                  " and " + std::to_string(mask.size()));

    const auto waveform = memoryOptimizer_->createAlignedArray({3, windowSamples}, MultiArrayDataType::Float32);
    const auto maskArray =
        memoryOptimizer_->createAlignedArray({3, static_cast<std::int64_t>(frames)}, MultiArrayDataType::Float32);

    auto* wave = waveform.data<float>();
    const std::size_t N = audio.size();
    std::copy_n(audio.data(), std::min<std::size_t>(N, 3 * windowSamples), wave);
    if (N >= 1 && N < static_cast<std::size_t>(windowSamples)) repeatFill(wave, N, windowSamples);

    const auto F = static_cast<std::int64_t>(frames);
    const auto valid = static_cast<std::size_t>(
        std::min<std::int64_t>(F, (F * static_cast<std::int64_t>(N) + windowSamples / 2) / windowSamples));

    auto* maskData = maskArray.data<float>();
    for (const auto& mask : masks) {
        if (std::accumulate(mask.begin(), mask.end(), 0.0f) < minActivityThreshold) {
            embeddings.emplace_back(embeddingSize, 0.0f);
            continue;
        }
        std::fill_n(maskData, 3 * frames, 0.0f);
        std::copy_n(mask.data(), valid, maskData);
        if (valid >= 1 && valid < frames) repeatFill(maskData, valid, frames);

        const ZeroCopyDiarizerFeatureProvider features(
            {{"waveform", platform::ml::FeatureValue(waveform)}, {"mask", platform::ml::FeatureValue(maskArray)}});
        const auto output = wespeakerModel_->prediction(features);
        const auto value = output->featureValue("embedding");
        const auto* array = value ? value->multiArrayValue() : nullptr;
        std::vector<float> embedding(embeddingSize, 0.0f);
        if (array) {
            const auto values = array->toFloats();
            std::copy_n(values.begin(), std::min(values.size(), embeddingSize), embedding.begin());
        }
        embeddings.push_back(std::move(embedding));
    }
    return embeddings;
}

}  // namespace kestrune::diarizer
