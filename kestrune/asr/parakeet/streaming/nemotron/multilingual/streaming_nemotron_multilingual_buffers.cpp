// Mel-cache and encoder-step buffers of the multilingual streaming recognizer, and the
// process-wide speech-gate settings.
#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <string>

#include "kestrune/asr/parakeet/streaming/encoder_cache_manager.hpp"
#include "kestrune/asr/parakeet/streaming/nemotron/multilingual/streaming_nemotron_multilingual_asr_manager.hpp"
#include "kestrune/shared/asr_error.hpp"
#include "kestrune/shared/strict_float.hpp"
#include "kestrune/shared/strict_integer.hpp"
#include "platform/unicode/normalization.hpp"

namespace kestrune::asr {

using platform::ml::MultiArray;
using platform::ml::MultiArrayDataType;

namespace {

std::int64_t dimension(const MultiArray& array, std::size_t axis) {
    return axis < array.shape().size() ? array.shape()[axis] : 0;
}

// Sources are read through their own strides as 32-bit floats; the batch index is always 0.
struct StridedView {
    const float* data;
    std::vector<std::int64_t> strides;
    float at(std::int64_t i1, std::int64_t i2) const { return data[i1 * strides[1] + i2 * strides[2]]; }
};

// Model outputs are refused unless they have the three axes the reads step through.
StridedView view(const MultiArray& array, const char* name) {
    if (array.shape().size() != 3)
        throw ASRError::processingFailed(std::string(name) + " must have three axes, not " +
                                         std::to_string(array.shape().size()));
    return {array.data<float>(), array.strides()};
}

// A step of the model's own width into a reused input: a model whose outputs disagree with the
// input its metadata sized would otherwise be written past (or read past) its end.
void requireStep(const MultiArray& destination, std::int64_t width, std::int64_t frame, std::int64_t frames,
                 const char* source) {
    if (destination.count() != width)
        throw ASRError::processingFailed(std::string(source) + " frames of " + std::to_string(width) +
                                         " values do not fit a step input of " + std::to_string(destination.count()));
    if (frame < 0 || frame >= frames)
        throw ASRError::processingFailed(std::string(source) + " has no frame " + std::to_string(frame) + " (it has " +
                                         std::to_string(frames) + ")");
}

}  // namespace

MultiArray StreamingNemotronMultilingualAsrManager::prependMelCachePure(const std::optional<MultiArray>& melCache,
                                                                        const MultiArray& chunkMel,
                                                                        std::int64_t totalMelFrames,
                                                                        std::int64_t melFeatures,
                                                                        std::int64_t preEncodeCache) {
    MultiArray output = EncoderCacheManager::createZeroArray({1, melFeatures, totalMelFrames}, MultiArrayDataType::Float32);
    float* out = output.data<float>();
    // The chunk starts inside the output whatever the configuration says.
    preEncodeCache = std::clamp<std::int64_t>(preEncodeCache, 0, totalMelFrames);
    if (melCache) {
        const StridedView cache = view(*melCache, "The mel cache");
        // Never past the cache columns, whatever the cache holds.
        const std::int64_t frames = std::min({dimension(*melCache, 2), preEncodeCache, totalMelFrames});
        const std::int64_t bins = std::min(melFeatures, dimension(*melCache, 1));
        for (std::int64_t f = 0; f < bins; ++f)
            for (std::int64_t c = 0; c < frames; ++c) out[f * totalMelFrames + c] = cache.at(f, c);
    }
    const StridedView chunk = view(chunkMel, "The chunk mel");
    const std::int64_t frames = std::max<std::int64_t>(0, std::min(totalMelFrames - preEncodeCache, dimension(chunkMel, 2)));
    const std::int64_t bins = std::min(melFeatures, dimension(chunkMel, 1));
    for (std::int64_t f = 0; f < bins; ++f)
        for (std::int64_t t = 0; t < frames; ++t) out[f * totalMelFrames + preEncodeCache + t] = chunk.at(f, t);
    return output;
}

MultiArray StreamingNemotronMultilingualAsrManager::extractMelCachePure(const MultiArray& chunkMel,
                                                                        std::int64_t melFeatures,
                                                                        std::int64_t preEncodeCache) {
    const std::int64_t frames = dimension(chunkMel, 2);
    const std::int64_t kept = std::max<std::int64_t>(0, std::min(frames, preEncodeCache));
    MultiArray output = EncoderCacheManager::createZeroArray({1, melFeatures, kept}, MultiArrayDataType::Float32);
    float* out = output.data<float>();
    const StridedView chunk = view(chunkMel, "The chunk mel");
    const std::int64_t bins = std::min(melFeatures, dimension(chunkMel, 1));
    for (std::int64_t f = 0; f < bins; ++f)
        for (std::int64_t c = 0; c < kept; ++c) out[f * kept + c] = chunk.at(f, frames - kept + c);
    return output;
}

MultiArray StreamingNemotronMultilingualAsrManager::prependMelCache(const MultiArray& chunkMel) const {
    return prependMelCachePure(stream_.carried.melCache, chunkMel, config_.totalMelFrames, config_.melFeatures,
                               config_.preEncodeCache);
}

MultiArray StreamingNemotronMultilingualAsrManager::extractMelCache(const MultiArray& chunkMel) const {
    return extractMelCachePure(chunkMel, config_.melFeatures, config_.preEncodeCache);
}

MultiArray StreamingNemotronMultilingualAsrManager::sliceDecoderOutput(const MultiArray& decoderOut) {
    const StridedView source = view(decoderOut, "decoder_out");
    if (dimension(decoderOut, 2) < 1) throw ASRError::processingFailed("decoder_out has no frame");
    const std::int64_t hidden = dimension(decoderOut, 1);
    MultiArray output({1, hidden, 1}, MultiArrayDataType::Float32);
    float* out = output.data<float>();
    for (std::int64_t h = 0; h < hidden; ++h) out[h] = source.at(h, 0);
    return output;
}

void StreamingNemotronMultilingualAsrManager::fillEncoderStep(const MultiArray& destination, const MultiArray& encoded,
                                                              std::int64_t timeIndex) {
    const StridedView source = view(encoded, "encoded");
    const std::int64_t width = dimension(encoded, 1);
    requireStep(destination, width, timeIndex, dimension(encoded, 2), "encoded");
    float* out = destination.data<float>();
    for (std::int64_t d = 0; d < width; ++d) out[d] = source.at(d, timeIndex);
}

MultiArray StreamingNemotronMultilingualAsrManager::extractEncoderStep(const MultiArray& encoded, std::int64_t timeIndex) {
    MultiArray output({1, dimension(encoded, 1), 1}, MultiArrayDataType::Float32);
    fillEncoderStep(output, encoded, timeIndex);
    return output;
}

void StreamingNemotronMultilingualAsrManager::fillEncoderProjStep(const MultiArray& destination,
                                                                  const MultiArray& encoderProj, std::int64_t timeIndex) {
    const StridedView source = view(encoderProj, "encoder_proj");
    const std::int64_t width = dimension(encoderProj, 2);
    requireStep(destination, width, timeIndex, dimension(encoderProj, 1), "encoder_proj");
    float* out = destination.data<float>();
    for (std::int64_t p = 0; p < width; ++p) out[p] = source.at(timeIndex, p);
}

MultiArray StreamingNemotronMultilingualAsrManager::extractEncoderProjStep(const MultiArray& encoderProj,
                                                                           std::int64_t timeIndex) {
    MultiArray output({1, 1, dimension(encoderProj, 2)}, MultiArrayDataType::Float32);
    fillEncoderProjStep(output, encoderProj, timeIndex);
    return output;
}

// MARK: settings read from the environment

float StreamingNemotronMultilingualAsrManager::parseVadRmsThreshold(const char* value) {
    if (!value) return 0;
    const auto parsed = parseStrictFloat(value);
    if (!parsed || !(*parsed > 0 && *parsed < 1)) return 0;
    return *parsed;
}

std::int64_t StreamingNemotronMultilingualAsrManager::parseVadHangoverChunks(const char* value) {
    if (!value) return 2;
    const auto parsed = parseStrictInteger(value);
    return parsed && *parsed >= 1 ? *parsed : 2;
}

float StreamingNemotronMultilingualAsrManager::vadRmsThreshold() {
    static const float threshold = parseVadRmsThreshold(std::getenv("KESTRUNE_VAD_RMS_THRESHOLD"));
    return threshold;
}

std::int64_t StreamingNemotronMultilingualAsrManager::vadHangoverChunks() {
    static const std::int64_t chunks = parseVadHangoverChunks(std::getenv("KESTRUNE_VAD_HANGOVER_CHUNKS"));
    return chunks;
}

bool StreamingNemotronMultilingualAsrManager::smartSpeculativeEnabled() {
    const char* value = std::getenv("KESTRUNE_ENABLE_SMART_SPECULATIVE");
    if (!value) return true;
    const std::string lower = platform::unicode::asciiLowercased(value);
    return lower != "0" && lower != "false" && lower != "no";
}

}  // namespace kestrune::asr
