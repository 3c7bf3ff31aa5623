#include "kestrune/diarizer/offline/offline_diarizer_manager.hpp"

#include <algorithm>
#include <chrono>
#include <exception>
#include <thread>

#include "kestrune/diarizer/offline/extraction/offline_embedding_extractor.hpp"
#include "kestrune/diarizer/offline/offline_diarization_error.hpp"
#include "kestrune/diarizer/offline/segmentation/offline_segmentation_processor.hpp"
#include "kestrune/shared/async_throwing_stream.hpp"
#include "kestrune/shared/audio_source_factory.hpp"
#include "kestrune/shared/elapsed_time.hpp"
#include "platform/base/locked_field.hpp"
#include "platform/base/number_description.hpp"

namespace kestrune::diarizer {

namespace {

using WallClock = std::chrono::system_clock;

std::shared_ptr<const AudioSampleSource> arraySource(std::span<const float> audio) {
    return std::make_shared<ArrayAudioSampleSource>(std::vector<float>(audio.begin(), audio.end()));
}

// The first failure of either worker; later ones (the other worker's cancellation) are dropped.
class FirstError {
public:
    void record(std::exception_ptr error) {
        std::lock_guard guard(lock_);
        if (!error_) error_ = std::move(error);
    }
    std::exception_ptr get() const {
        std::lock_guard guard(lock_);
        return error_;
    }

private:
    mutable std::mutex lock_;
    std::exception_ptr error_;
};

}  // namespace

OfflineDiarizerManager::OfflineDiarizerManager(OfflineDiarizerConfig config) : config_(std::move(config)) {}

void OfflineDiarizerManager::initialize(OfflineDiarizerModels models) {
    // The warning another platform logs here concerns its own math library; Linux has no such fault.
    {
        std::lock_guard guard(modelsLock_);
        models_ = std::move(models);
    }
    logger_.info("Offline diarizer models initialized");
}

std::optional<OfflineDiarizerModels> OfflineDiarizerManager::models() const {
    return platform::lockedCopy(modelsLock_, models_);
}

DiarizationResult OfflineDiarizerManager::process(std::span<const float> audio, ProgressCallback progressCallback) {
    // The prepared value and its source end with this call, before the caller's samples can.
    return cluster(prepare(std::make_shared<BorrowedAudioSampleSource>(audio), 0, std::move(progressCallback)));
}

DiarizationResult OfflineDiarizerManager::process(std::shared_ptr<const AudioSampleSource> audioSource,
                                                  double audioLoadingSeconds, ProgressCallback progressCallback,
                                                  std::stop_token stop) {
    return cluster(prepare(std::move(audioSource), audioLoadingSeconds, std::move(progressCallback), std::move(stop)));
}

DiarizationResult OfflineDiarizerManager::process(const std::filesystem::path& file, ProgressCallback progressCallback,
                                                  std::stop_token stop) {
    auto loaded = AudioSourceFactory().makeDiskBackedSource(file, config_.segmentation.sampleRate);
    const auto source = std::make_shared<DiskBackedAudioSampleSource>(std::move(loaded.source));
    try {
        auto result = cluster(prepare(source, loaded.loadDuration, std::move(progressCallback), std::move(stop)));
        source->cleanup();
        return result;
    } catch (...) {
        source->cleanup();
        throw;
    }
}

PreparedDiarization OfflineDiarizerManager::prepare(std::span<const float> audio, ProgressCallback progressCallback,
                                                    std::stop_token stop) {
    return prepare(arraySource(audio), 0, std::move(progressCallback), std::move(stop));
}

PreparedDiarization OfflineDiarizerManager::prepare(std::shared_ptr<const AudioSampleSource> audioSource,
                                                    double audioLoadingSeconds, ProgressCallback progressCallback,
                                                    std::stop_token stop) {
    const OfflineDiarizerConfig config = config_;
    config.validate();
    if (!models()) prepareModels(std::nullopt, std::nullopt, false, stop);
    const auto installed = models();
    if (!installed) throw OfflineDiarizationError::modelNotLoaded("offline-diarizer");
    const OfflineDiarizerModels models = *installed;
    const auto started = WallClock::now();

    const std::int64_t sampleCount = audioSource->sampleCount();
    const std::int64_t step = std::max<std::int64_t>(config.samplesPerStep(), 1);
    const int total = static_cast<int>(std::max<std::int64_t>(1, (sampleCount + step - 1) / step));

    auto [stream, continuation] = AsyncThrowingStream<SegmentationChunk>::make();
    using YieldResult = AsyncThrowingStream<SegmentationChunk>::Continuation::YieldResult;
    // Either worker's failure, or the caller's stop, stops both.
    std::stop_source workers;
    const std::stop_callback forward(stop, [&workers] { workers.request_stop(); });
    FirstError firstError;
    std::optional<std::pair<SegmentationOutput, double>> segmentation;
    std::optional<std::pair<std::vector<TimedEmbedding>, double>> embeddings;

    // A failure stops the other worker and ends the stream with the error, in that order, so
    // that the first error is the one kept.
    const auto fail = [&, continuation = continuation](std::exception_ptr error) {
        firstError.record(error);
        workers.request_stop();
        continuation.finish(error);
    };
    {
        std::jthread segmentationWorker([&, source = audioSource, continuation = continuation] {
            try {
                const OfflineSegmentationProcessor processor;
                const auto begin = WallClock::now();
                auto output = processor.process(
                    *source, *models.segmentationModel, config,
                    [&](const SegmentationChunk& chunk) {
                        if (progressCallback) progressCallback(static_cast<int>(chunk.chunkIndex + 1), total);
                        return continuation.yield(chunk) == YieldResult::enqueued ? SegmentationChunkContinuation::proceed
                                                                                  : SegmentationChunkContinuation::stop;
                    },
                    workers.get_token());
                continuation.finish();
                segmentation.emplace(std::move(output), secondsSince(begin));
            } catch (...) {
                fail(std::current_exception());
            }
        });
        std::jthread embeddingWorker([&, source = audioSource, continuation = continuation] {
            try {
                const OfflineEmbeddingExtractor extractor(models.fbankModel, models.embeddingModel,
                                                          PLDATransform(models.pldaRhoModel, models.pldaPsi), config);
                const auto begin = WallClock::now();
                auto list = extractor.extractEmbeddings(*source, stream, workers.get_token());
                embeddings.emplace(std::move(list), secondsSince(begin));
            } catch (...) {
                fail(std::current_exception());
            }
        });
    }  // both joined here
    if (const auto error = firstError.get()) std::rethrow_exception(error);
    if (!segmentation || !embeddings) {
        throw OfflineDiarizationError::processingFailed("Offline preparation workers ended without complete results");
    }

    logger_.debug("Segmentation completed in " + platform::numberDescription(segmentation->second) + "s (async)");
    logger_.debug("Embedding extraction produced " + std::to_string(embeddings->first.size()) + " vectors in " +
                  platform::numberDescription(embeddings->second) + "s (async)");
    PreparedDiarization prepared;
    prepared.audioSource = std::move(audioSource);
    prepared.segmentation = std::move(segmentation->first);
    prepared.timedEmbeddings = std::move(embeddings->first);
    prepared.audioLoadingSeconds = audioLoadingSeconds;
    prepared.segmentationSeconds = segmentation->second;
    prepared.embeddingExtractionSeconds = embeddings->second;
    prepared.prepareWallSeconds = secondsSince(started);
    return prepared;
}

}  // namespace kestrune::diarizer
