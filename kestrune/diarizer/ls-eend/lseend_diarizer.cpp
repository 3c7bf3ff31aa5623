#include "kestrune/diarizer/ls-eend/lseend_diarizer.hpp"

#include <set>

#include "kestrune/diarizer/ls-eend/lseend_error.hpp"

namespace kestrune {

namespace {

diarizer::DiarizerTimelineConfig withModel(diarizer::DiarizerTimelineConfig config, const LSEENDMetadata& metadata) {
    config.numSpeakers = metadata.maxSpeakers;
    config.frameDurationSeconds = metadata.frameDurationSeconds;
    return config;
}

}  // namespace

LSEENDDiarizer::LSEENDDiarizer(std::optional<diarizer::DiarizerTimelineConfig> timelineConfig)
    : timelineConfig_(timelineConfig.value_or(diarizer::DiarizerTimelineConfig::defaultConfig(1, 0.1f))) {
    timeline_ = std::make_shared<DiarizerTimeline>(timelineConfig_);
}

LSEENDDiarizer::LSEENDDiarizer(std::shared_ptr<LSEENDModel> model,
                               std::optional<diarizer::DiarizerTimelineConfig> timelineConfig)
    : timelineConfig_(withModel(timelineConfig.value_or(diarizer::DiarizerTimelineConfig::defaultConfig(1, 0.1f)),
                                model->metadata)) {
    session_ = std::make_unique<LSEENDFeatureProvider>(model->metadata);
    model_ = std::move(model);
    timeline_ = std::make_shared<DiarizerTimeline>(timelineConfig_);
}

LSEENDDiarizer::LSEENDDiarizer(ModelNames::LSEEND::Variant variant, ModelNames::LSEEND::StepSize stepSize,
                               std::optional<diarizer::DiarizerTimelineConfig> timelineConfig, std::stop_token stop)
    : LSEENDDiarizer(LSEENDModel::loadFromHub(variant, stepSize, std::nullopt, platform::ml::ComputeUnits::cpuOnly, {},
                                              std::move(stop)),
                     std::move(timelineConfig)) {}

void LSEENDDiarizer::initialize(ModelNames::LSEEND::Variant variant, ModelNames::LSEEND::StepSize stepSize,
                                const std::optional<std::filesystem::path>& cacheDirectory,
                                platform::ml::ComputeUnits computeUnits, const DownloadProgressHandler& progressHandler,
                                std::stop_token stop) {
    initialize(LSEENDModel::loadFromHub(variant, stepSize, cacheDirectory, computeUnits, progressHandler, std::move(stop)));
}

void LSEENDDiarizer::initialize(std::shared_ptr<LSEENDModel> model) {
    auto session = std::make_unique<LSEENDFeatureProvider>(model->metadata);
    session_ = std::move(session);
    timelineConfig_ = withModel(timelineConfig_, model->metadata);
    model_ = std::move(model);
    timeline_ = std::make_shared<DiarizerTimeline>(timelineConfig_);
    session_->reset();
    framesFedToModel_ = 0;
    finalized_ = false;
}

std::optional<std::int64_t> LSEENDDiarizer::targetSampleRate() const {
    return model_ ? std::optional(model_->metadata.sampleRate) : std::nullopt;
}

std::optional<double> LSEENDDiarizer::modelFrameHz() const {
    return model_ ? std::optional(1.0 / static_cast<double>(model_->metadata.frameDurationSeconds)) : std::nullopt;
}

std::optional<std::int64_t> LSEENDDiarizer::numSpeakers() const {
    return model_ ? std::optional(model_->metadata.maxSpeakers) : std::nullopt;
}

LSEENDFeatureProvider& LSEENDDiarizer::session() {
    if (!session_) throw LSEENDError::notInitialized();
    return *session_;
}

void LSEENDDiarizer::addAudio(std::span<const float> samples, std::optional<double> sourceSampleRate) {
    if (samples.empty()) return;
    session().enqueueAudio(samples, sourceSampleRate, true);
}

std::optional<diarizer::DiarizerTimelineUpdate> LSEENDDiarizer::flush(bool recordFrames,
                                                                      const ProgressCallback& progressCallback) {
    auto& provider = session();
    if (!model_) throw LSEENDError::notInitialized();
    const auto& m = model_->metadata;
    const std::int64_t samplesPerChunk = m.hopLength * m.subsampling * m.chunkSize;
    const std::int64_t total = provider.readyChunks() * samplesPerChunk;
    std::vector<float> collected;
    collected.reserve(static_cast<std::size_t>(std::max<std::int64_t>(provider.readyChunks(), 0) * m.maxSpeakers *
                                               m.chunkSize));
    std::int64_t chunks = 0;
    while (auto* input = provider.emitNextChunk()) {
        if (recordFrames) {
            // The output lags the input by convDelay frames: drop them at a session's start.
            input->warmupFrames =
                static_cast<int>(std::max<std::int64_t>(0, std::min(m.chunkSize, m.convDelay - framesFedToModel_)));
            framesFedToModel_ += m.chunkSize;
        }
        const auto probabilities = model_->predict(*input);
        collected.insert(collected.end(), probabilities.begin(), probabilities.end());
        ++chunks;
        if (progressCallback) progressCallback(chunks * samplesPerChunk, total, chunks);
    }
    if (collected.empty()) return std::nullopt;
    return timeline_->addPredictions(std::move(collected), {});
}

std::optional<diarizer::DiarizerTimelineUpdate> LSEENDDiarizer::process() { return flush(true, {}); }

std::optional<diarizer::DiarizerTimelineUpdate> LSEENDDiarizer::process(std::span<const float> samples,
                                                                        std::optional<double> sourceSampleRate) {
    addAudio(samples, sourceSampleRate);
    return process();
}

void LSEENDDiarizer::startComplete(std::optional<bool> keepingEnrolledSpeakers) {
    // Speakers that exist only through enrolment survive; those of an earlier run do not.
    const bool keep = keepingEnrolledSpeakers.value_or(!timeline_->hasSegments());
    session().reset();
    framesFedToModel_ = 0;
    finalized_ = false;
    timeline_->reset(keep);
}

void LSEENDDiarizer::finishComplete(bool finalizeOnCompletion, const ProgressCallback& progressCallback) {
    if (finalizeOnCompletion) session().drainRightContextWithSilence(true);
    flush(true, progressCallback);
    if (finalizeOnCompletion) {
        timeline_->finalize();
        finalized_ = true;
    }
}

std::shared_ptr<diarizer::DiarizerTimeline> LSEENDDiarizer::processComplete(
    std::span<const float> samples, std::optional<double> sourceSampleRate,
    std::optional<bool> keepingEnrolledSpeakers, bool finalizeOnCompletion, ProgressCallback progressCallback) {
    startComplete(keepingEnrolledSpeakers);
    addAudio(samples, sourceSampleRate);
    finishComplete(finalizeOnCompletion, progressCallback);
    return timeline_;
}

std::shared_ptr<diarizer::DiarizerTimeline> LSEENDDiarizer::processComplete(
    const std::filesystem::path& audioFile, std::optional<bool> keepingEnrolledSpeakers, bool finalizeOnCompletion,
    ProgressCallback progressCallback) {
    startComplete(keepingEnrolledSpeakers);
    session().enqueueAudioFile(audioFile);
    finishComplete(finalizeOnCompletion, progressCallback);
    return timeline_;
}

std::optional<diarizer::DiarizerTimelineUpdate> LSEENDDiarizer::finalizeSession() {
    if (finalized_) return std::nullopt;
    session().drainRightContextWithSilence(true);
    auto update = flush(true, {});
    timeline_->finalize();
    finalized_ = true;
    return update;
}

void LSEENDDiarizer::reset() {
    if (session_) session_->reset();
    framesFedToModel_ = 0;
    finalized_ = false;
    timeline_->reset(false);
}

void LSEENDDiarizer::cleanup() {
    if (session_) session_->reset();
    framesFedToModel_ = 0;
    finalized_ = false;
    model_.reset();
    session_.reset();
}

std::shared_ptr<diarizer::DiarizerSpeaker> LSEENDDiarizer::enrollSpeaker(std::span<const float> audio,
                                                                         std::optional<double> sourceSampleRate,
                                                                         std::optional<std::string> name,
                                                                         bool overwritingAssignedSpeakerName) {
    auto& provider = session();
    if (!model_) throw LSEENDError::notInitialized();
    auto providerSnapshot = provider.takeSnapshot();
    const auto timelineSnapshot = timeline_->takeSnapshot();
    const auto savedFrames = framesFedToModel_;
    const auto restore = [&] {
        provider.rollback(std::move(providerSnapshot), false);
        timeline_->rollback(timelineSnapshot, false);
        framesFedToModel_ = savedFrames;
        return nullptr;
    };
    if (timeline_->hasSegments()) logger_.warning("Enrolling speaker mid session. The timeline will be reset if successful.");

    // Complete the stream so far, then run the enrolment audio on its own.
    provider.drainRightContextWithSilence(true);
    flush(true, {});
    std::set<std::int64_t> occupied;
    for (const auto& [slot, speaker] : timeline_->speakers())
        if (!name || speaker->name()) occupied.insert(slot);
    provider.enqueueAudio(audio, sourceSampleRate, false);
    provider.drainRightContextWithSilence(true);
    const auto update = flush(false, {});
    if (!update || update->finalizedSegments.empty()) return restore();

    // Activity-weighted speech per slot, in the order the segments came.
    std::vector<std::pair<std::int64_t, float>> scores;
    const auto add = [&](const diarizer::DiarizerSegment& segment) {
        const float weight = segment.activity * static_cast<float>(segment.endFrame - segment.startFrame);
        for (auto& [slot, score] : scores)
            if (slot == segment.speakerIndex) return void(score += weight);
        scores.emplace_back(segment.speakerIndex, weight);
    };
    for (const auto& segment : update->finalizedSegments) add(segment);
    for (const auto& segment : update->tentativeSegments) add(segment);
    // An unoccupied slot beats an occupied one; within a kind the higher score wins.
    auto chosen = scores.front();
    for (const auto& candidate : scores) {
        const bool candidateOccupied = occupied.contains(candidate.first);
        const bool chosenOccupied = occupied.contains(chosen.first);
        const bool higher = candidate.second > chosen.second;
        if ((!candidateOccupied && (higher || chosenOccupied)) || (candidateOccupied && chosenOccupied && higher))
            chosen = candidate;
    }
    if (name && !overwritingAssignedSpeakerName && occupied.contains(chosen.first)) return restore();
    auto speaker = timeline_->upsertSpeaker(name, chosen.first);
    if (!speaker) return restore();
    // The model state keeps the enrolment audio: it has now seen the voice in that slot.
    timeline_->reset(true);
    framesFedToModel_ = 0;
    return speaker;
}

}  // namespace kestrune
