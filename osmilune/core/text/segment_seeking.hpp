// The component that cuts a decoded window into segments, moves the seek point and adds
// word timings; the engine takes any implementation in its configuration.
#pragma once

#include "osmilune/core/decoding_options.hpp"
#include "osmilune/core/decoding_result.hpp"
#include "osmilune/core/text/whisper_tokenizer.hpp"
#include "osmilune/core/transcription_result.hpp"
#include "osmilune/core/transcription_timings.hpp"
#include "platform/base/sample_count.hpp"
#include "platform/ml/multi_array.hpp"

#include <cmath>
#include <cstdint>
#include <limits>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace osmilune {

struct SeekPointAndSegments {
    std::int64_t seek = 0;
    // Absent when the window was skipped as silence.
    std::optional<std::vector<TranscriptionSegment>> segments;
};

class SegmentSeeking {
public:
    virtual ~SegmentSeeking() = default;

    // A seek position computed in 32-bit floats (seconds × 16000, frames × samples a frame),
    // truncated toward zero into 64 bits: past 37 hours of audio it no longer fits 32. A value
    // that is not a number gives 0, one beyond 64 bits the nearest bound.
    static std::int64_t seekSamples(float samples) { return platform::wholeSamples(samples); }

    virtual SeekPointAndSegments findSeekPointAndSegments(const DecodingResult& decodingResult,
                                                          const DecodingOptions& options,
                                                          std::int64_t allSegmentsCount, std::int64_t currentSeek,
                                                          std::int64_t segmentSize, std::int64_t sampleRate,
                                                          std::int64_t timeToken, std::int64_t specialToken,
                                                          const WhisperTokenizer& tokenizer) const = 0;

    // Throws WhisperError (segmentingFailed).
    virtual std::optional<std::vector<TranscriptionSegment>> addWordTimestamps(
        const std::vector<TranscriptionSegment>& segments, const platform::ml::MultiArray& alignmentWeights,
        const WhisperTokenizer& tokenizer, std::int64_t seek, std::int64_t segmentSize,
        const std::string& prependPunctuations, const std::string& appendPunctuations, float lastSpeechTimestamp,
        const DecodingOptions& options, const TranscriptionTimings& timings) const = 0;
};

}  // namespace osmilune
