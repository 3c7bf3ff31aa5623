#include "kestrune/diarizer/diarizer_speaker.hpp"

#include "platform/base/locked_field.hpp"

namespace kestrune::diarizer {
namespace {

float secondsOf(const std::vector<DiarizerSegment>& segments) {
    float total = 0;
    for (const auto& segment : segments)
        total += segment.frameDurationSeconds * static_cast<float>(segment.endFrame - segment.startFrame);
    return total;
}

std::int64_t framesOf(const std::vector<DiarizerSegment>& segments) {
    std::int64_t total = 0;
    for (const auto& segment : segments) total += segment.endFrame - segment.startFrame;
    return total;
}

std::optional<DiarizerSegment> popBack(std::vector<DiarizerSegment>& segments) {
    if (segments.empty()) return std::nullopt;
    DiarizerSegment last = segments.back();
    segments.pop_back();
    return last;
}

}  // namespace

DiarizerSpeaker::DiarizerSpeaker(platform::Uuid id, std::int64_t index, std::optional<std::string> name)
    : id_(id), name_(std::move(name)), index_(index) {}

DiarizerSpeaker::DiarizerSpeaker(const Snapshot& snapshot)
    : id_(platform::Uuid::random()),
      name_(snapshot.name),
      index_(snapshot.index),
      finalizedSegments_(snapshot.finalizedSegments),
      tentativeSegments_(snapshot.tentativeSegments) {}

std::optional<std::string> DiarizerSpeaker::name() const { return platform::lockedCopy(lock_, name_); }
void DiarizerSpeaker::setName(std::optional<std::string> name) { platform::lockedStore(lock_, name_, std::move(name)); }
std::int64_t DiarizerSpeaker::index() const { return platform::lockedCopy(lock_, index_); }
void DiarizerSpeaker::setIndex(std::int64_t index) { platform::lockedStore(lock_, index_, index); }
std::vector<DiarizerSegment> DiarizerSpeaker::finalizedSegments() const {
    return platform::lockedCopy(lock_, finalizedSegments_);
}
void DiarizerSpeaker::setFinalizedSegments(std::vector<DiarizerSegment> segments) {
    platform::lockedStore(lock_, finalizedSegments_, std::move(segments));
}
std::vector<DiarizerSegment> DiarizerSpeaker::tentativeSegments() const {
    return platform::lockedCopy(lock_, tentativeSegments_);
}
void DiarizerSpeaker::setTentativeSegments(std::vector<DiarizerSegment> segments) {
    platform::lockedStore(lock_, tentativeSegments_, std::move(segments));
}

std::string DiarizerSpeaker::description() const {
    std::lock_guard guard(lock_);
    return name_ ? *name_ : "Speaker " + std::to_string(index_);
}
bool DiarizerSpeaker::hasSegments() const {
    std::lock_guard guard(lock_);
    return !finalizedSegments_.empty() || !tentativeSegments_.empty();
}
std::int64_t DiarizerSpeaker::segmentCount() const {
    std::lock_guard guard(lock_);
    return static_cast<std::int64_t>(finalizedSegments_.size() + tentativeSegments_.size());
}
std::int64_t DiarizerSpeaker::finalizedSegmentCount() const {
    std::lock_guard guard(lock_);
    return static_cast<std::int64_t>(finalizedSegments_.size());
}
std::int64_t DiarizerSpeaker::tentativeSegmentCount() const {
    std::lock_guard guard(lock_);
    return static_cast<std::int64_t>(tentativeSegments_.size());
}
std::optional<DiarizerSegment> DiarizerSpeaker::lastSegment() const {
    std::lock_guard guard(lock_);
    if (!tentativeSegments_.empty()) return tentativeSegments_.back();
    if (!finalizedSegments_.empty()) return finalizedSegments_.back();
    return std::nullopt;
}
float DiarizerSpeaker::speechDuration() const {
    std::lock_guard guard(lock_);
    return secondsOf(finalizedSegments_) + secondsOf(tentativeSegments_);
}
float DiarizerSpeaker::finalizedSpeechDuration() const {
    std::lock_guard guard(lock_);
    return secondsOf(finalizedSegments_);
}
float DiarizerSpeaker::tentativeSpeechDuration() const {
    std::lock_guard guard(lock_);
    return secondsOf(tentativeSegments_);
}
std::int64_t DiarizerSpeaker::numSpeechFrames() const {
    std::lock_guard guard(lock_);
    return framesOf(finalizedSegments_) + framesOf(tentativeSegments_);
}
std::int64_t DiarizerSpeaker::numFinalizedSpeechFrames() const {
    std::lock_guard guard(lock_);
    return framesOf(finalizedSegments_);
}
std::int64_t DiarizerSpeaker::numTentativeSpeechFrames() const {
    std::lock_guard guard(lock_);
    return framesOf(tentativeSegments_);
}

void DiarizerSpeaker::finalize() {
    std::lock_guard guard(lock_);
    finalizedSegments_.insert(finalizedSegments_.end(), tentativeSegments_.begin(), tentativeSegments_.end());
    tentativeSegments_.clear();
}
void DiarizerSpeaker::reset() {
    std::lock_guard guard(lock_);
    finalizedSegments_.clear();
    tentativeSegments_.clear();
}
void DiarizerSpeaker::rollback(const Snapshot& snapshot, bool keepingName) {
    std::lock_guard guard(lock_);
    index_ = snapshot.index;
    finalizedSegments_ = snapshot.finalizedSegments;
    tentativeSegments_ = snapshot.tentativeSegments;
    if (!keepingName) name_ = snapshot.name;
}
DiarizerSpeaker::Snapshot DiarizerSpeaker::takeSnapshot() const {
    std::lock_guard guard(lock_);
    return Snapshot{name_, index_, finalizedSegments_, tentativeSegments_};
}
void DiarizerSpeaker::clearTentative(bool keepingCapacity) {
    std::lock_guard guard(lock_);
    tentativeSegments_.clear();
    if (!keepingCapacity) tentativeSegments_.shrink_to_fit();
}
void DiarizerSpeaker::appendTentative(const DiarizerSegment& segment) {
    std::lock_guard guard(lock_);
    tentativeSegments_.push_back(segment);
}
void DiarizerSpeaker::appendFinalized(const DiarizerSegment& segment) {
    std::lock_guard guard(lock_);
    finalizedSegments_.push_back(segment);
}
void DiarizerSpeaker::append(const DiarizerSegment& segment) {
    std::lock_guard guard(lock_);
    (segment.isFinalized ? finalizedSegments_ : tentativeSegments_).push_back(segment);
}
std::optional<DiarizerSegment> DiarizerSpeaker::popLastTentative() {
    std::lock_guard guard(lock_);
    return popBack(tentativeSegments_);
}
std::optional<DiarizerSegment> DiarizerSpeaker::popLastFinalized() {
    std::lock_guard guard(lock_);
    return popBack(finalizedSegments_);
}
std::optional<DiarizerSegment> DiarizerSpeaker::popLast(bool fromFinalized) {
    std::lock_guard guard(lock_);
    return popBack(fromFinalized ? finalizedSegments_ : tentativeSegments_);
}
std::optional<DiarizerSegment> DiarizerSpeaker::popLast() {
    std::lock_guard guard(lock_);
    if (!tentativeSegments_.empty()) return popBack(tentativeSegments_);
    return popBack(finalizedSegments_);
}
std::optional<DiarizerSegment> DiarizerSpeaker::popLastIf(
    const std::function<bool(const DiarizerSegment&)>& predicate) {
    std::lock_guard guard(lock_);
    auto& list = tentativeSegments_.empty() ? finalizedSegments_ : tentativeSegments_;
    if (list.empty() || !predicate(list.back())) return std::nullopt;
    return popBack(list);
}

}  // namespace kestrune::diarizer
