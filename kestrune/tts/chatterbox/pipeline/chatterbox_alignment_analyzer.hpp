// Steers the end of speech of the multilingual decoder from its alignment attention: holds the
// end-of-speech token back while the text is not yet spoken, and forces it once the attention
// lingers on the last text tokens, jumps back, or the same token comes twice in a row.
// A plain value owned by one synthesis call; step() is called once per decode step, before
// the token is sampled.
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "kestrune/tts/chatterbox/chatterbox_constants.hpp"

namespace kestrune::tts {

struct ChatterboxAlignmentAnalyzer {
    int64_t textStart = 0;  // first text column of an attention row
    int64_t textEnd = 0;    // one past the last text column
    int64_t eosIndex = ChatterboxConstants::stopSpeechToken;
    std::vector<std::vector<float>> alignment;  // text part of every row seen so far
    int64_t currFramePos = 0;
    int64_t textPosition = 0;
    bool complete = false;
    std::optional<int64_t> completedAt;
    std::vector<int64_t> generatedTokens;  // the last 8 at most

    ChatterboxAlignmentAnalyzer(int64_t textStart, int64_t textEnd) : textStart(textStart), textEnd(textEnd) {}

    // Rewrites `logits` in place. Rows shorter than textEnd are zero-padded; logits too short
    // for eosIndex, or no rows at all, leave the logits untouched.
    void step(std::vector<float>& logits, const std::vector<std::vector<float>>& alignRows,
              std::optional<int64_t> nextToken);
};

}  // namespace kestrune::tts
