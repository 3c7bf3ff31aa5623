// The extraction loop over the segmentation stream: windows through the filter bank in
// batches, one mask per local speaker, embeddings per accepted mask, PLDA projection in batches.
#include <algorithm>
#include <chrono>
#include <cmath>
#include <map>
#include <optional>

#include "kestrune/diarizer/offline/extraction/offline_embedding_extractor.hpp"
#include "kestrune/diarizer/offline/extraction/weight_interpolation.hpp"
#include "kestrune/diarizer/offline/offline_diarization_error.hpp"
#include "kestrune/shared/domain_error.hpp"
#include "kestrune/shared/elapsed_time.hpp"
#include "platform/base/number_description.hpp"

namespace kestrune::diarizer {

namespace {

using Clock = std::chrono::steady_clock;
using platform::ml::MultiArrayDataType;
using platform::fixedText;

constexpr float activeWeight = 0.001f;

struct OfflineChunkBatchInfo {
    std::int64_t chunkIndex = 0;
    double chunkOffsetSeconds = 0;
    double frameDuration = 0;
    std::vector<std::vector<float>> speakerWeights;
};

struct CachedSpeakerEmbedding {
    std::vector<float> mask;
    std::vector<float> embedding;
};

float dot(const std::vector<float>& a, const std::vector<float>& b) {
    float sum = 0;
    for (std::size_t i = 0; i < a.size(); ++i) sum += a[i] * b[i];
    return sum;
}

float sum(const std::vector<float>& values) {
    float total = 0;
    for (const float value : values) total += value;
    return total;
}

std::string perUnit(double total, std::int64_t count) {
    return fixedText(count > 0 ? total / static_cast<double>(count) : 0.0, 3);
}

}  // namespace

std::vector<TimedEmbedding> OfflineEmbeddingExtractor::extractEmbeddings(
    const AudioSampleSource& audioSource, const AsyncThrowingStream<SegmentationChunk>& segmentationStream,
    std::stop_token stop) const {
    const auto& embeddingConfig = config_.embedding;
    const std::int64_t samplesPerWindow = config_.samplesPerWindow();
    const double windowDuration = config_.segmentation.windowDurationSeconds;
    const auto sampleRate = static_cast<double>(config_.segmentation.sampleRate);
    const auto fbankBatchSize = static_cast<std::size_t>(std::min<std::int64_t>(modelBatchLimit_, 32));
    const auto projectionBatchSize =
        static_cast<std::size_t>(std::max<std::int64_t>(std::min(modelBatchLimit_, embeddingConfig.batchSize), 1));
    const bool maskSimilarity = embeddingConfig.skipStrategy.kind == OfflineDiarizerConfig::EmbeddingSkipStrategy::Kind::maskSimilarity;
    const float similarityThreshold = embeddingConfig.skipStrategy.threshold;

    std::vector<TimedEmbedding> output;
    output.reserve(static_cast<std::size_t>(std::max<std::int64_t>(8 * embeddingConfig.batchSize, 0)));
    std::vector<MultiArray> waitingInputs;
    std::vector<OfflineChunkBatchInfo> waitingInfo;
    waitingInputs.reserve(fbankBatchSize);
    waitingInfo.reserve(fbankBatchSize);
    std::vector<TimedEmbedding> pending;
    std::vector<std::vector<float>> pendingEmbeddings;
    pending.reserve(projectionBatchSize);
    pendingEmbeddings.reserve(projectionBatchSize);
    std::map<std::int64_t, CachedSpeakerEmbedding> slotCache;
    std::vector<float> window(static_cast<std::size_t>(std::max<std::int64_t>(samplesPerWindow, 0)), 0.0f);
    const std::int64_t totalSamples = audioSource.sampleCount();

    std::int64_t windows = 0, fbankBatches = 0, projectionBatches = 0, projected = 0, maskEvaluations = 0;
    std::int64_t validMasks = 0, fallbackMasks = 0, emptyMasks = 0, skipped = 0;
    double activeFrameSum = 0;
    Clock::duration fbankTime{}, maskTime{}, resampleTime{}, embeddingTime{}, projectionTime{};

    try {
        performEmbeddingWarmup();
    } catch (const std::exception& error) {
        logger_.debug(std::string("Embedding warmup skipped due to error: ") + error.what());
    }

    const auto project = [&] {
        const auto started = Clock::now();
        const auto rows = pldaTransform_.transform(pendingEmbeddings, stop);
        projectionTime += Clock::now() - started;
        ++projectionBatches;
        projected += static_cast<std::int64_t>(rows.size());
        if (rows.size() != pending.size()) {
            throw OfflineDiarizationError::processingFailed("PldaRho batch size mismatch (expected " +
                                                            std::to_string(pending.size()) + ", got " +
                                                            std::to_string(rows.size()) + ")");
        }
        for (std::size_t i = 0; i < pending.size(); ++i) {
            pending[i].rho128 = rows[i];
            output.push_back(std::move(pending[i]));
        }
        pending.clear();
        pendingEmbeddings.clear();
    };

    const auto processSpeaker = [&](const OfflineChunkBatchInfo& info, const MultiArray& features,
                                    const std::vector<float>& rawMask, const std::vector<bool>& overlapped,
                                    float minimumActiveFrames, std::int64_t slot) {
        const auto frames = static_cast<std::int64_t>(rawMask.size());
        auto maskStarted = Clock::now();
        const float rawSum = sum(rawMask);
        const auto reject = [&] {
            ++emptyMasks;
        };
        if (!(rawSum > 0)) {
            maskTime += Clock::now() - maskStarted;
            return reject();
        }
        std::vector<float> cleaned = rawMask;
        if (embeddingConfig.excludeOverlap) {
            for (std::int64_t f = 0; f < frames; ++f) {
                if (overlapped[static_cast<std::size_t>(f)]) cleaned[static_cast<std::size_t>(f)] = 0;
            }
        }
        const float cleanSum = sum(cleaned);
        if (cleanSum < 0.2f * static_cast<float>(frames)) {
            maskTime += Clock::now() - maskStarted;
            return reject();
        }
        std::vector<float> mask;
        float active = 0;
        if (cleanSum >= minimumActiveFrames) {
            mask = std::move(cleaned);
            active = cleanSum;
        } else {
            mask = rawMask;
            active = rawSum;
            ++fallbackMasks;
        }
        maskTime += Clock::now() - maskStarted;
        if (!(active > 0)) return reject();

        const auto resampleStarted = Clock::now();
        std::vector<float> weights = static_cast<std::int64_t>(mask.size()) == weightFrameCount_
                                         ? mask
                                         : WeightInterpolation::InterpolationCoefficients(frames, weightFrameCount_).interpolate(mask);
        const auto resampled = Clock::now();
        resampleTime += resampled - resampleStarted;
        if (!(sum(weights) > 0)) return reject();

        std::optional<std::vector<float>> embedding;
        if (maskSimilarity) {
            const auto cached = slotCache.find(slot);
            if (cached != slotCache.end()) {
                bool reuse = similarityThreshold <= 0;
                if (cached->second.mask.size() == mask.size() && !mask.empty()) {
                    const float denominator = std::sqrt(dot(mask, mask)) * std::sqrt(dot(cached->second.mask, cached->second.mask));
                    if (denominator > 0) reuse = dot(mask, cached->second.mask) / denominator >= similarityThreshold;
                }
                if (reuse) {
                    embedding = cached->second.embedding;
                    ++skipped;
                }
            }
        }
        if (!embedding) {
            embedding = runEmbeddingModel(features, prepareWeightsInput(weights));
            embeddingTime += Clock::now() - resampled;
            if (maskSimilarity) slotCache[slot] = {mask, *embedding};
        }

        std::int64_t startFrame = -1, endFrame = -1;
        for (std::int64_t f = 0; f < frames; ++f) {
            if (mask[static_cast<std::size_t>(f)] > activeWeight) {
                if (startFrame < 0) startFrame = f;
                endFrame = f;
            }
        }
        if (startFrame < 0) startFrame = 0;
        if (endFrame < 0) endFrame = startFrame;
        ++validMasks;
        TimedEmbedding entry;
        entry.chunkIndex = info.chunkIndex;
        entry.speakerIndex = slot;
        entry.startFrame = startFrame;
        entry.endFrame = endFrame;
        entry.startTime = info.chunkOffsetSeconds + static_cast<double>(startFrame) * info.frameDuration;
        entry.endTime = info.chunkOffsetSeconds + static_cast<double>(endFrame + 1) * info.frameDuration;
        entry.frameWeights = std::move(mask);
        entry.embedding256 = *embedding;
        pending.push_back(std::move(entry));
        pendingEmbeddings.push_back(std::move(*embedding));
        if (pending.size() == projectionBatchSize) project();
        activeFrameSum += active;
    };

    const auto processChunk = [&](const OfflineChunkBatchInfo& info, const MultiArray& features) {
        const auto frames = static_cast<std::int64_t>(info.speakerWeights.size());
        const auto speakers = frames > 0 ? static_cast<std::int64_t>(info.speakerWeights.front().size()) : 0;
        if (frames == 0 || speakers == 0) return;
        const float minimumActiveFrames =
            info.frameDuration > 0
                ? std::max(1.0f, static_cast<float>(std::ceil(embeddingConfig.minSegmentDurationSeconds / info.frameDuration)))
                : 1.0f;
        std::vector<bool> overlapped(static_cast<std::size_t>(frames), false);
        if (embeddingConfig.excludeOverlap) {
            for (std::int64_t f = 0; f < frames; ++f) {
                int count = 0;
                for (const float weight : info.speakerWeights[static_cast<std::size_t>(f)]) count += weight > activeWeight ? 1 : 0;
                overlapped[static_cast<std::size_t>(f)] = count >= 2;
            }
        }
        // Row-major frames x speakers, transposed so that row s holds speaker s in every frame.
        const auto rowMajor = memoryOptimizer_->getPooledBuffer(
            "offline_embedding_row_major_" + std::to_string(frames) + "_" + std::to_string(speakers), {frames, speakers},
            MultiArrayDataType::Float32);
        const auto transposed = memoryOptimizer_->getPooledBuffer(
            "offline_embedding_transposed_" + std::to_string(speakers) + "_" + std::to_string(frames), {speakers, frames},
            MultiArrayDataType::Float32);
        rowMajor.fill(0);
        float* rows = rowMajor.data<float>();
        const std::int64_t rowStride = rowMajor.strides()[0];
        for (std::int64_t f = 0; f < frames; ++f) {
            const auto& row = info.speakerWeights[static_cast<std::size_t>(f)];
            // A shorter row counts its missing weights as 0.
            for (std::int64_t s = 0; s < speakers && s < static_cast<std::int64_t>(row.size()); ++s) {
                rows[f * rowStride + s] = row[static_cast<std::size_t>(s)];
            }
        }
        float* columns = transposed.data<float>();
        const std::int64_t columnStride = transposed.strides()[0];
        for (std::int64_t f = 0; f < frames; ++f) {
            for (std::int64_t s = 0; s < speakers; ++s) columns[s * columnStride + f] = rows[f * rowStride + s];
        }
        for (std::int64_t s = 0; s < speakers; ++s) {
            const std::vector<float> rawMask(columns + s * columnStride, columns + s * columnStride + frames);
            processSpeaker(info, features, rawMask, overlapped, minimumActiveFrames, s);
        }
        maskEvaluations += speakers;
    };

    const auto runFbank = [&] {
        const auto started = Clock::now();
        const auto features = runFbankBatch(waitingInputs);
        fbankTime += Clock::now() - started;
        ++fbankBatches;
        if (features.size() != waitingInfo.size()) {
            // runFbankBatch checks the count itself; this guard cannot be reached through it.
            throw OfflineDiarizationError::processingFailed("FBANK batch produced mismatched output count (" +
                                                            std::to_string(features.size()) + " vs " +
                                                            std::to_string(waitingInfo.size()) + ")");
        }
        for (std::size_t i = 0; i < waitingInfo.size(); ++i) processChunk(waitingInfo[i], features[i]);
        if (maskSimilarity) slotCache.clear();
        waitingInputs.clear();
        waitingInfo.clear();
    };

    while (auto chunk = segmentationStream.next()) {
        if (stop.stop_requested()) throw CancellationError();
        const auto frames = static_cast<std::int64_t>(chunk->speakerWeights.size());
        if (frames == 0) continue;
        const double frameDuration =
            chunk->frameDuration > 0 ? chunk->frameDuration : windowDuration / static_cast<double>(frames);
        const double windowStart = std::isfinite(chunk->chunkOffsetSeconds)
                                       ? chunk->chunkOffsetSeconds
                                       : static_cast<double>(chunk->chunkIndex) * windowDuration;
        const double rounded = std::round(windowStart * sampleRate);
        const std::int64_t startSample =
            rounded >= static_cast<double>(totalSamples) ? totalSamples
            : rounded <= 0                               ? 0
                                                         : static_cast<std::int64_t>(rounded);
        const std::int64_t endSample = std::min(totalSamples, startSample + samplesPerWindow);
        if (endSample <= startSample) continue;
        std::fill(window.begin(), window.end(), 0.0f);
        audioSource.copySamples(window.data(), startSample, samplesPerWindow);
        waitingInputs.push_back(prepareFbankInput(window.data(), endSample - startSample));
        ++windows;
        waitingInfo.push_back({chunk->chunkIndex, windowStart, frameDuration, std::move(chunk->speakerWeights)});
        if (waitingInfo.size() == fbankBatchSize) runFbank();
    }
    if (!waitingInfo.empty()) runFbank();
    if (!pending.empty()) project();

    if (validMasks >= 1) {
        logger_.debug("Embedding masks generated: " + std::to_string(output.size()) + " (meanActiveFrames=" +
                      fixedText(activeFrameSum / static_cast<double>(validMasks), 2) + ", fallbackMasks=" +
                      std::to_string(fallbackMasks) + ", emptyMasks=" + std::to_string(emptyMasks) + ")");
    } else {
        logger_.debug("Embedding extractor produced no valid speaker masks");
    }
    if (windows > 0) {
        const double t1 = millisecondsIn(fbankTime), t2 = millisecondsIn(maskTime), t3 = millisecondsIn(resampleTime),
                     t4 = millisecondsIn(embeddingTime), t5 = millisecondsIn(projectionTime);
        std::string line = "Embedding timings: fbankTotal=" + fixedText(t1, 2) + "ms (perWindow=" + perUnit(t1, windows) +
                           "ms), maskPrepTotal=" + fixedText(t2, 2) + "ms (perEval=" + perUnit(t2, maskEvaluations) +
                           "ms), resampleTotal=" + fixedText(t3, 2) + "ms (perValid=" + perUnit(t3, validMasks) +
                           "ms), embeddingTotal=" + fixedText(t4, 2) + "ms (perValid=" + perUnit(t4, validMasks) +
                           "ms), pldaTotal=" + fixedText(t5, 2) + "ms (perValid=" + perUnit(t5, validMasks) +
                           "ms), batches(fbank=" + std::to_string(fbankBatches) + ", plda=" +
                           std::to_string(projectionBatches) + ")";
        if (skipped >= 1) line += ", skipped=" + std::to_string(skipped) + "/" + std::to_string(validMasks);
        logger_.debug(line);
        emitProfileLog(line);
    }
    return output;
}

std::vector<TimedEmbedding> OfflineEmbeddingExtractor::extractEmbeddings(std::span<const float> audio,
                                                                         const SegmentationOutput& segmentation,
                                                                         std::stop_token stop) const {
    const ArrayAudioSampleSource source(std::vector<float>(audio.begin(), audio.end()));
    auto [stream, continuation] = AsyncThrowingStream<SegmentationChunk>::make();
    for (std::int64_t c = 0; c < segmentation.numChunks; ++c) {
        const auto index = static_cast<std::size_t>(c);
        if (index >= segmentation.speakerWeights.size() || segmentation.speakerWeights[index].empty()) continue;
        SegmentationChunk chunk;
        chunk.chunkIndex = c;
        chunk.chunkOffsetSeconds = index < segmentation.chunkOffsets.size()
                                       ? segmentation.chunkOffsets[index]
                                       : config_.segmentation.windowDurationSeconds * static_cast<double>(c);
        chunk.frameDuration = segmentation.frameDuration;
        if (index < segmentation.logProbs.size()) chunk.logProbs = segmentation.logProbs[index];
        chunk.speakerWeights = segmentation.speakerWeights[index];
        continuation.yield(std::move(chunk));
    }
    continuation.finish();
    return extractEmbeddings(source, stream, stop);
}

}  // namespace kestrune::diarizer
