// The streaming end-to-end diarizer's configuration.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "kestrune/shared/model_names.hpp"

namespace kestrune {

struct SortformerConfig {
    // Nothing means no model bundle can be named.
    std::optional<ModelNames::Sortformer::Variant> modelVariant;
    ModelNames::Sortformer::ModelPrecision precision = ModelNames::Sortformer::ModelPrecision::fp16;
    int numSpeakers = 4;
    int preEncoderDims = 512;
    int subsamplingFactor = 8;  // mel frames per encoder frame
    // Window sizes in encoder frames; these defaults are the default variant's.
    int chunkLen = 6;
    int chunkLeftContext = 1;
    int chunkRightContext = 7;
    int fifoLen = 40;
    int spkcacheLen = 188;
    int spkcacheUpdatePeriod = 31;
    int spkcacheSilFramesPerSpk = 3;
    bool debugMode = false;
    int sampleRate = 16000;
    int melWindow = 400;
    int melStride = 160;
    int melFeatures = 128;
    float silenceThreshold = 0.2f;
    float predScoreThreshold = 0.25f;
    float scoresBoostLatest = 0.05f;
    float strongBoostRate = 0.75f;
    float weakBoostRate = 1.5f;
    float minPosScoresRate = 0.5f;
    int maxIndex = 99999;

    // A hand-made geometry with the declared values and no variant.
    SortformerConfig() = default;
    // The only place values are corrected: chunkLen is at least 1, the cache holds at least the
    // silence frames of every speaker plus one, and the update period lies between one chunk and
    // FIFO plus chunk. Throws std::invalid_argument when the cache floor does not fit an int.
    SortformerConfig(std::optional<ModelNames::Sortformer::Variant> modelVariant,
                     ModelNames::Sortformer::ModelPrecision precision, int chunkLen, int chunkLeftContext,
                     int chunkRightContext, int fifoLen, int spkcacheLen, int spkcacheUpdatePeriod,
                     float silenceThreshold, int spkcacheSilFramesPerSpk, float predScoreThreshold,
                     float scoresBoostLatest, float strongBoostRate, float weakBoostRate, float minPosScoresRate,
                     bool debugMode);

    // The preset of a variant; defaultConfig() is fastV2_1's.
    static SortformerConfig preset(ModelNames::Sortformer::Variant variant);
    static SortformerConfig defaultConfig() { return preset(ModelNames::Sortformer::defaultVariant); }
    static SortformerConfig fastV2() { return preset(ModelNames::Sortformer::Variant::fastV2); }
    static SortformerConfig fastV2_1() { return preset(ModelNames::Sortformer::Variant::fastV2_1); }
    static SortformerConfig balancedV2() { return preset(ModelNames::Sortformer::Variant::balancedV2); }
    static SortformerConfig balancedV2_1() { return preset(ModelNames::Sortformer::Variant::balancedV2_1); }
    static SortformerConfig highContextV2() { return preset(ModelNames::Sortformer::Variant::highContextV2); }
    static SortformerConfig highContextV2_1() { return preset(ModelNames::Sortformer::Variant::highContextV2_1); }
    static SortformerConfig efficientV2_1() { return preset(ModelNames::Sortformer::Variant::efficientV2_1); }

    float frameDurationSeconds() const {
        return static_cast<float>(subsamplingFactor) * static_cast<float>(melStride) / static_cast<float>(sampleRate);
    }
    // Mel frames of a full model input and of the finalized core. Widened to 64 bits so that
    // no product of int fields overflows.
    std::int64_t chunkMelFrames() const {
        return (std::int64_t{chunkLen} + chunkLeftContext + chunkRightContext) * subsamplingFactor;
    }
    std::int64_t coreFrames() const { return std::int64_t{chunkLen} * subsamplingFactor; }

    // A model exported for one configuration runs with the other.
    bool isCompatible(const SortformerConfig& other) const {
        return chunkMelFrames() == other.chunkMelFrames() && fifoLen == other.fifoLen &&
               spkcacheLen == other.spkcacheLen;
    }
};

namespace ModelNames::Sortformer {
SortformerConfig defaultConfiguration(Variant variant);
// True when the configuration's window, FIFO and speaker cache match what the variant was exported with.
bool isCompatible(Variant variant, const SortformerConfig& config);
// Nothing when the configuration names no variant.
std::optional<std::string> bundle(const SortformerConfig& config);
}  // namespace ModelNames::Sortformer

}  // namespace kestrune
