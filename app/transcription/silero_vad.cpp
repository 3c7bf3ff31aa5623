#include "app/transcription/silero_vad.hpp"

#include <algorithm>
#include <cmath>
#include <optional>
#include <stdexcept>

#include "app/transcription/cancellation_error.hpp"
#include "app/transcription/transcription_error.hpp"
#include "platform/base/sample_count.hpp"
#include "platform/ml/finite_values.hpp"

namespace quorvane::transcription {

namespace {

using platform::ml::MultiArray;
using platform::ml::MultiArrayDataType;

constexpr std::size_t cancellationCheckInterval = 512;  // chunks, about 131 s of audio

// An output array, or the pass's error when the model did not give one.
MultiArray output(const platform::ml::FeatureProvider& outputs, const char* name) {
    const auto value = outputs.featureValue(name);
    const MultiArray* array = value ? value->multiArrayValue() : nullptr;
    if (!array || array->count() == 0) {
        throw TranscriptionError(std::string("The voice activity model returned an unexpected output."));
    }
    return *array;
}

// A duration that is no number of seconds is the caller's mistake, not a length.
std::int64_t sampleCount(double seconds) {
    if (!std::isfinite(seconds)) throw std::invalid_argument("voice activity duration out of range");
    return platform::sampleCount(seconds, SileroVAD::sampleRate);
}

}  // namespace

SileroVAD::SileroVAD(const ApplicationResources& resources) {
    const auto location = resources.url("SileroVAD", "mlmodelc");
    if (!location) throw TranscriptionError(std::string("The voice activity model is missing from the app."));
    platform::ml::ModelConfiguration configuration;
    configuration.computeUnits = platform::ml::ComputeUnits::cpuOnly;
    model_ = platform::ml::Model::load(*location, configuration);
}

std::vector<float> SileroVAD::probabilities(std::span<const float> samples, std::stop_token stop) const {
    const auto n = static_cast<std::int64_t>(samples.size());
    MultiArray audio({1, inputLength}, MultiArrayDataType::Float32);
    MultiArray hidden({1, stateWidth}, MultiArrayDataType::Float32);
    MultiArray cell({1, stateWidth}, MultiArrayDataType::Float32);
    std::vector<float> result;
    result.reserve(static_cast<std::size_t>(n / chunkLength + 1));
    if (n == 0) return result;

    float* input = audio.data<float>();  // the context starts as zeros
    for (std::int64_t start = 0; start < n; start += chunkLength) {
        if (result.size() % cancellationCheckInterval == 0 && stop.stop_requested()) {
            throw CancellationError();
        }
        const std::int64_t end = std::min(n, start + chunkLength);
        // Positions 0..63 still hold the previous input's last 64 values.
        std::copy(samples.begin() + start, samples.begin() + end, input + contextLength);
        // The model was trained on full chunks: repeat the last sample rather than pad with silence.
        std::fill(input + contextLength + (end - start), input + inputLength, samples[static_cast<std::size_t>(end - 1)]);

        platform::ml::DictionaryFeatureProvider features;
        features.set("audio_in", audio);
        features.set("hidden_state", hidden);
        features.set("cell_state", cell);
        const auto outputs = platform::ml::finitePrediction(*model_, features);
        const MultiArray probability = output(*outputs, "vad_output");
        MultiArray newHidden = output(*outputs, "new_hidden_state");
        MultiArray newCell = output(*outputs, "new_cell_state");
        result.push_back(static_cast<float>(probability.value(0)));
        hidden = std::move(newHidden);
        cell = std::move(newCell);

        // The next context: the last 64 values of this input, padding included.
        std::copy(input + chunkLength, input + inputLength, input);
    }
    return result;
}

std::vector<SileroVAD::SpeechRange> SileroVAD::speechRanges(std::span<const float> probabilities,
                                                            std::int64_t totalSamples, const Options& options) {
    const std::int64_t minSpeech = sampleCount(options.minSpeech);
    const std::int64_t minSilence = sampleCount(options.minSilence);
    const std::int64_t padding = sampleCount(options.padding);
    const std::int64_t mergeGap = sampleCount(options.mergeGap);
    const float upper = options.threshold;
    const float lower = std::max(options.threshold - 0.15f, 0.01f);

    std::vector<SpeechRange> speech;
    bool triggered = false;
    std::optional<std::int64_t> pendingEnd;
    std::int64_t start = 0;
    for (std::size_t i = 0; i < probabilities.size(); ++i) {
        const float p = probabilities[i];
        const auto position = static_cast<std::int64_t>(i) * chunkLength;
        if (p >= upper) {
            pendingEnd.reset();
            if (!triggered) {
                triggered = true;
                start = position;
            }
        } else if (p < lower && triggered) {
            if (!pendingEnd) pendingEnd = position;
            if (position - *pendingEnd < minSilence) continue;
            // The range ends where the silence began.
            if (*pendingEnd - start >= minSpeech) speech.push_back({start, *pendingEnd});
            triggered = false;
            pendingEnd.reset();
            start = 0;
        }
    }
    // Speech to the very end runs to the end of the track, whatever quiet chunks came last.
    if (triggered && totalSamples - start >= minSpeech) speech.push_back({start, totalSamples});

    std::vector<SpeechRange> result;
    for (const auto& range : speech) {
        const SpeechRange widened{std::max<std::int64_t>(range.start - padding, 0),
                                  std::min(range.end + padding, totalSamples)};
        if (!result.empty() && widened.start - result.back().end < mergeGap) {
            result.back().end = std::max(result.back().end, widened.end);
        } else {
            result.push_back(widened);
        }
    }
    return result;
}

}  // namespace quorvane::transcription
