#include "kestrune/diarizer/core/diarizer_manager.hpp"

#include <algorithm>
#include <chrono>
#include <cmath>

#include "kestrune/diarizer/segmentation/audio_validation.hpp"
#include "kestrune/shared/diarizer_error.hpp"
#include "kestrune/shared/elapsed_time.hpp"

namespace kestrune::diarizer {
namespace {

using Clock = std::chrono::steady_clock;
constexpr std::size_t slots = SegmentationProcessor::slotCount;

}  // namespace

DiarizerManager::DiarizerManager(DiarizerConfig config)
    : speakerManager(config.clusteringThreshold * 1.2f, config.clusteringThreshold * 0.8f, config.minSpeechDuration,
                     config.minEmbeddingUpdateDuration),
      config_(config) {}

std::shared_ptr<const platform::ml::Model> DiarizerManager::segmentationModel() const {
    return models_ ? models_->segmentationModel : nullptr;
}

void DiarizerManager::initialize(DiarizerModels models) {
    logger_.info("Initializing diarization system");
    embeddingExtractor = std::make_shared<EmbeddingExtractor>(models.embeddingModel);
    logger_.info("EmbeddingExtractor initialized with embedding model");
    models_ = std::move(models);
}

void DiarizerManager::cleanup() {
    models_.reset();
    logger_.info("Diarization resources cleaned up");
}

bool DiarizerManager::validateEmbedding(const std::vector<float>& embedding) const {
    return AudioValidation::validateEmbedding(embedding);
}

AudioValidationResult DiarizerManager::validateAudio(std::span<const float> samples) const {
    return AudioValidation::validateAudio(samples);
}

void DiarizerManager::initializeKnownSpeakers(const std::vector<Speaker>& speakers) {
    speakerManager.initializeKnownSpeakers(speakers, SpeakerInitializationMode::skip, true);
}

std::vector<float> DiarizerManager::extractSpeakerEmbedding(std::span<const float> samples) const {
    if (!embeddingExtractor || !models_) throw DiarizerError::notInitialized();
    const auto* output = models_->segmentationModel->modelDescription().output("segments");
    if (!output || !output->multiArrayConstraint || output->multiArrayConstraint->shape.size() < 2)
        throw DiarizerError::processingFailed("Cannot determine segmentation frame count from model output shape");
    const auto frames = static_cast<std::size_t>(output->multiArrayConstraint->shape[1]);
    auto embeddings = embeddingExtractor->getEmbeddings(samples, {std::vector<float>(frames, 1.0f)}, 10.0f);
    if (embeddings.empty()) throw DiarizerError::embeddingExtractionFailed();
    return std::move(embeddings.front());
}

DiarizationResult DiarizerManager::performCompleteDiarization(std::span<const float> samples,
                                                              std::int64_t sampleRate, double atTime,
                                                              const ProgressHandler& progressHandler) {
    if (!models_) throw DiarizerError::notInitialized();
    const auto rate = static_cast<double>(sampleRate);
    // Whole seconds, halves away from zero: 10.4 s gives 10 s chunks, 10.5 s gives 11 s.
    const auto chunkSize = sampleRate * static_cast<std::int64_t>(std::round(config_.chunkDuration));
    const auto overlap = sampleRate * static_cast<std::int64_t>(std::round(config_.chunkOverlap));
    const std::int64_t step = chunkSize - overlap;
    if (step <= 0)
        throw DiarizerError::processingFailed("Chunk overlap must be shorter than the chunk duration");
    // The segmentation model sees only its first 160,000 samples: the rest of a longer chunk
    // would be left undiarized.
    if (chunkSize > modelInputSamples)
        throw DiarizerError::processingFailed("Chunks of " + std::to_string(chunkSize) +
                                              " samples exceed the " + std::to_string(modelInputSamples) +
                                              " samples the segmentation model can diarize");

    std::vector<float> chunkBuffer(static_cast<std::size_t>(std::max<std::int64_t>(chunkSize, 1)), 0.0f);
    const auto total = static_cast<std::int64_t>(samples.size());
    DiarizationResult result;
    ChunkTimings sums;
    for (std::int64_t start = 0; start < total; start += step) {
        const auto length = std::min(chunkSize, total - start);
        const double offset = atTime + static_cast<double>(start) / rate;
        ChunkTimings timings;
        auto segments = processChunkWithSpeakerTracking(samples.subspan(static_cast<std::size_t>(start),
                                                                        static_cast<std::size_t>(length)),
                                                        offset, *models_, chunkSize, chunkBuffer, timings);
        result.segments.insert(result.segments.end(), segments.begin(), segments.end());
        if (progressHandler)
            progressHandler(static_cast<double>(std::min(start + step, total)) / static_cast<double>(total));
        sums.segmentation += timings.segmentation;
        sums.embeddingExtraction += timings.embeddingExtraction;
        sums.speakerClustering += timings.speakerClustering;
    }
    if (progressHandler) progressHandler(1.0);
    const auto postStart = Clock::now();
    const double postProcessing = secondsSince(postStart);

    if (config_.debugMode) {
        std::map<std::string, std::vector<float>> database;
        for (const auto& [id, speaker] : speakerManager.speakerDatabase) database[id] = speaker.currentEmbedding;
        result.speakerDatabase = std::move(database);
        result.timings = PipelineTimings(models_->compilationDuration, 0, sums.segmentation,
                                         sums.embeddingExtraction, sums.speakerClustering, postProcessing);
    }
    return result;
}

std::vector<TimedSpeakerSegment> DiarizerManager::processChunkWithSpeakerTracking(
    std::span<const float> chunk, double chunkOffset, const DiarizerModels& models, std::int64_t chunkSize,
    std::vector<float>& chunkBuffer, ChunkTimings& timings) {
    auto clock = Clock::now();
    const auto size = static_cast<std::size_t>(chunkSize);
    const auto n = std::min(chunk.size(), size);
    if (chunkBuffer.size() != size) chunkBuffer.assign(size, 0.0f);
    std::fill(chunkBuffer.begin(), chunkBuffer.end(), 0.0f);
    std::copy_n(chunk.begin(), n, chunkBuffer.begin());
    const std::span<const float> buffer(chunkBuffer.data(), size);

    const auto segmentation =
        segmentationProcessor_.getSegments(buffer, *models.segmentationModel, modelInputSamples).segments;
    timings.segmentation = secondsSince(clock);
    const auto& frames = segmentation.at(0);
    if (frames.empty()) throw DiarizerError::processingFailed("Segmentation produced no frames");

    clock = Clock::now();
    if (!embeddingExtractor) throw DiarizerError::notInitialized();
    // Frames where two or more slots speak are left out of every mask.
    std::vector<std::vector<float>> masks(slots, std::vector<float>(frames.size(), 0.0f));
    for (std::size_t f = 0; f < frames.size(); ++f) {
        float sum = 0;
        for (float value : frames[f]) sum += value;
        if (sum < 2.0f)
            for (std::size_t k = 0; k < slots; ++k) masks[k][f] = frames[f][k];
    }
    const auto embeddings = embeddingExtractor->getEmbeddings(buffer, masks, config_.minActiveFramesCount);
    if (embeddings.size() < slots) throw DiarizerError::processingFailed("Fewer embeddings than speaker slots");
    timings.embeddingExtraction = secondsSince(clock);

    clock = Clock::now();
    const auto activities = calculateSpeakerActivities(segmentation);
    std::vector<std::string> speakerIds;
    for (std::size_t k = 0; k < slots; ++k) {
        std::string id;
        if (activities[k] > config_.minActiveFramesCount && AudioValidation::validateEmbedding(embeddings[k])) {
            const auto duration = static_cast<float>(activities[k] * frameStep);
            if (const auto speaker = speakerManager.assignSpeaker(embeddings[k], duration)) id = speaker->id;
        }
        speakerIds.push_back(std::move(id));
    }
    timings.speakerClustering = secondsSince(clock);

    return createTimedSegments(segmentation, {chunkOffset, frameDuration, frameStep}, embeddings, speakerIds,
                               activities);
}

std::vector<float> DiarizerManager::calculateSpeakerActivities(const DecodedSegmentation& segments) {
    std::vector<float> activities(slots, 0.0f);
    for (const auto& frame : segments.at(0))
        for (std::size_t k = 0; k < slots; ++k) activities[k] += frame[k];
    return activities;
}

std::vector<TimedSpeakerSegment> DiarizerManager::createTimedSegments(
    const DecodedSegmentation& binarizedSegments, const SlidingWindow& window,
    const std::vector<std::vector<float>>& embeddings, const std::vector<std::string>& speakerIds,
    const std::vector<float>& speakerActivities) const {
    const auto& frames = binarizedSegments.at(0);
    const std::size_t F = frames.size();
    std::vector<TimedSpeakerSegment> segments;
    for (std::size_t k = 0; k < slots; ++k) {
        if (speakerActivities[k] < config_.minActiveFramesCount) continue;
        const auto keep = [&](std::size_t first, std::size_t end) {
            const double startTime = window.start + window.step * static_cast<double>(first);
            const double endTime = window.start + window.step * static_cast<double>(end);
            const auto& embedding = embeddings[k];
            if (speakerIds[k].empty() || embedding.empty() ||
                static_cast<float>(endTime - startTime) < config_.minSpeechDuration)
                return;
            float norm = 0;
            for (float value : embedding) norm += value * value;
            norm = std::sqrt(norm);
            const float quality = speakerActivities[k] / static_cast<float>(end - first) * std::min(norm / 10.0f, 1.0f);
            segments.emplace_back(speakerIds[k], embedding, static_cast<float>(startTime),
                                  static_cast<float>(endTime), quality);
        };
        bool open = false;
        std::size_t first = 0;
        for (std::size_t f = 0; f < F; ++f) {
            bool othersActive = false;
            for (std::size_t j = 0; j < slots; ++j)
                if (j != k && frames[f][j] > 0.3f) othersActive = true;
            const bool active = othersActive ? frames[f][k] > 0.15f : frames[f][k] > 0.3f;
            if (active && !open) {
                open = true;
                first = f;
            } else if (!active && open) {
                open = false;
                keep(first, f);
            }
        }
        if (open) keep(first, F);
    }
    std::stable_sort(segments.begin(), segments.end(), [](const TimedSpeakerSegment& a, const TimedSpeakerSegment& b) {
        return a.startTimeSeconds < b.startTimeSeconds;
    });
    return segments;
}

}  // namespace kestrune::diarizer
