#include "kestrune/diarizer/offline/offline_diarizer_config.hpp"

#include "kestrune/diarizer/offline/offline_diarization_error.hpp"
#include "platform/base/number_description.hpp"
#include "platform/base/sample_count.hpp"

namespace kestrune::diarizer {

namespace {

OfflineDiarizationError invalid(const std::string& problem) {
    return OfflineDiarizationError::invalidConfiguration(problem);
}

}  // namespace

OfflineDiarizerConfig::OfflineDiarizerConfig(Segmentation segmentation, Embedding embedding, Clustering clustering,
                                             VBx vbx, PostProcessing postProcessing, ZeroVoteReembed zeroVoteReembed,
                                             Export exportSettings, bool exposeChunkEmbeddings)
    : segmentation(segmentation),
      embedding(embedding),
      clustering(clustering),
      vbx(vbx),
      postProcessing(postProcessing),
      zeroVoteReembed(zeroVoteReembed),
      exportSettings(std::move(exportSettings)),
      exposeChunkEmbeddings(exposeChunkEmbeddings) {}

OfflineDiarizerConfig::OfflineDiarizerConfig(
    double clusteringThreshold, double Fa, double Fb, double windowDuration, std::int64_t sampleRate,
    double segmentationStepRatio, std::int64_t embeddingBatchSize, bool embeddingExcludeOverlap,
    EmbeddingSkipStrategy embeddingSkipStrategy, double minSegmentDuration, double minGapDuration,
    bool exclusiveSegments, float speechOnsetThreshold, float speechOffsetThreshold, double segmentationMinDurationOn,
    double segmentationMinDurationOff, std::int64_t maxVBxIterations, double convergenceTolerance,
    std::optional<std::string> embeddingExportPath)
    : segmentation{windowDuration,     sampleRate,           segmentationMinDurationOn, segmentationMinDurationOff,
                   segmentationStepRatio, speechOnsetThreshold, speechOffsetThreshold},
      embedding{embeddingBatchSize, embeddingExcludeOverlap, minSegmentDuration, embeddingSkipStrategy},
      clustering{clusteringThreshold, Fa, Fb, std::nullopt, std::nullopt, std::nullopt, true},
      vbx{maxVBxIterations, convergenceTolerance},
      postProcessing{minGapDuration, exclusiveSegments},
      zeroVoteReembed(ZeroVoteReembed::disabled()),
      exportSettings{std::move(embeddingExportPath)},
      exposeChunkEmbeddings(false) {}

std::int64_t OfflineDiarizerConfig::samplesPerWindow() const {
    return platform::sampleCount(segmentation.windowDurationSeconds, static_cast<double>(segmentation.sampleRate));
}

std::int64_t OfflineDiarizerConfig::samplesPerStep() const {
    const std::int64_t step = platform::wholeSamples(segmentation.stepRatio * static_cast<double>(samplesPerWindow()));
    return step < 1 ? 1 : step;
}

OfflineDiarizerConfig OfflineDiarizerConfig::withSpeakers(std::optional<std::int64_t> min,
                                                          std::optional<std::int64_t> max) const {
    OfflineDiarizerConfig copy = *this;
    copy.clustering.minSpeakers = min;
    copy.clustering.maxSpeakers = max;
    copy.clustering.numSpeakers.reset();
    return copy;
}

OfflineDiarizerConfig OfflineDiarizerConfig::withSpeakers(std::int64_t exactly) const {
    OfflineDiarizerConfig copy = *this;
    copy.clustering.minSpeakers.reset();
    copy.clustering.maxSpeakers.reset();
    copy.clustering.numSpeakers = exactly;
    return copy;
}

// Every test is written so that a NaN fails it.
void OfflineDiarizerConfig::validate() const {
    using platform::numberDescription;
    const auto& c = clustering;
    const auto& s = segmentation;
    if (!(c.threshold > 0 && c.threshold <= 2)) {
        throw invalid("clustering.threshold must be within (0, 2], got " + numberDescription(c.threshold));
    }
    if (!(c.warmStartFa > 0 && c.warmStartFb > 0)) {
        throw invalid("clustering warm-start Fa/Fb must be positive (Fa=" + numberDescription(c.warmStartFa) +
                      ", Fb=" + numberDescription(c.warmStartFb) + ")");
    }
    if (!(s.windowDurationSeconds > 0)) {
        throw invalid("segmentation.windowDurationSeconds must be positive, got " +
                      numberDescription(s.windowDurationSeconds));
    }
    if (s.sampleRate < 1) throw invalid("sampleRate must be positive");
    if (!(s.stepRatio > 0 && s.stepRatio <= 1)) {
        throw invalid("segmentation.stepRatio must be within (0, 1], got " + numberDescription(s.stepRatio));
    }
    if (embedding.batchSize < 1) throw OfflineDiarizationError::invalidBatchSize("embeddingBatchSize must be > 0");
    if (embedding.batchSize > 32) {
        throw OfflineDiarizationError::invalidBatchSize("embeddingBatchSize must be <= 32 to fit PLDA batch limits");
    }
    if (vbx.maxIterations < 1) throw invalid("maxVBxIterations must be > 0, got " + std::to_string(vbx.maxIterations));
    if (!(vbx.convergenceTolerance > 0)) throw invalid("convergenceTolerance must be positive");
    if (!(embedding.minSegmentDurationSeconds >= 0)) throw invalid("embedding.minSegmentDuration must be >= 0");
    if (!(postProcessing.minGapDurationSeconds >= 0)) throw invalid("minGapDuration must be >= 0");
    if (!(zeroVoteReembed.minDurationSeconds >= 0)) {
        throw invalid("zeroVoteReembed.minDurationSeconds must be >= 0, got " +
                      numberDescription(zeroVoteReembed.minDurationSeconds));
    }
    if (!(s.minDurationOn >= 0)) throw invalid("segmentation.minDurationOn must be >= 0");
    if (!(s.minDurationOff >= 0)) throw invalid("segmentation.minDurationOff must be >= 0");
    if (!(s.speechOnsetThreshold >= 0 && s.speechOnsetThreshold <= 1)) {
        throw invalid("speechOnsetThreshold must be within [0, 1], got " + numberDescription(s.speechOnsetThreshold));
    }
    if (!(s.speechOffsetThreshold >= 0 && s.speechOffsetThreshold <= s.speechOnsetThreshold)) {
        throw invalid("speechOffsetThreshold must be within [0, speechOnsetThreshold], got " +
                      numberDescription(s.speechOffsetThreshold));
    }
}

}  // namespace kestrune::diarizer
