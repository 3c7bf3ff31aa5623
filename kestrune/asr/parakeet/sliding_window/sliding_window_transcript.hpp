// The two strings a sliding-window transcript is shown as: confirmed text, which the
// confirmation rule promoted, and volatile text, which may still change. A confirmed window
// promotes the text pending before it and becomes the new volatile text; an unconfirmed one is
// appended to the volatile text. Tokens that a later window takes back are cut from the end of
// either string. Word-piece and time-line helpers of the recognizer are pure statics here.
//
//   SlidingWindowTranscript transcript;
//   bool confirm = SlidingWindowTranscript::shouldConfirm(0.9f, 12.0, config);
//   transcript.update("hello there", 0.9f, confirm, 12.0, config);
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "kestrune/asr/parakeet/sliding_window/custom_vocabulary/rescorer/vocabulary_rescorer.hpp"
#include "kestrune/asr/parakeet/sliding_window/sliding_window_asr_config.hpp"
#include "kestrune/shared/app_logger.hpp"

namespace kestrune::asr {

struct SlidingWindowTranscript {
    std::string confirmedTranscript;
    std::string volatileTranscript;
    std::optional<std::string> lastWindowRenderedLastWord;

    // Confidence at least the threshold and at least the minimum context received.
    static bool shouldConfirm(float confidence, double contextSeconds, const SlidingWindowAsrConfig& config);

    // One decoded window's text; logs the decision at debug level.
    void update(const std::string& windowText, float confidence, bool confirmed, double contextSeconds,
                const SlidingWindowAsrConfig& config, const AppLogger& logger);

    // Cuts the text of taken-back tokens (or else the last window's rendered last word) off the
    // end of the volatile, else the confirmed text, where it stands as a whole word.
    void removeTakenBack(const std::string& removedText);

    // Window frames onto the stream's frame axis: unchanged within one frame of the start.
    static std::vector<std::int64_t> applyGlobalFrameOffset(std::vector<std::int64_t> frames,
                                                            std::int64_t windowStartSample);
    // The non-empty ones joined with one space.
    static std::string appendingVolatile(const std::string& volatileText, const std::string& text);
    // The applied replacement of the raw text's last word, else the rendered text's last word.
    static std::optional<std::string> renderedLastWord(
        const std::string& rawText, const std::string& renderedText,
        const std::vector<VocabularyRescorer::RescoringResult>& replacements);
};

}  // namespace kestrune::asr
