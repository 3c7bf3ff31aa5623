// Turns audio into speaker embeddings with two models: the filter bank (FBank: one window of
// samples to features) and the embedding model (features plus a per-frame weight mask to 256
// values). Construction reads both models' descriptions and derives the input shapes, falling
// back to a 10 s window and 589 weight frames where a model leaves a size open.
//
//   OfflineEmbeddingExtractor extractor(models.fbankModel, models.embeddingModel,
//                                       PLDATransform(models.pldaRhoModel, models.pldaPsi), config);
//   auto embeddings = extractor.extractEmbeddings(source, chunkStream, stop);
//
// Copies share the models and the pool of aligned arrays; one extraction at a time per pool.
#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <stop_token>
#include <string>
#include <string_view>
#include <vector>

#include "kestrune/diarizer/offline/extraction/plda_transform.hpp"
#include "kestrune/diarizer/offline/extraction/timed_embedding.hpp"
#include "kestrune/diarizer/offline/offline_diarizer_config.hpp"
#include "kestrune/diarizer/offline/segmentation/segmentation_output.hpp"
#include "kestrune/shared/ane_memory_optimizer.hpp"
#include "kestrune/shared/app_logger.hpp"
#include "kestrune/shared/async_throwing_stream.hpp"
#include "kestrune/shared/audio_sample_source.hpp"
#include "platform/ml/model.hpp"

namespace kestrune::diarizer {

class OfflineEmbeddingExtractor {
public:
    using MultiArray = platform::ml::MultiArray;
    using Shape = std::vector<std::int64_t>;

    static constexpr std::int64_t defaultWeightFrames = 589;

    // Models without the features the pipeline needs are refused: the reason is logged at
    // error level and thrown as OfflineDiarizationError::processingFailed.
    OfflineEmbeddingExtractor(std::shared_ptr<platform::ml::Model> fbankModel,
                              std::shared_ptr<platform::ml::Model> embeddingModel, PLDATransform pldaTransform,
                              OfflineDiarizerConfig config);

    // Sizes from a model's declared constraint (nullptr: none).
    static std::int64_t resolveElementCount(const platform::ml::MultiArrayConstraint* constraint, std::int64_t fallback);
    static std::int64_t dimensionHint(const platform::ml::MultiArrayConstraint* constraint);
    static Shape sanitizedShape(const platform::ml::MultiArrayConstraint* constraint, const Shape& fallback);
    static Shape sanitizedShape(const Shape& shape, const Shape& fallback);

    // A new zero-padded FBank input holding the first `length` samples.
    MultiArray prepareFbankInput(const float* chunkPointer, std::int64_t length) const;
    // One FBank output per input, in order, from one batched prediction.
    std::vector<MultiArray> runFbankBatch(const std::vector<MultiArray>& audioArrays) const;
    MultiArray runFbankModel(const MultiArray& audioArray) const;
    // A new zero-padded weights input holding the mask.
    MultiArray prepareWeightsInput(const std::vector<float>& weights) const;
    std::vector<float> runEmbeddingModel(const MultiArray& fbankFeatures, const MultiArray& weightsArray) const;
    // The embedding of the samples between two times, laid at the start of one window.
    std::vector<float> embedSpan(const AudioSampleSource& audioSource, double startSeconds, double endSeconds) const;
    // One throw-away run of both models on zeros.
    void performEmbeddingWarmup() const;
    // "[Profiling] <message>" on standard error.
    static void emitProfileLog(std::string_view message);

    // Every local speaker of every window that speaks long enough alone, in window order then
    // slot order. The stream's error, a stop request (CancellationError) or a model error ends
    // the call with that error.
    std::vector<TimedEmbedding> extractEmbeddings(const AudioSampleSource& audioSource,
                                                  const AsyncThrowingStream<SegmentationChunk>& segmentationStream,
                                                  std::stop_token stop = {}) const;
    // The same over samples in memory and a finished segmentation.
    std::vector<TimedEmbedding> extractEmbeddings(std::span<const float> audio, const SegmentationOutput& segmentation,
                                                  std::stop_token stop = {}) const;

    const Shape& fbankInputShape() const { return fbankInputShape_; }
    const Shape& weightInputShape() const { return weightInputShape_; }
    std::int64_t audioSampleCount() const { return audioSampleCount_; }
    std::int64_t weightFrameCount() const { return weightFrameCount_; }
    std::int64_t modelBatchLimit() const { return modelBatchLimit_; }
    const PLDATransform& pldaTransform() const { return pldaTransform_; }
    const OfflineDiarizerConfig& config() const { return config_; }

private:
    std::shared_ptr<platform::ml::Model> fbankModel_;
    std::shared_ptr<platform::ml::Model> embeddingModel_;
    PLDATransform pldaTransform_;
    OfflineDiarizerConfig config_;
    AppLogger logger_{"OfflineEmbedding"};
    std::shared_ptr<ANEMemoryOptimizer> memoryOptimizer_;
    std::string fbankInputName_;
    std::string fbankOutputName_;
    std::string fbankFeatureName_;
    std::string weightInputName_;
    Shape fbankInputShape_;
    Shape weightInputShape_;
    std::int64_t audioSampleCount_ = 1;
    std::int64_t weightFrameCount_ = 1;
    std::int64_t modelBatchLimit_ = 1;
    std::string embeddingOutputName_;
};

}  // namespace kestrune::diarizer
