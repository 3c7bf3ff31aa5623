// Pure helpers of long-text synthesis: span budgets, balanced splits at boundary tokens, the
// pauses a span's text explains, speech runs and inner pauses in generated audio, the prompt
// fitted to whole frames and the crossfaded join of spans.
#pragma once

#include <cstdint>
#include <span>
#include <string_view>
#include <unordered_set>
#include <utility>
#include <vector>

namespace kestrune::tts::LuxTtsContinuation {

using TokenSet = std::unordered_set<std::int64_t>;

struct SpeechRuns {
    std::vector<std::pair<std::int64_t, std::int64_t>> runs;  // half-open, in analysis windows
    std::int64_t windowSize = 1;                               // samples per window
};

// Text tokens allowed per span: what the encoder slots and the span's frame budget leave.
std::int64_t maxSpanTokens(std::int64_t promptFrames, std::int64_t promptTokenCount, double speed);
// Spans of at most `maxTokens` (>= 1) ids, of even size, ending on a boundary token where one is
// close to the even cut.
std::vector<std::vector<std::int64_t>> chunks(std::span<const std::int64_t> tokenIds, std::int64_t maxTokens,
                                              const TokenSet& boundaryTokenIds);
// Pause tokens of the span, not counting its final punctuation.
std::int64_t expectedPauseCount(std::span<const std::int64_t> tokenIds, const TokenSet& pauseTokenIds,
                                const TokenSet& boundaryTokenIds);
// Relative positions (0 <= p < 1, by user-perceived characters) of ellipses, quotes and brackets.
std::vector<double> textPausePositions(std::string_view text);
std::vector<std::int64_t> spanPauseAllowances(std::span<const std::int64_t> spanLengths,
                                              std::span<const double> positions);
// Cuts or zero-pads the samples to exactly `frames` whole frames.
void fitPromptLength(std::vector<float>& samples, std::int64_t frames);
bool endsWithPausePunctuation(std::span<const std::int64_t> tokenIds, const TokenSet& pauseTokenIds,
                              const TokenSet& boundaryTokenIds);
SpeechRuns speechRuns(std::span<const float> samples, std::int64_t sampleRate);
std::int64_t innerPauseCount(const SpeechRuns& runs, std::int64_t sampleRate);
// Appends `chunk` with a linear crossfade over min(X, sizes) samples, which the join saves.
void appendWithCrossfade(std::span<const float> chunk, std::vector<float>& output, std::int64_t crossfadeSamples);

}  // namespace kestrune::tts::LuxTtsContinuation
