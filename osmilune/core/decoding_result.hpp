// The outcome of decoding one window, what a sampler returns per step, and the retry rule.
#pragma once

#include "osmilune/core/decoding_options.hpp"
#include "osmilune/core/transcription_timings.hpp"
#include "platform/ml/multi_array.hpp"

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace osmilune {

struct DecodingCache {
    std::optional<platform::ml::MultiArray> keyCache;
    std::optional<platform::ml::MultiArray> valueCache;
    std::optional<platform::ml::MultiArray> alignmentWeights;
};

struct DecodingFallback {
    bool needsFallback = false;
    std::string fallbackReason;

    // The first rule that holds decides: a too improbable first token retries; a window
    // above the no-speech threshold is silence (no retry); a too repetitive text or a too
    // low average log probability retries. Absent when none holds. Comparisons are strict;
    // an absent threshold skips its test and NaN fires none.
    static std::optional<DecodingFallback> make(const DecodingOptions& options, bool isFirstTokenLogProbTooLow,
                                                float noSpeechProb, float compressionRatio, float avgLogProb);
};

struct DecodingResult {
    std::string language;
    std::map<std::string, float> languageProbs;
    std::vector<std::int64_t> tokens;
    std::vector<std::map<std::int64_t, float>> tokenLogProbs;
    std::string text;
    float avgLogProb = 0;
    float noSpeechProb = 0;
    float temperature = 0;
    float compressionRatio = 0;
    std::optional<DecodingCache> cache;
    std::optional<TranscriptionTimings> timings;
    std::optional<DecodingFallback> fallback;

    static const DecodingResult& emptyResults();
};

struct SamplingResult {
    std::vector<std::int64_t> tokens;
    std::vector<float> logProbs;
    bool completed = false;
};

}  // namespace osmilune
