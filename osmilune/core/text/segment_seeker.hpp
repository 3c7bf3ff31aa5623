// The default segment seeker: segments at timestamp pairs, silence skipping, and word
// timings by dynamic time warping over the decoder's cross-attention weights.
//
//   SegmentSeeker seeker;
//   auto [seek, segments] = seeker.findSeekPointAndSegments(result, options, 0, 0, 480000, 16000,
//                                                           timeToken, specialBegin, tokenizer);
#pragma once

#include "osmilune/core/text/segment_seeking.hpp"

#include <string_view>

namespace osmilune {

struct WarpingPath {
    std::vector<std::int64_t> textIndices;
    std::vector<std::int64_t> timeIndices;
};

struct CostAndTrace {
    double cost = 0;
    std::int64_t trace = 0;  // 0 diagonal, 1 up, 2 left
};

struct WordDurationConstraints {
    float constrainedMedian = 0;
    float maxDuration = 0;
};

class SegmentSeeker : public SegmentSeeking {
public:
    SegmentSeeker() = default;

    SeekPointAndSegments findSeekPointAndSegments(const DecodingResult& decodingResult, const DecodingOptions& options,
                                                  std::int64_t allSegmentsCount, std::int64_t currentSeek,
                                                  std::int64_t segmentSize, std::int64_t sampleRate,
                                                  std::int64_t timeToken, std::int64_t specialToken,
                                                  const WhisperTokenizer& tokenizer) const override;

    // The monotone path through a two-dimensional matrix that maximises the sum of its values.
    virtual WarpingPath dynamicTimeWarping(const platform::ml::MultiArray& matrix) const;
    // Ties take the left move.
    virtual CostAndTrace minCostAndTrace(double costDiagonal, double costUp, double costLeft,
                                         double matrixValue) const;
    // `traceMatrix` holds rows x columns codes, row-major.
    virtual WarpingPath backtrace(const std::vector<std::int64_t>& traceMatrix, std::int64_t rows,
                                  std::int64_t columns) const;
    virtual std::vector<WordTiming> mergePunctuations(const std::vector<WordTiming>& alignment,
                                                      std::string_view prepended, std::string_view appended) const;
    virtual std::vector<WordTiming> findAlignment(const std::vector<std::int64_t>& wordTokenIds,
                                                  const platform::ml::MultiArray& alignmentWeights,
                                                  const std::vector<float>& tokenLogProbs,
                                                  const WhisperTokenizer& tokenizer,
                                                  const TranscriptionTimings& timings) const;
    std::optional<std::vector<TranscriptionSegment>> addWordTimestamps(
        const std::vector<TranscriptionSegment>& segments, const platform::ml::MultiArray& alignmentWeights,
        const WhisperTokenizer& tokenizer, std::int64_t seek, std::int64_t segmentSize,
        const std::string& prependPunctuations, const std::string& appendPunctuations, float lastSpeechTimestamp,
        const DecodingOptions& options, const TranscriptionTimings& timings) const override;
    virtual WordDurationConstraints calculateWordDurationConstraints(const std::vector<WordTiming>& alignment) const;
    virtual std::vector<WordTiming> truncateLongWordsAtSentenceBoundaries(const std::vector<WordTiming>& alignment,
                                                                          float maxDuration) const;
    virtual std::vector<TranscriptionSegment> updateSegmentsWithWordTimings(
        const std::vector<TranscriptionSegment>& segments, const std::vector<WordTiming>& mergedAlignment,
        std::int64_t seek, float lastSpeechTimestamp, float constrainedMedianDuration, float maxDuration,
        const WhisperTokenizer& tokenizer) const;
};

}  // namespace osmilune
