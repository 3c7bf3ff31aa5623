// The value types of the sliding-window recognizer and its session: the window geometry and
// confirmation rule with its presets and its check against the model's input limit, the update
// published for each decoded window, and the sliding-window error with its user-facing texts.
//
//   auto config = SlidingWindowAsrConfig::streaming();
//   config.validate();               // throws SlidingWindowAsrError when the window is too long
//   config.windowSamples();          // 240,000
#pragma once

#include <chrono>
#include <cstdint>
#include <exception>
#include <optional>
#include <string>
#include <vector>

#include "kestrune/asr/parakeet/asr_config.hpp"
#include "kestrune/asr/parakeet/asr_result.hpp"
#include "kestrune/shared/audio_sample_source.hpp"
#include "kestrune/shared/described_error.hpp"
#include "kestrune/shared/token_language_filter.hpp"

namespace kestrune::asr {

struct SlidingWindowAsrConfig {
    double chunkSeconds = 11.0;            // new audio each window decodes; the window start advances by it
    double hypothesisChunkSeconds = 2.0;   // carried; the recognizer does not read it
    double leftContextSeconds = 2.0;
    double rightContextSeconds = 2.0;      // look-ahead of a regular window
    double minContextForConfirmation = 10.0;  // seconds received before a window may be confirmed
    double confirmationThreshold = 0.85;
    std::optional<TdtConfig> tdtConfig = std::nullopt;
    std::optional<Language> language = std::nullopt;

    static SlidingWindowAsrConfig defaultConfig() { return {}; }
    static SlidingWindowAsrConfig streaming() {
        return {.chunkSeconds = 11.0, .hypothesisChunkSeconds = 1.0, .confirmationThreshold = 0.8};
    }
    static SlidingWindowAsrConfig custom(double chunkDuration, double confirmationThreshold);

    // Each part truncated to whole samples on its own, then summed.
    std::int64_t windowSamples() const;
    // Seconds at 16 kHz truncated to whole samples; NaN gives 0 and lengths beyond any window are
    // held at a bound, so every length has a count.
    static std::int64_t sampleCount(double seconds);
    // The default recognizer configuration with this decoder configuration.
    ASRConfig asrConfig() const;
    SlidingWindowAsrConfig applying(const TdtConfig& config) const;
    SlidingWindowAsrConfig applying(std::optional<Language> language) const;
    // SlidingWindowAsrError.invalidConfiguration for a chunk shorter than one sample, a negative
    // context, a length that is not finite, or a window longer than 15 s.
    void validate() const;

    static constexpr std::int64_t maxWindowSamples = 240000;
};

struct SlidingWindowTranscriptionUpdate {
    std::string text;
    bool isConfirmed = false;
    float confidence = 0;
    std::chrono::system_clock::time_point timestamp;
    std::vector<std::int64_t> tokenIds;
    std::vector<TokenTiming> tokenTimings;  // on the stream's time line
    std::optional<std::vector<std::string>> ctcDetectedTerms;
    std::optional<std::vector<std::string>> ctcAppliedTerms;

    std::vector<std::string> tokens() const;
};

enum class SlidingWindowAsrErrorKind {
    streamAlreadyExists,
    audioBufferProcessingFailed,
    audioConversionFailed,
    modelProcessingFailed,
    invalidConfiguration,
    modelsNotLoaded,
    bufferOverflow,
};

class SlidingWindowAsrError : public DescribedError<SlidingWindowAsrErrorKind> {
public:
    using Kind = SlidingWindowAsrErrorKind;

    static SlidingWindowAsrError streamAlreadyExists(AudioSource source);
    static SlidingWindowAsrError audioBufferProcessingFailed(const std::exception& error);
    static SlidingWindowAsrError audioConversionFailed(const std::exception& error);
    static SlidingWindowAsrError modelProcessingFailed(const std::exception& error);
    static SlidingWindowAsrError invalidConfiguration(const std::string& message);
    static SlidingWindowAsrError modelsNotLoaded();
    static SlidingWindowAsrError bufferOverflow();

private:
    using DescribedError::DescribedError;
};

}  // namespace kestrune::asr
