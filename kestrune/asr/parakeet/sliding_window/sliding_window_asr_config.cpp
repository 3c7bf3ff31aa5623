#include "kestrune/asr/parakeet/sliding_window/sliding_window_asr_config.hpp"

#include <algorithm>
#include <cmath>
#include <utility>

#include "kestrune/shared/asr_constants.hpp"
#include "platform/base/number_description.hpp"
#include "platform/base/sample_count.hpp"

namespace kestrune::asr {

SlidingWindowAsrConfig SlidingWindowAsrConfig::custom(double chunkDuration, double confirmationThreshold) {
    return {.chunkSeconds = chunkDuration,
            .hypothesisChunkSeconds = std::min(chunkDuration * 0.5, 1.0),
            .confirmationThreshold = confirmationThreshold};
}

std::int64_t SlidingWindowAsrConfig::sampleCount(double seconds) {
    // Held far inside the 64-bit range, so that three of them still add up.
    constexpr std::int64_t bound = 3'000'000'000'000'000'000;
    return std::clamp(platform::sampleCount(seconds, ASRConstants::sampleRate), -bound, bound);
}

std::int64_t SlidingWindowAsrConfig::windowSamples() const {
    return sampleCount(leftContextSeconds) + sampleCount(chunkSeconds) + sampleCount(rightContextSeconds);
}

ASRConfig SlidingWindowAsrConfig::asrConfig() const {
    ASRConfig config = ASRConfig::defaultConfig();
    config.tdtConfig = tdtConfig.value_or(TdtConfig{});
    return config;
}

SlidingWindowAsrConfig SlidingWindowAsrConfig::applying(const TdtConfig& config) const {
    SlidingWindowAsrConfig copy = *this;
    copy.tdtConfig = config;
    return copy;
}

SlidingWindowAsrConfig SlidingWindowAsrConfig::applying(std::optional<Language> hint) const {
    SlidingWindowAsrConfig copy = *this;
    copy.language = hint;
    return copy;
}

void SlidingWindowAsrConfig::validate() const {
    // A chunk of no samples would decode the same window for ever.
    if (!std::isfinite(chunkSeconds) || sampleCount(chunkSeconds) < 1)
        throw SlidingWindowAsrError::invalidConfiguration("chunkSeconds = " + platform::numberDescription(chunkSeconds) +
                                                          "s is not a finite length of at least one sample");
    for (const auto& [name, seconds] : {std::pair{"leftContextSeconds", leftContextSeconds},
                                        std::pair{"rightContextSeconds", rightContextSeconds}})
        if (!std::isfinite(seconds) || seconds < 0)
            throw SlidingWindowAsrError::invalidConfiguration(std::string(name) + " = " +
                                                              platform::numberDescription(seconds) +
                                                              "s is not a finite length of zero or more");
    const std::int64_t samples = windowSamples();
    if (samples <= maxWindowSamples) return;
    const double seconds = (leftContextSeconds + chunkSeconds) + rightContextSeconds;
    throw SlidingWindowAsrError::invalidConfiguration(
        "leftContextSeconds + chunkSeconds + rightContextSeconds = " + platform::numberDescription(seconds) + "s (" +
        std::to_string(samples) + " samples) exceeds the model's maximum input of 15.0s (" +
        std::to_string(maxWindowSamples) + " samples at 16 kHz)");
}

std::vector<std::string> SlidingWindowTranscriptionUpdate::tokens() const {
    std::vector<std::string> texts;
    texts.reserve(tokenTimings.size());
    for (const auto& timing : tokenTimings) texts.push_back(timing.token);
    return texts;
}

SlidingWindowAsrError SlidingWindowAsrError::streamAlreadyExists(AudioSource source) {
    return {Kind::streamAlreadyExists, std::string("A stream already exists for source: ") +
                                           (source == AudioSource::microphone ? "microphone" : "system")};
}

SlidingWindowAsrError SlidingWindowAsrError::audioBufferProcessingFailed(const std::exception& error) {
    return {Kind::audioBufferProcessingFailed, std::string("Audio buffer processing failed: ") + error.what()};
}

SlidingWindowAsrError SlidingWindowAsrError::audioConversionFailed(const std::exception& error) {
    return {Kind::audioConversionFailed, std::string("Audio conversion failed: ") + error.what()};
}

SlidingWindowAsrError SlidingWindowAsrError::modelProcessingFailed(const std::exception& error) {
    return {Kind::modelProcessingFailed, std::string("Model processing failed: ") + error.what()};
}

SlidingWindowAsrError SlidingWindowAsrError::invalidConfiguration(const std::string& message) {
    return {Kind::invalidConfiguration, "Invalid configuration: " + message};
}

SlidingWindowAsrError SlidingWindowAsrError::modelsNotLoaded() {
    return {Kind::modelsNotLoaded, "ASR models have not been loaded"};
}

SlidingWindowAsrError SlidingWindowAsrError::bufferOverflow() {
    return {Kind::bufferOverflow, "Audio buffer overflow occurred"};
}

}  // namespace kestrune::asr
