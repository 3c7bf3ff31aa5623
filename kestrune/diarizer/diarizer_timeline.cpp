#include "kestrune/diarizer/diarizer_timeline.hpp"

#include "platform/base/locked_field.hpp"

#include <stdexcept>

namespace kestrune::diarizer {
namespace {

DiarizerTimelineConfig checked(DiarizerTimelineConfig config) {
    // Every frame count divides by the slot count.
    if (config.numSpeakers < 1) throw std::invalid_argument("A diarizer timeline needs at least one speaker slot");
    if (config.maxStoredFrames && *config.maxStoredFrames < 0)
        throw std::invalid_argument("A diarizer timeline cannot keep a negative number of frames");
    return config;
}

}  // namespace

DiarizerTimeline::DiarizerTimeline(DiarizerTimelineConfig config)
    : config_(checked(config)), scratches_(static_cast<std::size_t>(config_.numSpeakers)) {}

DiarizerTimeline::DiarizerTimeline(std::vector<float> finalizedPredictions, std::vector<float> tentativePredictions,
                                   DiarizerTimelineConfig config, bool isComplete)
    : DiarizerTimeline(config) {
    rebuild(std::move(finalizedPredictions), std::move(tentativePredictions), false, isComplete);
}

DiarizerTimeline::DiarizerTimeline(std::vector<float> allPredictions, DiarizerTimelineConfig config, bool isComplete)
    : DiarizerTimeline(std::move(allPredictions), {}, config, isComplete) {}

DiarizerTimeline::DiarizerTimeline(const Snapshot& snapshot, DiarizerTimelineConfig config)
    : DiarizerTimeline(config) {
    restorePredictionsUnlocked(snapshot);
    if (config_.storeSegments)
        for (const auto& [slot, speaker] : snapshot.speakers)
            speakers_[slot] = std::make_shared<DiarizerSpeaker>(speaker);
}

DiarizerTimeline::DiarizerTimeline(const ConfiguredSnapshot& configured)
    : DiarizerTimeline(configured.snapshot, configured.config) {}

std::vector<float> DiarizerTimeline::finalizedPredictions() const {
    return platform::lockedCopy(lock_, finalizedPredictions_);
}
std::vector<float> DiarizerTimeline::tentativePredictions() const {
    return platform::lockedCopy(lock_, tentativePredictions_);
}
std::int64_t DiarizerTimeline::numFinalizedFrames() const { return platform::lockedCopy(lock_, finalizedCursorFrame_); }
std::int64_t DiarizerTimeline::numTentativeFrames() const {
    std::lock_guard guard(lock_);
    return static_cast<std::int64_t>(tentativePredictions_.size()) / config_.numSpeakers;
}
std::int64_t DiarizerTimeline::numFrames() const {
    std::lock_guard guard(lock_);
    return finalizedCursorFrame_ + static_cast<std::int64_t>(tentativePredictions_.size()) / config_.numSpeakers;
}
DiarizerTimeline::SpeakerMap DiarizerTimeline::speakers() const { return platform::lockedCopy(lock_, speakers_); }
bool DiarizerTimeline::hasSegments() const {
    std::lock_guard guard(lock_);
    for (const auto& [slot, speaker] : speakers_)
        if (speaker->hasSegments()) return true;
    return false;
}
float DiarizerTimeline::finalizedDuration() const { return config_.frameDurationSeconds * static_cast<float>(numFinalizedFrames()); }
float DiarizerTimeline::tentativeDuration() const { return config_.frameDurationSeconds * static_cast<float>(numTentativeFrames()); }
float DiarizerTimeline::duration() const { return config_.frameDurationSeconds * static_cast<float>(numFrames()); }

DiarizerTimelineUpdate DiarizerTimeline::addPredictions(std::vector<float> finalizedPredictions,
                                                        std::vector<float> tentativePredictions) {
    std::lock_guard guard(lock_);
    verifyPredictionCounts(finalizedPredictions.size(), tentativePredictions.size());
    const auto n = config_.numSpeakers;
    const auto finalizedFrames = static_cast<std::int64_t>(finalizedPredictions.size()) / n;
    const auto tentativeFrames = static_cast<std::int64_t>(tentativePredictions.size()) / n;
    return addChunkUnlocked(DiarizerChunkResult(finalizedCursorFrame_, std::move(finalizedPredictions),
                                                finalizedFrames, std::move(tentativePredictions), tentativeFrames));
}

DiarizerTimelineUpdate DiarizerTimeline::addChunk(const DiarizerChunkResult& chunk) {
    std::lock_guard guard(lock_);
    return addChunkUnlocked(chunk);
}

DiarizerTimelineUpdate DiarizerTimeline::addChunkUnlocked(const DiarizerChunkResult& chunk) {
    verifyPredictionCounts(chunk.finalizedPredictions.size(), chunk.tentativePredictions.size());
    if (config_.maxStoredFrames != 0) {
        finalizedPredictions_.insert(finalizedPredictions_.end(), chunk.finalizedPredictions.begin(),
                                     chunk.finalizedPredictions.end());
        trimPredictions();
    }
    tentativePredictions_ = chunk.tentativePredictions;
    for (auto& [slot, speaker] : speakers_) speaker->clearTentative(true);

    DiarizerTimelineUpdate update;
    updateSegments(chunk.finalizedPredictions, true, false, update.finalizedSegments, update.tentativeSegments);
    finalizedCursorFrame_ += chunk.finalizedFrameCount;
    updateSegments(chunk.tentativePredictions, false, true, update.finalizedSegments, update.tentativeSegments);
    update.chunkResult = chunk;
    return update;
}

void DiarizerTimeline::finalize() {
    std::lock_guard guard(lock_);
    finalizeUnlocked();
}

void DiarizerTimeline::finalizeUnlocked() {
    finalizedPredictions_.insert(finalizedPredictions_.end(), tentativePredictions_.begin(),
                                 tentativePredictions_.end());
    finalizedCursorFrame_ += static_cast<std::int64_t>(tentativePredictions_.size()) / config_.numSpeakers;
    tentativePredictions_.clear();
    for (auto& [slot, speaker] : speakers_) speaker->finalize();
    trimPredictions();
}

void DiarizerTimeline::clearSessionUnlocked() {
    finalizedPredictions_.clear();
    tentativePredictions_.clear();
    finalizedCursorFrame_ = 0;
    scratches_.assign(static_cast<std::size_t>(config_.numSpeakers), SegmentScratch{});
}

void DiarizerTimeline::resetUnlocked(bool keepingSpeakers) {
    clearSessionUnlocked();
    if (!keepingSpeakers) {
        speakers_.clear();
        return;
    }
    for (auto& [slot, speaker] : speakers_) speaker->reset();
}

void DiarizerTimeline::reset(bool keepingSpeakers) {
    std::lock_guard guard(lock_);
    resetUnlocked(keepingSpeakers);
}

void DiarizerTimeline::resetKeepingSpeakersWhere(const std::function<bool(const DiarizerSpeaker&)>& predicate) {
    std::lock_guard guard(lock_);
    clearSessionUnlocked();
    for (auto it = speakers_.begin(); it != speakers_.end();) {
        if (predicate(*it->second)) {
            it->second->reset();
            ++it;
        } else {
            it = speakers_.erase(it);
        }
    }
}

DiarizerTimelineUpdate DiarizerTimeline::rebuild(std::vector<float> finalizedPredictions,
                                                 std::vector<float> tentativePredictions, bool keepingSpeakers,
                                                 bool isComplete) {
    std::lock_guard guard(lock_);
    verifyPredictionCounts(finalizedPredictions.size(), tentativePredictions.size());
    const auto n = config_.numSpeakers;
    const auto finalizedFrames = static_cast<std::int64_t>(finalizedPredictions.size()) / n;
    const auto tentativeFrames = static_cast<std::int64_t>(tentativePredictions.size()) / n;
    resetUnlocked(keepingSpeakers);
    finalizedPredictions_ = finalizedPredictions;
    tentativePredictions_ = tentativePredictions;

    DiarizerTimelineUpdate update;
    updateSegments(finalizedPredictions, true, false, update.finalizedSegments, update.tentativeSegments);
    finalizedCursorFrame_ = finalizedFrames;
    updateSegments(tentativePredictions, false, true, update.finalizedSegments, update.tentativeSegments);
    if (isComplete)
        finalizeUnlocked();
    else
        trimPredictions();
    update.chunkResult = DiarizerChunkResult(0, std::move(finalizedPredictions), finalizedFrames,
                                             std::move(tentativePredictions), tentativeFrames);
    return update;
}

DiarizerTimeline::Snapshot DiarizerTimeline::takeSnapshot() const {
    std::lock_guard guard(lock_);
    Snapshot snapshot;
    for (const auto& [slot, speaker] : speakers_) snapshot.speakers[slot] = speaker->takeSnapshot();
    snapshot.finalizedPredictions = finalizedPredictions_;
    snapshot.tentativePredictions = tentativePredictions_;
    snapshot.numFinalizedFrames = finalizedCursorFrame_;
    snapshot.scratches = scratches_;
    return snapshot;
}

void DiarizerTimeline::rollback(const Snapshot& snapshot, bool keepingSpeakers) {
    std::lock_guard guard(lock_);
    restorePredictionsUnlocked(snapshot);
    for (const auto& [slot, speakerSnapshot] : snapshot.speakers) {
        auto found = speakers_.find(slot);
        if (found != speakers_.end()) found->second->rollback(speakerSnapshot, keepingSpeakers);
    }
    if (!keepingSpeakers)
        std::erase_if(speakers_, [&](const auto& entry) { return !snapshot.speakers.contains(entry.first); });
}

void DiarizerTimeline::restorePredictionsUnlocked(const Snapshot& snapshot) {
    if (snapshot.scratches.size() != scratches_.size())
        throw std::invalid_argument("The snapshot comes from a timeline with another number of speaker slots");
    finalizedPredictions_ = snapshot.finalizedPredictions;
    tentativePredictions_ = snapshot.tentativePredictions;
    finalizedCursorFrame_ = snapshot.numFinalizedFrames;
    scratches_ = snapshot.scratches;
}

std::optional<std::int64_t> DiarizerTimeline::chooseSlotUnlocked(std::optional<std::int64_t> index) const {
    if (index) {
        if (*index < 0 || *index >= config_.numSpeakers) return std::nullopt;
        return index;
    }
    for (std::int64_t slot = 0; slot < config_.numSpeakers; ++slot)
        if (!speakers_.contains(slot)) return slot;
    return std::nullopt;
}

std::shared_ptr<DiarizerSpeaker> DiarizerTimeline::upsertSpeaker(std::optional<std::string> name,
                                                                 std::optional<std::int64_t> index) {
    std::lock_guard guard(lock_);
    const auto slot = chooseSlotUnlocked(index);
    if (!slot) return nullptr;
    if (auto found = speakers_.find(*slot); found != speakers_.end()) {
        found->second->setName(std::move(name));
        return found->second;
    }
    auto speaker = std::make_shared<DiarizerSpeaker>(platform::Uuid::random(), *slot, std::move(name));
    speakers_[*slot] = speaker;
    return speaker;
}

std::shared_ptr<DiarizerSpeaker> DiarizerTimeline::upsertSpeaker(std::shared_ptr<DiarizerSpeaker> speaker,
                                                                 std::optional<std::int64_t> index,
                                                                 bool transferCurrentSegment) {
    if (!speaker) return nullptr;
    std::lock_guard guard(lock_);
    const auto slot = chooseSlotUnlocked(index);
    if (!slot) return nullptr;
    auto& state = scratches_[static_cast<std::size_t>(*slot)];
    if (transferCurrentSegment) {
        // The segment of the run in progress belongs to whoever now holds the slot.
        auto previous = speakers_.find(*slot);
        if (state.speaking && previous != speakers_.end() && previous->second != speaker) {
            const auto runStart = state.startFrame;
            auto moved = previous->second->popLastIf(
                [runStart](const DiarizerSegment& segment) { return segment.startFrame >= runStart; });
            if (moved) speaker->append(*moved);
        }
    } else {
        state = SegmentScratch{};
    }
    speakers_[*slot] = speaker;
    speaker->setIndex(*slot);
    return speaker;
}

std::shared_ptr<DiarizerSpeaker> DiarizerTimeline::removeSpeaker(std::int64_t index, bool clearCurrentSegment) {
    std::lock_guard guard(lock_);
    if (index < 0 || index >= config_.numSpeakers) return nullptr;
    if (clearCurrentSegment) scratches_[static_cast<std::size_t>(index)] = SegmentScratch{};
    auto found = speakers_.find(index);
    if (found == speakers_.end()) return nullptr;
    auto speaker = found->second;
    speakers_.erase(found);
    return speaker;
}

float DiarizerTimeline::probability(std::int64_t speaker, std::int64_t frame) const {
    std::lock_guard guard(lock_);
    const auto n = config_.numSpeakers;
    const auto count = static_cast<std::int64_t>(finalizedPredictions_.size());
    const auto row = count - (finalizedCursorFrame_ - frame) * n;
    if (row < 0 || row >= count || speaker < 0 || speaker >= n) return std::numeric_limits<float>::quiet_NaN();
    return finalizedPredictions_[static_cast<std::size_t>(row + speaker)];
}

float DiarizerTimeline::tentativeProbability(std::int64_t speaker, std::int64_t frame) const {
    std::lock_guard guard(lock_);
    const auto n = config_.numSpeakers;
    const auto count = static_cast<std::int64_t>(tentativePredictions_.size());
    const auto row = (frame - finalizedCursorFrame_) * n;
    if (row < 0 || row >= count || speaker < 0 || speaker >= n) return std::numeric_limits<float>::quiet_NaN();
    return tentativePredictions_[static_cast<std::size_t>(row + speaker)];
}

DiarizerTimeline::SegmentScratch DiarizerTimeline::scratch(std::int64_t slot) const {
    std::lock_guard guard(lock_);
    return scratches_.at(static_cast<std::size_t>(slot));
}

void DiarizerTimeline::trimPredictions() {
    if (!config_.maxStoredFrames) return;
    const auto keep = static_cast<std::size_t>(*config_.maxStoredFrames * config_.numSpeakers);
    if (finalizedPredictions_.size() > keep)
        finalizedPredictions_.erase(finalizedPredictions_.begin(),
                                    finalizedPredictions_.end() - static_cast<std::ptrdiff_t>(keep));
}

void DiarizerTimeline::verifyPredictionCounts(std::size_t finalized, std::size_t tentative) const {
    const auto n = static_cast<std::size_t>(config_.numSpeakers);
    if (finalized % n != 0)
        throw DiarizerTimelineError::misalignedFinalizedPredictions(static_cast<std::int64_t>(finalized),
                                                                    config_.numSpeakers);
    if (tentative % n != 0)
        throw DiarizerTimelineError::misalignedTentativePredictions(static_cast<std::int64_t>(tentative),
                                                                    config_.numSpeakers);
}

}  // namespace kestrune::diarizer
