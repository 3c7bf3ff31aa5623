#include "kestrune/shared/sortformer_config.hpp"

#include <algorithm>
#include <limits>
#include <stdexcept>

namespace kestrune {

using ModelNames::Sortformer::ModelPrecision;
using ModelNames::Sortformer::Variant;

SortformerConfig::SortformerConfig(std::optional<Variant> modelVariant_, ModelPrecision precision_, int chunkLen_,
                                   int chunkLeftContext_, int chunkRightContext_, int fifoLen_, int spkcacheLen_,
                                   int spkcacheUpdatePeriod_, float silenceThreshold_, int spkcacheSilFramesPerSpk_,
                                   float predScoreThreshold_, float scoresBoostLatest_, float strongBoostRate_,
                                   float weakBoostRate_, float minPosScoresRate_, bool debugMode_)
    : modelVariant(modelVariant_),
      precision(precision_),
      chunkLeftContext(chunkLeftContext_),
      chunkRightContext(chunkRightContext_),
      fifoLen(fifoLen_),
      spkcacheSilFramesPerSpk(spkcacheSilFramesPerSpk_),
      debugMode(debugMode_),
      silenceThreshold(silenceThreshold_),
      predScoreThreshold(predScoreThreshold_),
      scoresBoostLatest(scoresBoostLatest_),
      strongBoostRate(strongBoostRate_),
      weakBoostRate(weakBoostRate_),
      minPosScoresRate(minPosScoresRate_) {
    chunkLen = std::max(1, chunkLen_);
    const std::int64_t cacheFloor = (std::int64_t{spkcacheSilFramesPerSpk_} + 1) * numSpeakers;
    if (cacheFloor > std::numeric_limits<int>::max()) {
        throw std::invalid_argument("Sortformer speaker cache size does not fit an integer");
    }
    spkcacheLen = std::max(static_cast<int>(cacheFloor), spkcacheLen_);
    const std::int64_t widest = std::int64_t{fifoLen_} + chunkLen;
    spkcacheUpdatePeriod =
        static_cast<int>(std::max<std::int64_t>(chunkLen, std::min<std::int64_t>(widest, spkcacheUpdatePeriod_)));
}

SortformerConfig SortformerConfig::preset(Variant variant) {
    struct Geometry {
        int chunkLen, chunkRightContext, fifoLen, spkcacheUpdatePeriod;
    };
    Geometry g{6, 7, 40, 31};
    switch (variant) {
    case Variant::fastV2:
    case Variant::fastV2_1: g = {6, 7, 40, 31}; break;
    case Variant::balancedV2:
    case Variant::balancedV2_1: g = {6, 7, 188, 144}; break;
    case Variant::highContextV2:
    case Variant::highContextV2_1: g = {340, 40, 40, 340}; break;
    case Variant::efficientV2_1: g = {25, 7, 40, 31}; break;
    }
    const SortformerConfig declared;
    return SortformerConfig(variant, ModelPrecision::fp16, g.chunkLen, 1, g.chunkRightContext, g.fifoLen, 188,
                            g.spkcacheUpdatePeriod, declared.silenceThreshold, declared.spkcacheSilFramesPerSpk,
                            declared.predScoreThreshold, declared.scoresBoostLatest, declared.strongBoostRate,
                            declared.weakBoostRate, declared.minPosScoresRate, false);
}

namespace ModelNames::Sortformer {

SortformerConfig defaultConfiguration(Variant variant) { return SortformerConfig::preset(variant); }
bool isCompatible(Variant variant, const SortformerConfig& config) {
    return SortformerConfig::preset(variant).isCompatible(config);
}
std::optional<std::string> bundle(const SortformerConfig& config) {
    if (!config.modelVariant) return std::nullopt;
    return fileName(*config.modelVariant, config.precision);
}

}  // namespace ModelNames::Sortformer

}  // namespace kestrune
