#include "osmilune/core/audio/voice_activity_detector.hpp"

#include <algorithm>
#include <limits>
#include <stdexcept>

namespace osmilune {

VoiceActivityDetector::VoiceActivityDetector(std::int64_t sampleRate, std::int64_t frameLengthSamples,
                                             std::int64_t frameOverlapSamples)
    : sampleRate_(sampleRate), frameLengthSamples_(frameLengthSamples), frameOverlapSamples_(frameOverlapSamples) {
    if (frameLengthSamples < 1) throw std::invalid_argument("frameLengthSamples must be at least 1");
    if (frameLengthSamples + frameOverlapSamples < 1)
        throw std::invalid_argument("A frame must cover at least one sample");
}

std::vector<bool> VoiceActivityDetector::voiceActivityAsync(const std::vector<float>& samples) const {
    return voiceActivity(samples);
}

std::vector<IndexRange> VoiceActivityDetector::calculateActiveChunks(const std::vector<float>& samples) const {
    const std::vector<bool> flags = voiceActivity(samples);
    const auto total = static_cast<std::int64_t>(samples.size());
    std::vector<IndexRange> ranges;
    bool startsNew = true;
    for (std::size_t i = 0; i < flags.size(); ++i) {
        if (!flags[i]) {
            startsNew = true;
            continue;
        }
        const std::int64_t start = voiceActivityIndexToAudioSampleIndex(static_cast<std::int64_t>(i));
        const std::int64_t end = std::min(total, start + frameLengthSamples_);
        if (startsNew)
            ranges.emplace_back(start, end);
        else
            ranges.back().second = end;
        startsNew = false;
    }
    return ranges;
}

std::int64_t VoiceActivityDetector::voiceActivityIndexToAudioSampleIndex(std::int64_t index) const {
    std::int64_t sample;
    if (__builtin_mul_overflow(index, frameLengthSamples_, &sample))
        throw std::overflow_error("Frame index out of range");
    return sample;
}

float VoiceActivityDetector::voiceActivityIndexToSeconds(std::int64_t index) const {
    return static_cast<float>(voiceActivityIndexToAudioSampleIndex(index)) / static_cast<float>(sampleRate_);
}

std::optional<IndexRange> VoiceActivityDetector::findLongestSilence(const std::vector<bool>& flags) const {
    std::optional<IndexRange> best;
    std::int64_t bestLength = 0;
    const auto count = static_cast<std::int64_t>(flags.size());
    std::int64_t i = 0;
    while (i < count) {
        if (flags[i]) {
            ++i;
            continue;
        }
        std::int64_t j = i;
        while (j < count && !flags[j]) ++j;
        if (j - i > bestLength) {
            bestLength = j - i;
            best = IndexRange{i, j};
        }
        i = j;
    }
    return best;
}

}  // namespace osmilune
