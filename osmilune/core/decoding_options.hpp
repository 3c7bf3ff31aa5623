// The settings handed to every transcription and language-detection request.
#pragma once

#include "osmilune/core/json_coding.hpp"

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace osmilune {

enum class DecodingTask { transcribe, translate };

inline constexpr std::array<DecodingTask, 2> allDecodingTasks{DecodingTask::transcribe, DecodingTask::translate};
std::string description(DecodingTask task);

enum class ChunkingStrategy { none, vad };

inline constexpr std::array<ChunkingStrategy, 2> allChunkingStrategies{ChunkingStrategy::none, ChunkingStrategy::vad};
std::string rawValue(ChunkingStrategy strategy);
// Exact, case-sensitive: "vad" and "none" only.
std::optional<ChunkingStrategy> chunkingStrategy(const std::string& rawValue);

struct DecodingOptions {
    // The engine overwrites this with its own logging state before each run.
    bool verbose = false;
    DecodingTask task = DecodingTask::transcribe;
    std::optional<std::string> language;
    float temperature = 0.0f;
    float temperatureIncrementOnFallback = 0.2f;
    std::int64_t temperatureFallbackCount = 5;
    std::int64_t sampleLength = 224;
    std::int64_t topK = 5;
    bool usePrefillPrompt = true;
    bool detectLanguage = false;  // the negation of usePrefillPrompt, see withDefaults()
    bool skipSpecialTokens = false;
    bool withoutTimestamps = false;
    bool wordTimestamps = false;
    std::optional<float> maxInitialTimestamp;
    std::optional<std::int64_t> maxWindowSeek;
    std::vector<float> clipTimestamps;
    float windowClipTime = 1.0f;
    std::optional<std::vector<std::int64_t>> promptTokens;
    std::optional<std::vector<std::int64_t>> prefixTokens;
    bool suppressBlank = false;
    std::vector<std::int64_t> suppressTokens;
    std::optional<float> compressionRatioThreshold = 2.4f;
    std::optional<float> logProbThreshold = -1.0f;
    std::optional<float> firstTokenLogProbThreshold = -1.5f;
    std::optional<float> noSpeechThreshold = 0.6f;
    std::int64_t concurrentWorkerCount = 16;
    std::optional<ChunkingStrategy> chunkingStrategy;

    // The initializer's three substitutions for arguments left out: `detectLanguage` becomes
    // !usePrefillPrompt, `suppressTokens` empty, `concurrentWorkerCount` 16.
    struct Arguments;
    static DecodingOptions make(const Arguments& arguments);

    // Sample ranges of `clipTimestamps` over `contentFrames` samples: each time x 16000 in
    // 32-bit float, rounded half away from zero; an empty list stands for 0; an odd list gets
    // `contentFrames` appended. Pairs are neither sorted nor clamped to the audio.
    std::vector<std::pair<std::int64_t, std::int64_t>> prepareSeekClips(std::int64_t contentFrames) const;

    Json toJson() const;
    // Throws JSONDecodingError; applies no defaults.
    static DecodingOptions fromJson(const Json& json);

    bool operator==(const DecodingOptions&) const = default;
};

// The initializer's arguments: `values` carries every field; its `detectLanguage`,
// `suppressTokens` and `concurrentWorkerCount` are replaced by the optional arguments below,
// or, when those are left out, by !usePrefillPrompt, the empty list and 16.
//   DecodingOptions::make({.values = {.usePrefillPrompt = false}})   // detectLanguage true
struct DecodingOptions::Arguments {
    DecodingOptions values = {};
    std::optional<bool> detectLanguage = std::nullopt;
    std::optional<std::vector<std::int64_t>> suppressTokens = std::nullopt;
    std::optional<std::int64_t> concurrentWorkerCount = std::nullopt;
};

Json toJson(DecodingTask task);
DecodingTask decodingTaskFromJson(const Json& json);

}  // namespace osmilune
