// The long-audio road: chunks launched in order onto a pool of recognizers (one thread per
// worker, one chunk per worker at a time), collected as they finish, merged in chunk order.
#include <algorithm>
#include <cmath>
#include <condition_variable>
#include <deque>
#include <exception>
#include <mutex>
#include <thread>

#include "kestrune/asr/parakeet/sliding_window/tdt/asr_manager.hpp"
#include "kestrune/asr/parakeet/sliding_window/tdt/chunk_processor.hpp"
#include "kestrune/asr/parakeet/sliding_window/tdt/decoder/tdt_decoder_state.hpp"
#include "kestrune/asr/shared/cancellation.hpp"
#include "kestrune/asr/shared/encoder_frames.hpp"
#include "kestrune/shared/asr_error.hpp"

namespace kestrune::asr {
namespace {

struct ChunkTask {
    std::int64_t index = 0;
    std::vector<float> samples;
    std::int64_t melContext = 0;
    std::int64_t timingOrigin = 0;
    bool isLastChunk = false;
    std::optional<std::int64_t> suppressionFrame;
    std::int64_t workerIndex = 0;
};

struct TaskResult {
    std::int64_t index = 0;
    TokenTuples tokens;
    std::int64_t workerIndex = 0;
    std::exception_ptr error;
};

TokenTuples decodeChunk(ChunkTask task, AsrManager& worker, std::int64_t decoderLayers,
                        std::optional<Language> language, std::stop_token stopToken) {
    auto state = TdtDecoderState::make(decoderLayers);
    if (task.samples.empty()) return {};
    const auto count = static_cast<std::int64_t>(task.samples.size());
    if (count < modelWindowSamples) task.samples.resize(static_cast<std::size_t>(modelWindowSamples), 0.0f);
    InferencePass pass;
    pass.originalLength = count;
    pass.actualAudioFrames = static_cast<std::int64_t>(std::ceil(static_cast<double>(count - task.melContext) / encoderFrameSamples));
    pass.contextFrameAdjustment = task.melContext / encoderFrameSamples;
    pass.isLastChunk = task.isLastChunk;
    pass.globalFrameOffset = task.timingOrigin / encoderFrameSamples;
    pass.language = language;
    pass.emitTokensAfterGlobalFrame = task.suppressionFrame;
    if (task.suppressionFrame) pass.initialTimeIndexOverride = 0;
    pass.stopToken = stopToken;
    const auto output = worker.executeMLInferenceWithTimings(task.samples, state, pass);
    auto tuples = tokenTuples(output.hypothesis, output.encoderSequenceLength);
    if (!tuples) throw ASRError::processingFailed("Token, timestamp, and confidence arrays are misaligned");
    return *tuples;
}

// The chunks in flight on the pool: one thread per worker, started with its first chunk, takes
// that worker's chunks in launch order and reports each to the launching thread through a queue.
// Destruction stops the chunks still running, drops the ones not started and joins the threads.
class ChunkRunner {
public:
    ChunkRunner(const std::stop_token& caller, std::vector<std::shared_ptr<AsrManager>> workers,
                std::int64_t decoderLayers, std::optional<Language> language)
        : forward_(caller, [this] { stop_.request_stop(); }),
          workers_(std::move(workers)),
          decoderLayers_(decoderLayers),
          language_(language),
          pending_(workers_.size()),
          threads_(workers_.size()) {}
    ~ChunkRunner() {
        stop_.request_stop();
        {
            std::lock_guard guard(lock_);
            closing_ = true;
        }
        work_.notify_all();
        for (auto& thread : threads_)
            if (thread.joinable()) thread.join();
    }
    ChunkRunner(const ChunkRunner&) = delete;
    ChunkRunner& operator=(const ChunkRunner&) = delete;

    void launch(ChunkTask task) {
        const auto worker = std::size_t(task.workerIndex);
        {
            std::lock_guard guard(lock_);
            pending_[worker].push_back(std::move(task));
        }
        if (!threads_[worker].joinable()) threads_[worker] = std::thread([this, worker] { run(worker); });
        work_.notify_all();
    }

    // The next finished chunk; its error is rethrown here, after the others are stopped.
    TaskResult next() {
        std::unique_lock guard(lock_);
        finishedChanged_.wait(guard, [this] { return !finished_.empty(); });
        TaskResult result = std::move(finished_.front());
        finished_.pop_front();
        if (result.error) {
            stop_.request_stop();
            std::rethrow_exception(result.error);
        }
        return result;
    }

private:
    void run(std::size_t worker) {
        while (true) {
            ChunkTask task;
            {
                std::unique_lock guard(lock_);
                work_.wait(guard, [&] { return closing_ || !pending_[worker].empty(); });
                if (closing_) return;
                task = std::move(pending_[worker].front());
                pending_[worker].pop_front();
            }
            TaskResult result{task.index, {}, task.workerIndex, nullptr};
            try {
                result.tokens = decodeChunk(std::move(task), *workers_[worker], decoderLayers_, language_, stop_.get_token());
            } catch (...) {
                result.error = std::current_exception();
            }
            {
                std::lock_guard guard(lock_);
                finished_.push_back(std::move(result));
            }
            finishedChanged_.notify_one();
        }
    }

    std::stop_source stop_;
    std::stop_callback<std::function<void()>> forward_;
    const std::vector<std::shared_ptr<AsrManager>> workers_;
    const std::int64_t decoderLayers_;
    const std::optional<Language> language_;
    std::mutex lock_;
    std::condition_variable work_, finishedChanged_;
    std::vector<std::deque<ChunkTask>> pending_;  // per worker, in launch order
    std::deque<TaskResult> finished_;
    bool closing_ = false;
    std::vector<std::thread> threads_;  // per worker; launched from the one launching thread
};

}  // namespace

std::optional<std::vector<std::shared_ptr<AsrManager>>> ChunkProcessor::makeWorkerPool(AsrManager& recognizer,
                                                                                       std::int64_t count) const {
    if (count < 1) return std::nullopt;
    std::vector<std::shared_ptr<AsrManager>> pool{recognizer.shared_from_this()};
    if (count == 1) return pool;
    for (std::int64_t i = 1; i < count; ++i) {
        auto clone = recognizer.makeWorkerClone();
        if (!clone) return std::nullopt;
        pool.push_back(std::move(clone));
    }
    logger_.debug("ChunkProcessor using worker pool of size " + std::to_string(pool.size()));
    return pool;
}

ASRResult ChunkProcessor::process(AsrManager& recognizer, std::chrono::steady_clock::time_point startTime,
                                  const ProgressHandler& progressHandler, std::optional<Language> language,
                                  std::stop_token stopToken) const {
    const std::int64_t poolSize = std::max<std::int64_t>(1, recognizer.parallelChunkConcurrency());
    const auto workers = makeWorkerPool(recognizer, poolSize)
                             .value_or(std::vector<std::shared_ptr<AsrManager>>{recognizer.shared_from_this()});
    const auto version = recognizer.modelVersion();
    const bool melChunkContext = recognizer.melChunkContext();
    const std::int64_t decoderLayers = version == AsrModelVersion::tdtCtc110m ? 1 : 2;
    const bool v3Family = version && isV3Family(*version);

    if (recognizer.dualDecodeArbitration() && !melChunkContext && v3Family)
        return processWithDualDecodeArbitration(recognizer, workers, decoderLayers, modelWindowSamples, version,
                                                startTime, progressHandler, language, stopToken);

    const auto layout = chunkLayout(melChunkContext, version);
    const std::int64_t chunk = layout.chunkSamples, stride = layout.strideSamples;
    const std::int64_t melContext = layout.melContextSamples, warmupPrefix = layout.warmupPrefixSamples;
    std::vector<ChunkStartDecision> starts;
    if (!version || melChunkContext)
        starts = warmupPrefix > 0 ? silenceAlignedChunkStarts(chunk, stride, true) : regularChunkStarts(stride);
    else
        starts = v3Family || warmupPrefix > 0 ? silenceAlignedChunkStarts(chunk, stride, warmupPrefix > 0)
                                              : regularChunkStarts(stride);
    const bool trimsTail = v3Family || version == AsrModelVersion::tdtJa;
    const std::int64_t speechEnd = trimsTail ? speechEndSamples() : totalSamples_;

    std::vector<std::optional<TokenTuples>> results;
    {
        ChunkRunner runner(stopToken, workers, decoderLayers, language);
        std::deque<std::int64_t> freeWorkers;
        for (std::int64_t i = 0; i < static_cast<std::int64_t>(workers.size()); ++i) freeWorkers.push_back(i);
        std::int64_t inFlight = 0;
        const auto collectNextResult = [&] {
            if (inFlight == 0) return;
            auto result = runner.next();
            results[std::size_t(result.index)] = std::move(result.tokens);
            freeWorkers.push_back(result.workerIndex);
            --inFlight;
        };

        const std::int64_t total = totalSamples_;
        ChunkStartDecision decision = starts.front();
        std::int64_t index = 0;
        while (decision.start < total) {
            checkCancellation(stopToken);
            const std::int64_t start = decision.start;
            const std::int64_t warmupPart = index >= 1 && decision.useWarmupPrefix ? std::min(start, warmupPrefix) : 0;
            std::int64_t prefix = warmupPart;
            const std::int64_t speechLeft = std::min(total, speechEnd) - start;
            if (trimsTail && start + std::max(chunk - warmupPart, encoderFrameSamples) >= total && start > 0 && speechLeft >= 1) {
                // The chunk that reaches the end reaches back so that it still spans nearly a chunk.
                const std::int64_t room = floorToEncoderFrame(chunk - speechLeft);
                if (room >= 1) prefix = std::max(warmupPart, std::min(room, floorToEncoderFrame(start)));
            }
            const std::int64_t chunkEnd = start + std::max(chunk - prefix, encoderFrameSamples);
            std::int64_t readEnd = std::min(chunkEnd, total);
            if (readEnd <= start) break;
            const bool isLastChunk = chunkEnd >= total;
            if (isLastChunk && trimsTail) {
                readEnd = std::min(speechEnd, readEnd);
                if (readEnd <= start) break;
            }

            ChunkTask task;
            task.index = index;
            const std::int64_t leftContext = prefix > 0 ? prefix : (index >= 1 ? melContext : 0);
            task.samples = read(start - leftContext, readEnd - (start - leftContext));
            task.melContext = index >= 1 && prefix == 0 ? melContext : 0;
            task.timingOrigin = prefix > 0 ? start - prefix : start;
            if (prefix > 0) task.suppressionFrame = start / encoderFrameSamples;
            task.isLastChunk = isLastChunk;

            if (freeWorkers.empty()) collectNextResult();
            if (freeWorkers.empty()) {
                task.workerIndex = 0;
            } else {
                task.workerIndex = freeWorkers.front();
                freeWorkers.pop_front();
            }
            results.emplace_back();
            runner.launch(std::move(task));
            ++inFlight;
            ++index;

            if (progressHandler && !isLastChunk)
                progressHandler(std::clamp(static_cast<double>(chunkEnd) / static_cast<double>(total), 0.0, 1.0));
            if (isLastChunk) break;
            decision = index < static_cast<std::int64_t>(starts.size()) ? starts[std::size_t(index)]
                                                                         : ChunkStartDecision{start + stride, false};
            if (freeWorkers.empty() && inFlight > 0) collectNextResult();
        }
        while (inFlight > 0) {
            checkCancellation(stopToken);
            collectNextResult();
        }
    }

    std::vector<TokenTuples> lists;
    for (auto& slot : results)
        if (slot) lists.push_back(std::move(*slot));
    TokenTuples merged;
    if (lists.size() == 1) {
        merged = enforceMonotonicTimestamps(std::move(lists.front()));
    } else if (lists.size() >= 2) {
        const Vocabulary vocabulary = recognizer.vocabulary();
        const auto safeIds = spliceSafeTokenIds(vocabulary);
        const auto caseVariants = caseVariantCanonicalIds(vocabulary);
        merged = lists.front();
        for (std::size_t k = 1; k < lists.size(); ++k) merged = mergeChunks(merged, lists[k], safeIds, caseVariants);
        merged = collapseSeamWordDuplicates(enforceMonotonicTimestamps(std::move(merged)), vocabulary);
        if (merged.size() >= 2 && recognizer.seamGapRepair()) {
            const Vocabulary repairVocabulary = recognizer.vocabulary();
            merged = repairSeamGaps(merged, *workers.front(), decoderLayers, modelWindowSamples,
                                    recognizer.seamGapRepairMinGapSeconds(), adaptiveSpeechRmsThreshold(),
                                    spliceSafeTokenIds(repairVocabulary), repairVocabulary, language, stopToken);
        }
    }
    return assembleResult(recognizer, merged, startTime);
}

}  // namespace kestrune::asr
