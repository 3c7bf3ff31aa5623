// Offline speech segmentation and the streaming state machine over the per-chunk scores.
#include <algorithm>
#include <cmath>
#include <limits>

#include "kestrune/vad/vad_manager.hpp"
#include "platform/base/sample_count.hpp"

namespace kestrune {
namespace {

constexpr double rate = double(VadManager::sampleRate);

std::int64_t samplesOf(double seconds) { return platform::sampleCount(seconds, rate); }

struct CandidateSilence {
    std::int64_t start;
    std::int64_t duration;
    float minProbability;
};

}  // namespace

float VadManager::speechThreshold(const VadSegmentationConfig& config) const {
    if (config.negativeThreshold) return std::min(*config.negativeThreshold + config.negativeThresholdOffset, 1.0f);
    return config_.defaultThreshold;
}

std::vector<VadSegment> VadManager::segmentSpeech(std::span<const float> samples, const VadSegmentationConfig& config) {
    const std::vector<VadResult> results = processAudioSamples(samples);
    return segmentSpeech(results, std::int64_t(samples.size()), config);
}

std::vector<VadSegment> VadManager::segmentSpeech(const std::vector<VadResult>& results, std::int64_t totalSamples,
                                                  const VadSegmentationConfig& config) const {
    std::vector<VadSegment> segments;
    if (results.empty() || totalSamples < 1) return segments;
    std::vector<float> probabilities;
    for (const VadResult& result : results) probabilities.push_back(result.probability);
    for (const SpeechRange& range :
         detectSpeechSampleRanges(probabilities, totalSamples, speechThreshold(config), config)) {
        const std::int64_t start = std::clamp<std::int64_t>(range.start, 0, totalSamples);
        const std::int64_t end = std::clamp<std::int64_t>(range.end, start, totalSamples);
        segments.push_back({double(start) / rate, double(end) / rate});
    }
    return segments;
}

std::vector<std::vector<float>> VadManager::segmentSpeechAudio(std::span<const float> samples,
                                                               const VadSegmentationConfig& config) {
    std::vector<std::vector<float>> slices;
    const auto count = std::int64_t(samples.size());
    for (const VadSegment& segment : segmentSpeech(samples, config)) {
        const std::int64_t start = std::clamp<std::int64_t>(samplesOf(segment.startTime), 0, count);
        const std::int64_t end = std::clamp<std::int64_t>(samplesOf(segment.endTime), start, count);
        slices.emplace_back(samples.begin() + start, samples.begin() + end);
    }
    return slices;
}

std::vector<VadManager::SpeechRange> VadManager::detectSpeechSampleRanges(const std::vector<float>& probabilities,
                                                                          std::int64_t audioLength, float threshold,
                                                                          const VadSegmentationConfig& config) const {
    std::vector<SpeechRange> speeches;
    if (probabilities.empty()) return speeches;

    const float silenceThreshold = config.effectiveNegativeThreshold(threshold);
    const std::int64_t minSpeech = samplesOf(config.minSpeechDuration);
    const std::int64_t padding = samplesOf(config.speechPadding);
    const bool limited = std::isfinite(config.maxSpeechDuration);
    const std::int64_t maxSpeech =
        limited ? std::max<std::int64_t>(0, samplesOf(config.maxSpeechDuration) - chunkSize - 2 * padding) : 0;
    const std::int64_t minSilence = samplesOf(config.minSilenceDuration);
    const std::int64_t splitSilence = samplesOf(config.minSilenceAtMaxSpeech);

    bool triggered = false;
    std::int64_t speechStart = 0;
    std::optional<std::int64_t> pauseStart;
    std::optional<float> pauseMinimum;
    std::vector<CandidateSilence> candidates;

    auto closeSpeech = [&](std::int64_t end) {
        if (speechStart < end && end - speechStart >= minSpeech) speeches.push_back({speechStart, std::min(end, audioLength)});
    };
    auto endPause = [&] {
        pauseStart.reset();
        pauseMinimum.reset();
    };
    // A silent chunk at `cur`: opens or extends the pause, and ends the speech once it is long enough.
    auto silence = [&](float p, std::int64_t cur) {
        pauseStart = pauseStart.value_or(cur);
        pauseMinimum = std::min(p, pauseMinimum.value_or(p));
        if (cur - *pauseStart >= minSilence) {
            closeSpeech(*pauseStart);
            triggered = false;
            endPause();
            candidates.clear();
        }
    };
    auto splitAtMaxSpeech = [&](float p, std::int64_t cur) {
        if (candidates.empty()) {
            closeSpeech(cur);
            triggered = false;
            endPause();
            return;
        }
        auto longest = [](auto first, auto last) {
            return std::max_element(first, last, [](const CandidateSilence& a, const CandidateSilence& b) {
                return a.duration < b.duration;  // the earliest wins ties
            });
        };
        std::optional<CandidateSilence> chosen;
        for (const CandidateSilence& candidate : candidates) {
            if (candidate.minProbability <= config.silenceThresholdForSplit &&
                (!chosen || candidate.duration > chosen->duration))
                chosen = candidate;
        }
        if (!chosen)
            chosen = config.useMaxPossibleSilenceAtMaxSpeech ? *longest(candidates.begin(), candidates.end())
                                                             : candidates.back();
        closeSpeech(chosen->start);
        candidates.clear();
        const std::int64_t nextStart = chosen->start + chosen->duration;
        if (nextStart >= cur) {
            triggered = false;
            endPause();
            return;
        }
        speechStart = nextStart;
        if (p >= silenceThreshold) {
            endPause();
        } else {
            pauseStart = cur;
            pauseMinimum = p;
            silence(p, cur);
        }
    };

    for (std::size_t i = 0; i < probabilities.size(); ++i) {
        const float p = probabilities[i];
        const std::int64_t cur = std::int64_t(i) * chunkSize;
        if (p >= threshold) {
            if (pauseStart) {
                const std::int64_t pause = cur - *pauseStart;
                if (pause > splitSilence) candidates.push_back({*pauseStart, pause, pauseMinimum.value_or(1.0f)});
                endPause();
            }
            if (!triggered) {
                triggered = true;
                speechStart = cur;
                continue;
            }
        }
        if (!triggered) continue;
        if (limited && cur - speechStart > maxSpeech) {
            splitAtMaxSpeech(p, cur);
            continue;
        }
        if (p >= silenceThreshold) continue;
        silence(p, cur);
    }
    if (triggered) closeSpeech(audioLength);

    // Padding: gaps narrower than twice the padding are shared in the middle.
    for (std::size_t k = 0; k < speeches.size(); ++k) {
        if (k == 0) speeches[0].start = std::max<std::int64_t>(0, speeches[0].start - padding);
        if (k + 1 < speeches.size()) {
            const std::int64_t gap = speeches[k + 1].start - speeches[k].end;
            const std::int64_t grow = gap < 2 * padding ? gap / 2 : padding;
            speeches[k].end = std::min(speeches[k].end + grow, audioLength);
            speeches[k + 1].start = std::max<std::int64_t>(0, speeches[k + 1].start - grow);
        } else {
            speeches[k].end = std::min(speeches[k].end + padding, audioLength);
        }
    }
    std::vector<SpeechRange> ranges;
    for (SpeechRange range : speeches) {
        range.start = std::clamp<std::int64_t>(range.start, 0, audioLength);
        range.end = std::clamp<std::int64_t>(range.end, range.start, audioLength);
        if (range.start < range.end) ranges.push_back(range);
    }
    return ranges;
}

VadStreamResult VadManager::processStreamingChunk(std::span<const float> chunk, const VadStreamState& state,
                                                  const VadSegmentationConfig& config, bool returnSeconds,
                                                  int timeResolution) {
    const VadResult scored = processChunk(chunk, state.modelState);
    const float p = scored.probability;
    const auto length = std::int64_t(chunk.size());
    const std::int64_t processed = state.processedSamples + length;
    const float threshold = speechThreshold(config);
    const float silenceThreshold = config.effectiveNegativeThreshold(threshold);
    const std::int64_t padding = samplesOf(config.speechPadding);
    const std::int64_t minSilence = samplesOf(config.minSilenceDuration);

    VadStreamResult result{state, std::nullopt, p};
    result.state.modelState = scored.outputState;
    result.state.processedSamples = processed;
    auto event = [&](VadStreamEvent::Kind kind, std::int64_t sampleIndex) {
        std::optional<double> time;
        if (returnSeconds) {
            const double scale = std::pow(10.0, timeResolution);
            time = std::round(double(sampleIndex) / rate * scale) / scale;
        }
        result.event = VadStreamEvent{kind, sampleIndex, time};
    };

    if (p >= threshold) {
        if (!state.triggered) event(VadStreamEvent::Kind::speechStart, std::max<std::int64_t>(0, processed - padding - length));
        result.state.triggered = true;
        result.state.tempEndSample.reset();
    } else if (p < silenceThreshold && state.triggered) {
        // Silence counts from the end of the first silent chunk.
        const std::int64_t silentFrom = state.tempEndSample.value_or(processed);
        if (processed - silentFrom < minSilence) {
            result.state.tempEndSample = silentFrom;
        } else {
            event(VadStreamEvent::Kind::speechEnd, std::max<std::int64_t>(0, silentFrom + padding - length));
            result.state.triggered = false;
            result.state.tempEndSample.reset();
        }
    }
    return result;
}

}  // namespace kestrune
