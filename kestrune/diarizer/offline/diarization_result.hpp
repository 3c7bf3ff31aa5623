// What a diarization hands back: timed speaker turns, one embedding per speaker, optional
// per-window embeddings and the stage timings. Plain values, safe to pass between threads.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "platform/base/uuid.hpp"

namespace kestrune::diarizer {

// One diarized stretch of one speaker, in seconds from the start of the audio.
struct TimedSpeakerSegment {
    // Every segment gets a new random id.
    TimedSpeakerSegment(std::string speakerId, std::vector<float> embedding, float startTimeSeconds,
                        float endTimeSeconds, float qualityScore);

    platform::Uuid id;
    std::string speakerId;
    std::vector<float> embedding;
    float startTimeSeconds = 0;
    float endTimeSeconds = 0;
    float qualityScore = 0;

    // Not clamped: a reversed segment has a negative duration.
    float durationSeconds() const { return endTimeSeconds - startTimeSeconds; }
};

// One local speaker of one segmentation window with the global speaker it was assigned to.
struct ChunkEmbedding {
    std::string speakerId;
    std::int64_t chunkIndex = 0;
    std::int64_t speakerIndex = 0;
    double startTimeSeconds = 0;
    double endTimeSeconds = 0;
    std::vector<float> embedding256;
    std::vector<double> rho128;

    bool operator==(const ChunkEmbedding&) const = default;
};

// Stage durations in seconds. The two totals are computed on construction and kept as they
// are when decoded.
struct PipelineTimings {
    PipelineTimings() = default;
    PipelineTimings(double modelCompilationSeconds, double audioLoadingSeconds, double segmentationSeconds,
                    double embeddingExtractionSeconds, double speakerClusteringSeconds, double postProcessingSeconds);

    double modelCompilationSeconds = 0;
    double audioLoadingSeconds = 0;
    double segmentationSeconds = 0;
    double embeddingExtractionSeconds = 0;
    double speakerClusteringSeconds = 0;
    double postProcessingSeconds = 0;
    double totalInferenceSeconds = 0;
    double totalProcessingSeconds = 0;

    // Stage name to percent of the total; empty unless the total is above 0.
    std::map<std::string, double> stagePercentages() const;
    // The slowest stage; ties go to the earlier stage.
    std::string bottleneckStage() const;

    bool operator==(const PipelineTimings&) const = default;
};

struct DiarizationResult {
    std::vector<TimedSpeakerSegment> segments;
    // Speaker id to that speaker's voice embedding, when the diarizer kept them.
    std::optional<std::map<std::string, std::vector<float>>> speakerDatabase;
    std::optional<std::vector<ChunkEmbedding>> chunkEmbeddings;
    std::optional<PipelineTimings> timings;
};

// JSON objects with the field names as keys, in field order with ordered_json. Decoding needs
// every key with a value of its type (nlohmann::json::exception otherwise) and ignores others.
void to_json(nlohmann::ordered_json& json, const ChunkEmbedding& value);
void from_json(const nlohmann::ordered_json& json, ChunkEmbedding& value);
void to_json(nlohmann::ordered_json& json, const PipelineTimings& value);
void from_json(const nlohmann::ordered_json& json, PipelineTimings& value);

}  // namespace kestrune::diarizer
