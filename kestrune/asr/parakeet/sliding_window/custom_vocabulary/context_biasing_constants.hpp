// The numbers of context biasing: spotter and rescorer thresholds, the vocabulary loaders'
// defaults, the similarity tier by vocabulary size, and five tuning values that environment
// variables (VELM_*) override. The overridable ones are read anew at every access and never
// range-checked; a consumer that wants one value per process keeps its own copy.
#pragma once

#include <cstdint>

namespace kestrune::asr {

struct ContextBiasingConstants {
    struct VocabSizeConfig {
        float minSimilarity = 0;
        float cbw = 0;  // weight given to a candidate's CTC score
        bool operator==(const VocabSizeConfig&) const = default;
    };

    static constexpr std::int64_t wildcardTokenId = -1;  // matches any stretch of audio at no cost
    static constexpr std::int64_t defaultBlankId = 1024;
    static constexpr float defaultMinSpotterScore = -15.0f;
    static constexpr float defaultMinVocabCtcScore = -12.0f;
    static constexpr float ctcTemperature = 1.0f;
    static constexpr float blankBias = 0.0f;
    static constexpr float minSimilarityFloor = 0.5f;
    static constexpr float defaultMinSimilarity = 0.52f;
    static constexpr float defaultMinCombinedConfidence = 0.54f;
    static constexpr float lengthRatioThreshold = 0.75f;
    static constexpr float shortWordSimilarity = 0.8f;
    static constexpr float stopwordSpanSimilarity = 0.85f;
    static constexpr float defaultCbw = 3.0f;
    static constexpr float defaultAlpha = 0.5f;
    static constexpr double defaultMarginSeconds = 0.1;
    static constexpr std::int64_t largeVocabThreshold = 10;        // inclusive top of the small tier
    static constexpr std::int64_t extraLargeVocabThreshold = 100;  // inclusive top of the large tier
    static constexpr std::int64_t baselineTokenCountForThreshold = 3;
    static constexpr float thresholdRelaxationPerToken = 1.0f;
    static constexpr std::int64_t defaultReferenceTokenCount = 3;
    static constexpr bool defaultUseAdaptiveThresholds = true;
    static constexpr std::int64_t shortWordMaxLength = 4;
    static constexpr bool useBkTree = false;
    static constexpr std::int64_t bkTreeMaxDistance = 3;

    // VELM_CBW_TAPER_PIVOT, default 1 (the taper applies only from 2 on).
    static std::int64_t defaultShortTermCbwTaperPivot();
    // VELM_CBW_TAPER_EXP, default 2.0.
    static float defaultShortTermCbwTaperExponent();
    // VELM_SPOTTER_MIN_SIM, default 0.0.
    static float defaultSpotterRescueMinSimilarity();
    // VELM_SPOTTER_MIN_SIM_MULTI, default 0.0.
    static float defaultSpotterRescueMultiWordMinSimilarity();
    // VELM_SPOTTER_RESCUE, default true.
    static bool defaultSpotterRescueEnabled();

    static VocabSizeConfig rescorerConfig(std::int64_t vocabSize);
};

}  // namespace kestrune::asr
