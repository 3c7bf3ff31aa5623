// Operations over finished results: moving segments in time, formatting them as lines,
// merging several results into one, and comparing two word lists (which words a streaming
// caller may confirm). Pure functions, callable from any thread.
#pragma once

#include "osmilune/core/transcription_result.hpp"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace osmilune {

struct TranscriptionUtilities {
    // The segment moved later by `seekTime` seconds: `seek` by trunc(seekTime x 16000) in
    // 32-bit float, start, end and word times by seekTime.
    static TranscriptionSegment updateSegmentTimings(const TranscriptionSegment& segment, float seekTime);
    // Moved by a sample offset: `seek` by the offset, times by offset / 16000 seconds.
    static TranscriptionSegment updateSegmentTimings(const TranscriptionSegment& segment,
                                                     std::int64_t seekOffsetIndex);

    // "[0.00 --> 2.40]  Hello" per segment (text unchanged), or the text alone.
    static std::vector<std::string> formatSegments(const std::vector<TranscriptionSegment>& segments,
                                                   bool withTimestamps = true);

    // One result of several (absent entries allowed). Text: the confirmed words run together
    // when given, else every entry's text joined by one space (an absent one as ""). Segment
    // ids restart per present result (result index + segment index) and may repeat.
    // Timings: earliest starts, summed work, largest load times, and a full pipeline no
    // longer than the span the results cover. `seekTime` is absent.
    static std::shared_ptr<TranscriptionResult> mergeTranscriptionResults(
        const std::vector<std::shared_ptr<TranscriptionResult>>& results,
        const std::optional<std::vector<WordTiming>>& confirmedWords = std::nullopt);

    // The words of `second` while the normalised words of both lists agree.
    static std::vector<WordTiming> findLongestCommonPrefix(const std::vector<WordTiming>& first,
                                                           const std::vector<WordTiming>& second);
    // `second` without that common prefix.
    static std::vector<WordTiming> findLongestDifferentSuffix(const std::vector<WordTiming>& first,
                                                              const std::vector<WordTiming>& second);
};

}  // namespace osmilune
