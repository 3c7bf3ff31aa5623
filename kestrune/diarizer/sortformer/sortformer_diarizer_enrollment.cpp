// Enrolment of known voices and whole-recording processing of the streaming Sortformer diarizer.
#include <cstdio>
#include <map>
#include <set>

#include "kestrune/diarizer/sortformer/sortformer_diarizer.hpp"
#include "kestrune/diarizer/sortformer/sortformer_feature_loader.hpp"
#include "kestrune/shared/audio_converter.hpp"
#include "kestrune/shared/domain_error.hpp"
#include "platform/base/number_description.hpp"

namespace kestrune {

std::shared_ptr<diarizer::DiarizerSpeaker> SortformerDiarizer::enrollSpeaker(std::span<const float> audio,
                                                                             std::optional<double> sourceSampleRate,
                                                                             std::optional<std::string> name,
                                                                             bool overwritingAssignedSpeakerName) {
    const std::string who = name ? "named '" + *name + "'" : "(no name)";
    if (audio.empty()) {
        logger_.warning("Failed to enroll speaker " + who + " because no speech detected");
        return nullptr;
    }
    const auto samples = normalized(audio, sourceSampleRate);
    std::lock_guard guard(lock_);
    if (!models_) throw SortformerError::notInitialized();
    if (timeline_->hasSegments())
        logger_.warning("Trying to enroll a speaker while timeline has segments; timeline will be reset");
    timeline_->reset(true);
    std::set<std::int64_t> kept;
    for (const auto& [slot, speaker] : timeline_->speakers()) kept.insert(slot);

    // The streaming state is kept: earlier enrolments stay in the speaker cache and FIFO.
    resetMelStream();
    diarizerChunkIndex_ = 0;
    realSamplesReceived_ = static_cast<std::int64_t>(samples.size());
    audioBuffer_.insert(audioBuffer_.end(), samples.begin(), samples.end());
    // Every outcome leaves a fresh mel stream and a session starting at frame 0.
    struct Closing {
        SortformerDiarizer& diarizer;
        ~Closing() {
            diarizer.resetMelStream();
            diarizer.diarizerChunkIndex_ = 0;
            diarizer.numFramesProcessed_ = 0;
        }
    } closing{*this};
    closeAudio();

    std::map<std::int64_t, std::int64_t> speech;  // output frames per slot
    std::optional<DiarizerTimelineUpdate> last;
    while (auto result = runChunks()) {
        numFramesProcessed_ += result->finalizedFrameCount;
        last = timeline_->addChunk(*result);
        for (const auto& segment : last->finalizedSegments) speech[segment.speakerIndex] += segment.length();
    }
    if (!last) {
        const float needed =
            config_.frameDurationSeconds() * static_cast<float>(config_.chunkLen + config_.chunkRightContext);
        logger_.warning("Failed to enroll speaker " + who + ": not enough audio was provided. Please provide at least " +
                        platform::fixedText(needed, 2) + " seconds of speech.");
        return nullptr;
    }
    // The enrolment audio has ended, so its look-ahead counts too.
    for (const auto& segment : last->tentativeSegments) speech[segment.speakerIndex] += segment.length();

    const auto keepKnown = [&] {
        timeline_->resetKeepingSpeakersWhere(
            [&](const DiarizerSpeaker& speaker) { return kept.contains(speaker.index()); });
    };
    std::shared_ptr<DiarizerSpeaker> enrolled;
    std::int64_t best = -1, bestCount = 0;
    for (const auto& [slot, count] : speech)
        if (best < 0 || count > bestCount) best = slot, bestCount = count;
    if (best < 0 || bestCount < 1) {
        logger_.warning("Failed to enroll speaker " + who + " because no speech detected");
    } else {
        const auto speakers = timeline_->speakers();
        const auto found = speakers.find(best);
        const auto oldName = found != speakers.end() ? found->second->name() : std::nullopt;
        if (oldName && !overwritingAssignedSpeakerName) {
            logger_.warning("Failed to enroll speaker " + who + ": diarizer matched existing speaker '" + *oldName +
                            "' at index " + std::to_string(best) + " and overwritingAssignedSpeakerName=false");
            keepKnown();
            return nullptr;
        }
        if (oldName)
            logger_.warning("Newly-enrolled speaker " + who + " will overwrite the old one named " + *oldName +
                            " at index " + std::to_string(best));
        enrolled = timeline_->upsertSpeaker(name, best);
        if (enrolled) kept.insert(best);
    }
    // Speakers the run created in other slots go; predictions and segments are cleared.
    keepKnown();
    const auto duration =
        platform::fixedText(static_cast<double>(samples.size()) / static_cast<double>(config_.sampleRate), 1);
    logger_.info("Enrolled speaker " + who + " with " + std::to_string(samples.size()) + " samples (" + duration +
                 "s), spkcache=" + std::to_string(state_.spkcacheLength) + ", fifo=" +
                 std::to_string(state_.fifoLength));
    return enrolled;
}

std::shared_ptr<diarizer::DiarizerTimeline> SortformerDiarizer::processComplete(
    std::span<const float> samples, std::optional<double> sourceSampleRate,
    std::optional<bool> keepingEnrolledSpeakers, bool finalizeOnCompletion, ProgressCallback progressCallback) {
    const auto audio = normalized(samples, sourceSampleRate);
    std::lock_guard guard(lock_);
    return processCompleteUnlocked(audio, keepingEnrolledSpeakers, finalizeOnCompletion, progressCallback);
}

std::shared_ptr<diarizer::DiarizerTimeline> SortformerDiarizer::processComplete(
    const std::filesystem::path& audioFile, std::optional<bool> keepingEnrolledSpeakers, bool finalizeOnCompletion,
    ProgressCallback progressCallback) {
    const auto audio = AudioConverter(static_cast<double>(config_.sampleRate)).resampleAudioFile(audioFile);
    std::lock_guard guard(lock_);
    return processCompleteUnlocked(audio, keepingEnrolledSpeakers, finalizeOnCompletion, progressCallback);
}

std::shared_ptr<diarizer::DiarizerTimeline> SortformerDiarizer::processCompleteUnlocked(
    std::span<const float> samples, std::optional<bool> keepingEnrolledSpeakers, bool finalizeOnCompletion,
    const ProgressCallback& progressCallback) {
    if (!models_) throw SortformerError::notInitialized();
    // Right after initialization, a reset or an enrolment the enrolled voices are kept.
    const bool keep = keepingEnrolledSpeakers.value_or(realSamplesReceived_ == 0 && diarizerChunkIndex_ == 0);
    if (!keep) state_ = SortformerStreamingState(config_);
    resetBuffers(keep);

    SortformerFeatureLoader loader(config_, samples);
    const auto total = static_cast<std::int64_t>(samples.size());
    const std::int64_t sub = config_.subsamplingFactor;
    std::vector<float> finalized, tentative;
    std::int64_t chunksRun = 0;
    while (auto chunk = loader.next()) {
        const auto output = runModel(chunk->chunkFeatures, chunk->chunkLength);
        const auto leftContext = static_cast<int>((chunk->leftOffset + sub / 2) / sub);
        const auto rightContext = static_cast<int>((chunk->rightOffset + sub - 1) / sub);
        auto result = stateUpdater_.streamingUpdate(state_, output.chunkEmbeddings, output.predictions, leftContext,
                                                    rightContext);
        finalized.insert(finalized.end(), result.confirmed.begin(), result.confirmed.end());
        tentative = std::move(result.tentative);
        ++diarizerChunkIndex_;
        ++chunksRun;
        if (progressCallback)
            progressCallback(std::min(diarizerChunkIndex_ * config_.coreFrames() * config_.melStride, total), total,
                             chunksRun);
    }
    const auto values = static_cast<std::int64_t>(finalized.size() + tentative.size());
    numFramesProcessed_ = values / config_.numSpeakers;
    if (config_.debugMode) {
        std::printf("[DEBUG] Phase 2 complete: diarizerChunks=%lld, totalProbs=%lld, totalFrames=%lld\n",
                    static_cast<long long>(diarizerChunkIndex_), static_cast<long long>(values),
                    static_cast<long long>(numFramesProcessed_));
        std::fflush(stdout);
    }
    timeline_->rebuild(std::move(finalized), std::move(tentative), keep, finalizeOnCompletion);
    return timeline_;
}

}  // namespace kestrune
