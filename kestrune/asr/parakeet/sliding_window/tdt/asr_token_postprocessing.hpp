// What the recognizer makes of a decoding pass's parallel token arrays: timed tokens in seconds
// with their text, the confidence of a whole result, and the removal of a new window's leading
// tokens that repeat the end of the previous window. Pure functions over the recognizer's
// vocabulary and settings; none of them throws.
//
//   auto timings = createTokenTimings(ids, frames, confidences, durations, models.vocabulary);
//   auto [kept, removed] = removeDuplicateTokenSequence(previous, current, {.maxOverlap = 12});
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "kestrune/asr/parakeet/asr_result.hpp"
#include "kestrune/shared/app_logger.hpp"

namespace kestrune::asr {

// Frames subtracted from every timestamp: "TDT_EMISSION_DELAY_FRAMES" (a decimal integer with
// an optional sign), read on every call; 1 when absent or not such an integer.
int tdtEmissionDelayFrames();

// 0.1 for an empty result; the mean confidence within [0.1, 1.0] when there is one per token;
// otherwise 0.5 with a warning.
float calculateConfidence(std::int64_t tokenCount, bool isEmpty, const std::vector<float>& tokenConfidences,
                          const AppLogger& logger);

// Timed tokens sorted by frame (stable); empty when the timestamps or confidences do not fit the
// ids. Durations are in frames and may be empty.
std::vector<TokenTiming> createTokenTimings(const std::vector<std::int64_t>& tokenIds, const std::vector<std::int64_t>& timestamps,
                                            const std::vector<float>& confidences,
                                            const std::vector<std::int64_t>& tokenDurations,
                                            const std::map<std::int64_t, std::string>& vocabulary);

struct DuplicateRemoval {
    std::vector<std::int64_t> deduped;
    std::int64_t removedCount = 0;
    bool operator==(const DuplicateRemoval&) const = default;
};

struct DuplicateSearch {
    std::int64_t maxOverlap = 12;
    const std::vector<std::int64_t>* previousTimestamps = nullptr;
    const std::vector<std::int64_t>* currentTimestamps = nullptr;
    std::int64_t frameTolerance = 25;
    std::optional<std::set<std::int64_t>> punctuationTokens = std::nullopt;  // the standard punctuation ids when absent
    std::int64_t boundarySearchFrames = 20;
};

DuplicateRemoval removeDuplicateTokenSequence(const std::vector<std::int64_t>& previous, const std::vector<std::int64_t>& current,
                                              const DuplicateSearch& search, const AppLogger& logger);

}  // namespace kestrune::asr
