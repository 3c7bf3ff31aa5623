#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <stop_token>
#include <vector>

#include "app/transcription/application_resources.hpp"
#include "platform/ml/model.hpp"

namespace quorvane::transcription {

// Finds where somebody speaks in a 16 kHz track: a small recurrent
// voice-activity model gives one speech probability per 4,096 samples, and
// speechRanges() turns those into the sample ranges worth transcribing.
// Lives for one track; holds the loaded model and nothing else.
class SileroVAD {
public:
    static constexpr std::int64_t chunkLength = 4096;  // 0.256 s
    static constexpr std::int64_t contextLength = 64;   // tail of the previous input, fed again
    static constexpr std::int64_t inputLength = chunkLength + contextLength;
    static constexpr std::int64_t stateWidth = 128;
    static constexpr double sampleRate = 16000;

    struct Options {
        float threshold = 0.85f;  // a chunk at least this likely is speech
        double minSpeech = 0.3;   // seconds; shorter ranges are dropped
        double minSilence = 0.75; // seconds of quiet before a range ends
        double padding = 0.3;     // seconds added on both sides
        double mergeGap = 1.5;    // seconds; closer ranges are joined
    };

    // Samples [start, end) of the track.
    struct SpeechRange {
        std::int64_t start = 0;
        std::int64_t end = 0;
        friend bool operator==(const SpeechRange&, const SpeechRange&) = default;
    };

    // Loads "SileroVAD.mlmodelc" from the resources, CPU only. Throws
    // TranscriptionError when it is missing; platform::ml::ModelError when it
    // does not load.
    explicit SileroVAD(const ApplicationResources& resources);

    // One probability per chunk, ceil(n / 4096) of them; the model is not run
    // for an empty track. Each call starts from zero states and context.
    // Throws TranscriptionError on an output of the wrong form,
    // platform::ml::ModelError from the model, CancellationError
    // when `stop` is requested (checked every 512 chunks).
    std::vector<float> probabilities(std::span<const float> samples, std::stop_token stop = {}) const;

    // Sorted, non-overlapping ranges within [0, totalSamples]. `totalSamples`
    // is the length of the track the probabilities came from. Durations count
    // whole samples; one that is not finite is refused with
    // std::invalid_argument.
    static std::vector<SpeechRange> speechRanges(std::span<const float> probabilities, std::int64_t totalSamples,
                                                 const Options& options);

private:
    std::shared_ptr<platform::ml::Model> model_;
};

}  // namespace quorvane::transcription
