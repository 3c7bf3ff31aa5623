// Where a transcription spent its time, the per-token progress record and the coarse state.
#pragma once

#include "osmilune/core/json_coding.hpp"

#include <cstdint>
#include <limits>
#include <optional>
#include <string>
#include <vector>

namespace osmilune {

struct TranscriptionTimings {
    // Time points start at the largest finite double so the minimum rule keeps the earliest.
    double pipelineStart = std::numeric_limits<double>::max();
    double firstTokenTime = std::numeric_limits<double>::max();
    double inputAudioSeconds = 0.001;
    double modelLoading = 0;
    double prewarmLoadTime = 0;
    double encoderLoadTime = 0;
    double decoderLoadTime = 0;
    double encoderSpecializationTime = 0;
    double decoderSpecializationTime = 0;
    double tokenizerLoadTime = 0;
    double audioLoading = 0;
    double audioProcessing = 0;
    double logmels = 0;
    double encoding = 0;
    double decodingInit = 0;
    double decodingLoop = 0;
    double decodingPredictions = 0;
    double decodingFiltering = 0;
    double decodingSampling = 0;
    double decodingFallback = 0;
    double decodingWindowing = 0;
    double decodingKvCaching = 0;
    double decodingWordTimestamps = 0;
    double decodingNonPrediction = 0;
    double totalAudioProcessingRuns = 0;
    double totalLogmelRuns = 0;
    double totalEncodingRuns = 0;
    double totalDecodingLoops = 0;
    double totalKVUpdateRuns = 0;
    double totalTimestampAlignmentRuns = 0;
    double totalDecodingFallbacks = 0;
    double totalDecodingWindows = 0;
    double fullPipeline = 0;

    double realTimeFactor() const { return fullPipeline / inputAudioSeconds; }
    double speedFactor() const { return inputAudioSeconds / fullPipeline; }
    double tokensPerSecond() const { return totalDecodingLoops / fullPipeline; }

    // The 30-line report that a result logs, given the token total of its segments.
    std::string report(std::int64_t tokenTotal) const;

    Json toJson() const;
    // Throws JSONDecodingError when any of the 33 keys is missing or not a number.
    static TranscriptionTimings fromJson(const Json& json);

    bool operator==(const TranscriptionTimings&) const = default;
};

struct TranscriptionProgress {
    TranscriptionTimings timings;
    std::string text;
    std::vector<std::int64_t> tokens;
    std::optional<float> temperature;
    std::optional<float> avgLogprob;
    std::optional<float> compressionRatio;
    std::int64_t windowId = 0;
};

enum class TranscriptionState { convertingAudio, transcribing, finished };
std::string description(TranscriptionState state);

}  // namespace osmilune
