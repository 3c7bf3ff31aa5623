#include "kestrune/diarizer/offline/segmentation/offline_segmentation_processor.hpp"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstring>
#include <limits>
#include <string>

#include "kestrune/diarizer/offline/offline_diarization_error.hpp"
#include "kestrune/diarizer/offline/utils/profiling_line.hpp"
#include "kestrune/diarizer/offline/utils/vdsp_operations.hpp"
#include "kestrune/shared/domain_error.hpp"
#include "kestrune/shared/elapsed_time.hpp"
#include "kestrune/shared/zero_copy_feature_provider.hpp"
#include "platform/base/number_description.hpp"
#include "platform/ml/finite_values.hpp"

namespace kestrune::diarizer {

namespace {

using platform::ml::FeatureValue;
using platform::ml::MultiArray;
using platform::ml::MultiArrayDataType;
using Clock = std::chrono::steady_clock;

constexpr std::int64_t maxBatch = 32;
constexpr std::size_t localSpeakers = 3;
constexpr std::array<float, 9> winningThresholds{0.5f, 0.7f, 0.8f, 0.9f, 0.95f, 0.98f, 0.99f, 0.995f, 0.999f};

const AppLogger& segmentationProfilingLogger() {
    static const AppLogger value("OfflineSegmentation");
    return value;
}

std::string listText(const std::vector<std::int64_t>& values) {
    std::string text = "[";
    for (std::size_t i = 0; i < values.size(); ++i) text += (i ? ", " : "") + std::to_string(values[i]);
    return text + "]";
}

void checkStop(const std::stop_token& stop) {
    if (stop.stop_requested()) throw CancellationError();
}

std::shared_ptr<platform::ml::FeatureProvider> predict(const platform::ml::Model& model, const MultiArray& audio) {
    const ZeroCopyDiarizerFeatureProvider features({{"audio", FeatureValue(audio)}});
    return platform::ml::finitePrediction(model, features);
}

// "segments", else "log_prob", else the first feature (by name) that holds an array.
const MultiArray* outputArray(const platform::ml::FeatureProvider& output, std::optional<FeatureValue>& holder) {
    for (const char* name : {"segments", "log_prob"}) {
        holder = output.featureValue(name);
        if (holder && holder->multiArrayValue()) return holder->multiArrayValue();
    }
    for (const auto& name : output.featureNames()) {
        holder = output.featureValue(name);
        if (holder && holder->multiArrayValue()) return holder->multiArrayValue();
    }
    return nullptr;
}

// Everything a run accumulates besides the output itself.
struct RunState {
    std::array<std::int64_t, 8> classCounts{};
    std::array<float, 8> classProbabilitySums{};
    std::array<std::int64_t, winningThresholds.size()> winningHistogram{};
    std::int64_t winningCount = 0;
    double winningSum = 0;
    double emptyClassSum = 0;
    float winningMinimum = 1.0f;
    float winningMaximum = 0.0f;
    std::int64_t speechFrames = 0;
    Clock::duration prepareTime{};
    Clock::duration predictionTime{};
    std::int64_t windowsSubmitted = 0;
    std::int64_t nextChunkIndex = 0;
    bool handlerActive = false;
};

}  // namespace

const std::array<std::vector<std::int64_t>, 8>& OfflineSegmentationProcessor::powerset() {
    static const std::array<std::vector<std::int64_t>, 8> table{{{}, {0}, {1}, {2}, {0, 1}, {0, 2}, {1, 2}, {0, 1, 2}}};
    return table;
}

OfflineSegmentationProcessor::OfflineSegmentationProcessor()
    : memoryOptimizer_(std::make_shared<ANEMemoryOptimizer>()) {}

SegmentationOutput OfflineSegmentationProcessor::process(const AudioSampleSource& audioSource,
                                                         const platform::ml::Model& segmentationModel,
                                                         const OfflineDiarizerConfig& config,
                                                         const ChunkHandler& chunkHandler,
                                                         std::stop_token stop) const {
    const std::int64_t totalSamples = audioSource.sampleCount();
    if (totalSamples < 1) throw OfflineDiarizationError::noSpeechDetected();
    const std::int64_t windowSize = config.samplesPerWindow();
    const std::int64_t stepSize = config.samplesPerStep();
    const auto sampleRate = static_cast<double>(config.segmentation.sampleRate);
    const float onsetThreshold = config.segmentation.speechOnsetThreshold;
    logger_.debug("Offline segmentation: chunkSize=" + std::to_string(windowSize) + ", stepSize=" +
                  std::to_string(stepSize) + ", totalSamples=" + std::to_string(totalSamples));

    SegmentationOutput output;
    output.numSpeakers = static_cast<std::int64_t>(localSpeakers);
    RunState state;
    state.handlerActive = static_cast<bool>(chunkHandler);
    const auto W = static_cast<std::size_t>(windowSize);
    std::vector<float> window(W, 0.0f);

    try {
        const auto warmup = memoryOptimizer_->getPooledBuffer("offline_segmentation_warmup_" + std::to_string(windowSize),
                                                              {1, 1, windowSize}, MultiArrayDataType::Float32);
        warmup.fill(0);
        predict(segmentationModel, warmup);
    } catch (const std::exception& error) {
        logger_.debug(std::string("Segmentation warmup skipped due to error: ") + error.what());
    }
    checkStop(stop);

    // The window that starts at `start`; a window one step after the previous one slides the
    // overlap forward instead of reading it again.
    std::int64_t previousStart = -1;
    const auto fillWindow = [&](std::int64_t start) {
        if (previousStart >= 0 && stepSize < windowSize && start == previousStart + stepSize) {
            const auto kept = static_cast<std::size_t>(windowSize - stepSize);
            std::memmove(window.data(), window.data() + (W - kept), kept * sizeof(float));
            std::fill(window.begin() + static_cast<std::ptrdiff_t>(kept), window.end(), 0.0f);
            audioSource.copySamples(window.data() + kept, start + windowSize - stepSize, stepSize);
        } else {
            std::fill(window.begin(), window.end(), 0.0f);
            const std::int64_t count = std::min(windowSize, totalSamples - start);
            if (count >= 1) audioSource.copySamples(window.data(), start, count);
        }
        previousStart = start;
    };

    const auto decode = [&](const platform::ml::FeatureProvider& prediction, const std::vector<std::int64_t>& starts) {
        std::optional<FeatureValue> holder;
        const MultiArray* array = outputArray(prediction, holder);
        if (!array) {
            std::string names;
            for (const auto& name : prediction.featureNames()) names += (names.empty() ? "\"" : ", \"") + name + "\"";
            throw OfflineDiarizationError::processingFailed(
                "Segmentation model missing expected multiarray output. Available: [" + names + "]");
        }
        const auto& shape = array->shape();
        if ((shape.size() != 3 && shape.size() != 2) || shape[shape.size() - 1] < 1 || shape[shape.size() - 2] < 1) {
            throw OfflineDiarizationError::processingFailed("Unexpected segmentation output shape " + listText(shape));
        }
        const std::int64_t batch = shape.size() == 3 ? shape[0] : 1;
        const std::int64_t frames = shape[shape.size() - 2];
        const std::int64_t classes = shape[shape.size() - 1];
        const auto table = powerset();
        if (classes > static_cast<std::int64_t>(table.size())) {
            logger_.error("Segmentation model returned " + std::to_string(classes) + " classes but only " +
                          std::to_string(table.size()) + " powerset entries available");
        }
        const double frameDuration = config.segmentation.windowDurationSeconds / static_cast<double>(frames);
        // Converted from the array's element type, following its strides.
        const std::vector<float> values = array->toFloats();
        const auto classCount = static_cast<std::size_t>(classes);

        for (std::int64_t b = 0; b < batch && b < static_cast<std::int64_t>(starts.size()); ++b) {
            const double offset = static_cast<double>(starts[static_cast<std::size_t>(b)]) / sampleRate;
            output.chunkOffsets.push_back(offset);
            SegmentationChunk chunk{state.nextChunkIndex, offset, frameDuration, {}, {}};
            chunk.logProbs.reserve(static_cast<std::size_t>(frames));
            chunk.speakerWeights.reserve(static_cast<std::size_t>(frames));
            for (std::int64_t f = 0; f < frames; ++f) {
                const float* x = values.data() + static_cast<std::size_t>((b * frames + f) * classes);
                std::size_t top = 0;
                float best = std::numeric_limits<float>::lowest();
                for (std::size_t c = 0; c < classCount; ++c) {
                    if (x[c] > best) {
                        best = x[c];
                        top = c;
                    }
                }
                const std::span<const float> row(x, classCount);
                const float normalizer = VDSPOperations::logSumExp(row);
                std::vector<float> logProbs(classCount), probabilities(classCount);
                for (std::size_t c = 0; c < classCount; ++c) {
                    logProbs[c] = x[c] + -normalizer;
                    probabilities[c] = std::exp(logProbs[c]);
                }
                for (std::size_t c = 0; c < classCount && c < table.size(); ++c) {
                    state.classProbabilitySums[c] += probabilities[c];
                }
                if (top < table.size()) ++state.classCounts[top];

                const std::size_t decoded = std::min<std::size_t>(top, table.size() - 1);
                const float emptyProbability = probabilities[0];
                std::vector<float> weights(localSpeakers, 0.0f);
                bool anySpeaker = false;
                for (const auto speaker : table[decoded]) {
                    if (speaker < static_cast<std::int64_t>(localSpeakers)) {
                        weights[static_cast<std::size_t>(speaker)] = 1.0f;
                        anySpeaker = true;
                    }
                }
                if (anySpeaker) {
                    ++state.winningCount;
                    const float winning = decoded < classCount ? probabilities[decoded] : 0.0f;
                    state.winningMinimum = std::min(state.winningMinimum, winning);
                    state.winningMaximum = std::max(state.winningMaximum, winning);
                    for (std::size_t t = 0; t < winningThresholds.size(); ++t) {
                        if (winningThresholds[t] <= winning) ++state.winningHistogram[t];
                    }
                    state.winningSum += winning;
                    state.emptyClassSum += emptyProbability;
                }
                float speech = 1.0f - emptyProbability;
                speech = std::isnan(speech) ? 1.0f : std::clamp(speech, 0.0f, 1.0f);
                if (onsetThreshold <= speech) ++state.speechFrames;

                chunk.logProbs.push_back(std::move(logProbs));
                chunk.speakerWeights.push_back(std::move(weights));
            }
            output.logProbs.push_back(chunk.logProbs);
            output.speakerWeights.push_back(chunk.speakerWeights);
            if (state.handlerActive && chunkHandler(chunk) == SegmentationChunkContinuation::stop) {
                state.handlerActive = false;
            }
            if (chunk.chunkIndex == 0) {
                std::vector<std::int64_t> counts(localSpeakers, 0);
                for (const auto& weights : chunk.speakerWeights) {
                    for (std::size_t s = 0; s < localSpeakers; ++s) counts[s] += weights[s] >= onsetThreshold ? 1 : 0;
                }
                logger_.debug("Chunk 0 speaker frame counts: " + listText(counts));
            }
            ++state.nextChunkIndex;
        }
        output.numFrames = frames;
        output.frameDuration = frameDuration;
    };

    std::vector<std::int64_t> starts;
    starts.reserve(maxBatch);
    std::int64_t nextStart = 0;
    const auto nextGroup = [&] {
        starts.clear();
        while (nextStart < totalSamples && static_cast<std::int64_t>(starts.size()) < maxBatch) {
            starts.push_back(nextStart);
            nextStart = stepSize > totalSamples - nextStart ? totalSamples : nextStart + stepSize;
        }
    };
    nextGroup();
    if (starts.empty()) throw OfflineDiarizationError::processingFailed("Segmentation produced no analysis windows");
    while (!starts.empty()) {
        const auto n = static_cast<std::int64_t>(starts.size());
        const auto input = memoryOptimizer_->getPooledBuffer(
            "offline_segmentation_audio_" + std::to_string(n) + "_" + std::to_string(windowSize), {n, 1, windowSize},
            MultiArrayDataType::Float32);
        const auto prepareStarted = Clock::now();
        float* data = input.data<float>();
        const auto& strides = input.strides();
        for (std::int64_t j = 0; j < n; ++j) {
            fillWindow(starts[static_cast<std::size_t>(j)]);
            float* row = data + j * strides[0];
            if (strides[2] == 1) {
                std::memcpy(row, window.data(), W * sizeof(float));
            } else {
                for (std::size_t i = 0; i < W; ++i) row[static_cast<std::int64_t>(i) * strides[2]] = window[i];
            }
        }
        state.prepareTime += Clock::now() - prepareStarted;
        state.windowsSubmitted += n;

        std::shared_ptr<platform::ml::FeatureProvider> prediction;
        {
            const platform::SignpostInterval interval(signposter_, "Segmentation Model Prediction");
            checkStop(stop);
            const auto predictionStarted = Clock::now();
            prediction = predict(segmentationModel, input);
            state.predictionTime += Clock::now() - predictionStarted;
        }
        decode(*prediction, starts);
        checkStop(stop);
        nextGroup();
    }

    using platform::fixedText;
    std::int64_t total = 0;
    for (const auto count : state.classCounts) total += count;
    if (total > 0) {
        const std::int64_t speech = total - state.classCounts[0];
        logger_.debug("Segmentation histogram: speechFrames=" + std::to_string(speech) + " totalFrames=" +
                      std::to_string(total) + " speechRatio=" +
                      fixedText(static_cast<double>(speech) / static_cast<double>(total), 3) + " avgNonSpeechProb=" +
                      fixedText(state.classProbabilitySums[0] / static_cast<double>(total), 3));
    }
    output.numChunks = static_cast<std::int64_t>(output.logProbs.size());
    const std::int64_t gridFrames = output.numFrames * output.numChunks;
    if (gridFrames >= 1) {
        logger_.debug("Segmentation mask speech frames = " + std::to_string(state.speechFrames) + " / " +
                      std::to_string(gridFrames) + " (ratio=" +
                      fixedText(static_cast<double>(state.speechFrames) / static_cast<double>(gridFrames), 3) +
                      ", speechSeconds\u2248" +
                      fixedText(output.frameDuration * static_cast<double>(state.speechFrames), 1) + "s)");
    }
    if (state.winningCount > 0) {
        const auto count = static_cast<double>(state.winningCount);
        logger_.debug("Winning speaker probability stats: count=" + std::to_string(state.winningCount) +
                      ", avg=" + fixedText(state.winningSum / count, 3) + ", min=" +
                      fixedText(state.winningMinimum, 3) + ", max=" + fixedText(state.winningMaximum, 3));
        std::string distribution;
        for (std::size_t t = 0; t < winningThresholds.size(); ++t) {
            distribution += (t ? ", \u2265" : "\u2265") + fixedText(winningThresholds[t], 3) + ":" +
                            std::to_string(state.winningHistogram[t]);
        }
        logger_.debug("Winning probability distribution " + distribution);
        logger_.debug("Empty-class probability on speech frames: avg=" + fixedText(state.emptyClassSum / count, 3));
    }
    if (state.windowsSubmitted > 0) {
        const auto windows = static_cast<double>(state.windowsSubmitted);
        const double prepare = millisecondsIn(state.prepareTime);
        const double prediction = millisecondsIn(state.predictionTime);
        const std::string timings = "Segmentation timings: windows=" + std::to_string(state.windowsSubmitted) +
                                    " prepareTotal=" + fixedText(prepare, 2) + "ms (perWindow=" +
                                    fixedText(prepare / windows, 4) + "ms) predictionTotal=" +
                                    fixedText(prediction, 2) + "ms (perWindow=" + fixedText(prediction / windows, 4) +
                                    "ms)";
        logger_.debug(timings);
        writeProfilingLine(timings, segmentationProfilingLogger());
    }
    return output;
}

}  // namespace kestrune::diarizer
