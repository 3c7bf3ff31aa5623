#include "kestrune/diarizer/clustering/speaker_manager.hpp"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <limits>

#include "kestrune/diarizer/clustering/speaker_utilities.hpp"
#include "kestrune/diarizer/offline/utils/vdsp_operations.hpp"
#include "kestrune/shared/strict_integer.hpp"
#include "platform/base/number_description.hpp"
#include "platform/base/uuid.hpp"

namespace kestrune::diarizer {
namespace {

constexpr float noMatchDistance = std::numeric_limits<float>::infinity();

// Numeric ids that can be counted: the largest 64-bit value would leave no next id.
std::optional<std::int64_t> countableId(const std::string& id) {
    auto value = parseStrictInteger(id);
    if (value && *value == std::numeric_limits<std::int64_t>::max()) return std::nullopt;
    return value;
}

}  // namespace

SpeakerManager::SpeakerManager(float speakerThreshold, float embeddingThreshold, float minSpeechDuration,
                               float minEmbeddingUpdateDuration)
    : speakerThreshold(speakerThreshold),
      embeddingThreshold(embeddingThreshold),
      minSpeechDuration(minSpeechDuration),
      minEmbeddingUpdateDuration(minEmbeddingUpdateDuration) {}

std::optional<Speaker> SpeakerManager::assignSpeaker(const std::vector<float>& embedding, float speechDuration,
                                                     float /*confidence*/, std::optional<float> threshold,
                                                     std::optional<std::string> /*newName*/) {
    if (embedding.size() != embeddingSize) {
        logger.error("Invalid embedding size: " + std::to_string(embedding.size()));
        return std::nullopt;
    }
    const auto normalized = VDSPOperations::l2Normalize(embedding);
    const float limit = threshold.value_or(speakerThreshold);
    const auto closest = findClosestSpeaker(normalized);
    if (closest.id && closest.distance < limit) {
        updateExistingSpeaker(*closest.id, normalized, speechDuration, closest.distance);
        return speakerDatabase.at(*closest.id);
    }
    if (!(minSpeechDuration <= speechDuration)) {
        logger.debug("Audio segment too short (" + platform::numberDescription(speechDuration) +
                     "s) to create new speaker");
        return std::nullopt;
    }
    const std::int64_t number = nextSpeakerId_++;
    highestSpeakerId_ = std::max(highestSpeakerId_, number);
    const std::string id = std::to_string(number);
    auto speaker = Speaker::make(id, "Speaker " + id, normalized, speechDuration);
    speaker.updateCount = 1;
    speaker.addRawEmbedding(RawEmbedding::make(platform::Uuid::random(), normalized, speaker.createdAt));
    speakerDatabase[id] = speaker;
    logger.info("Created new speaker " + id + " (distance to closest: " +
                platform::numberDescription(closest.distance) + ")");
    return speaker;
}

SpeakerManager::Match SpeakerManager::findClosestSpeaker(const std::vector<float>& embedding) const {
    Match best{std::nullopt, noMatchDistance};
    for (const auto& [id, speaker] : speakerDatabase) {
        const float distance = SpeakerUtilities::cosineDistance(embedding, speaker.currentEmbedding);
        if (distance < best.distance) best = {id, distance};
    }
    return best;
}

void SpeakerManager::updateExistingSpeaker(const std::string& speakerId, const std::vector<float>& embedding,
                                           float duration, float distance) {
    auto& speaker = speakerDatabase.at(speakerId);
    if (distance < embeddingThreshold) {
        // updateMainEmbedding itself leaves everything alone below the magnitude guard.
        speaker.updateMainEmbedding(duration, embedding, platform::Uuid::random(), 0.9f);
        return;
    }
    speaker.duration += duration;
    speaker.updatedAt = std::chrono::system_clock::now();
}

SpeakerManager::Match SpeakerManager::findSpeaker(const std::vector<float>& embedding,
                                                  std::optional<float> threshold) const {
    const auto closest = findClosestSpeaker(embedding);
    if (closest.id && closest.distance <= threshold.value_or(speakerThreshold)) return closest;
    return {std::nullopt, noMatchDistance};
}

std::vector<SpeakerManager::SpeakerDistance> SpeakerManager::findMatchingSpeakers(
    const std::vector<float>& embedding, std::optional<float> threshold) const {
    const float limit = threshold.value_or(speakerThreshold);
    std::vector<SpeakerDistance> matches;
    for (const auto& [id, speaker] : speakerDatabase) {
        const float distance = SpeakerUtilities::cosineDistance(embedding, speaker.currentEmbedding);
        if (distance <= limit) matches.push_back({id, distance});
    }
    std::stable_sort(matches.begin(), matches.end(),
                     [](const SpeakerDistance& a, const SpeakerDistance& b) { return a.distance < b.distance; });
    return matches;
}

std::vector<std::string> SpeakerManager::findSpeakers(const Predicate& predicate) const {
    std::vector<std::string> ids;
    for (const auto& [id, speaker] : speakerDatabase)
        if (predicate(speaker)) ids.push_back(id);
    return ids;
}

// std::string orders by unsigned bytes, which for UTF-8 is code point order.
std::vector<std::string> SpeakerManager::speakerIds() const {
    return findSpeakers([](const Speaker&) { return true; });
}

std::vector<std::string> SpeakerManager::permanentSpeakerIds() const {
    return findSpeakers([](const Speaker& speaker) { return speaker.isPermanent; });
}

std::vector<Speaker> SpeakerManager::getSpeakerList() const {
    std::vector<Speaker> list;
    for (const auto& entry : speakerDatabase) list.push_back(entry.second);
    return list;
}

std::optional<Speaker> SpeakerManager::getSpeaker(const std::string& id) const {
    const auto found = speakerDatabase.find(id);
    if (found == speakerDatabase.end()) return std::nullopt;
    return found->second;
}

void SpeakerManager::countId(const std::string& id) {
    const auto number = countableId(id);
    if (!number) return;
    highestSpeakerId_ = std::max(highestSpeakerId_, *number);
    nextSpeakerId_ = highestSpeakerId_ + 1;
}

void SpeakerManager::initializeKnownSpeakers(const std::vector<Speaker>& speakers, SpeakerInitializationMode mode,
                                             bool preserveIfPermanent) {
    if (mode == SpeakerInitializationMode::reset) reset(preserveIfPermanent);
    for (const auto& speaker : speakers) {
        const auto& id = speaker.id;
        if (speaker.currentEmbedding.size() != embeddingSize) {
            logger.warning("Skipping speaker " + id +
                           " - invalid embedding size: " + std::to_string(speaker.currentEmbedding.size()));
            continue;
        }
        const auto existing = speakerDatabase.find(id);
        if (existing == speakerDatabase.end()) {
            speakerDatabase[id] = speaker;
        } else {
            auto& stored = existing->second;
            switch (mode) {
                case SpeakerInitializationMode::skip:
                    logger.warning("Speaker " + id + " is already initialized. Skipping new speaker.");
                    continue;
                case SpeakerInitializationMode::overwrite:
                case SpeakerInitializationMode::reset:
                    if (stored.isPermanent && preserveIfPermanent) {
                        logger.warning("Failed to overwrite Speaker " + id + " because it is permanent. Skipping");
                        continue;
                    }
                    logger.warning("Speaker " + id + " is already initialized. Overwriting old speaker.");
                    stored = speaker;
                    break;
                case SpeakerInitializationMode::merge:
                    if (stored.isPermanent && preserveIfPermanent) {
                        logger.warning("Failed to merge Speaker " + id + " into Speaker " + stored.id +
                                       " because the existing speaker is permanent. Skipping");
                        continue;
                    }
                    logger.warning("Speaker " + id + " is already initialized. Merging with old speaker.");
                    stored.mergeWith(speaker, speaker.name);
                    break;
            }
        }
        countId(id);
        logger.info("Initialized known speaker: " + id + " with " + std::to_string(speaker.rawEmbeddings.size()) +
                    " raw embeddings");
    }
    logger.info("Initialized with " + std::to_string(speakerDatabase.size()) +
                " known speakers, next ID will be: " + std::to_string(nextSpeakerId_));
}

void SpeakerManager::reset(bool keepIfPermanent) {
    highestSpeakerId_ = 0;
    nextSpeakerId_ = 1;
    if (keepIfPermanent) {
        std::erase_if(speakerDatabase, [](const auto& entry) { return !entry.second.isPermanent; });
        for (const auto& entry : speakerDatabase) countId(entry.first);
    } else {
        speakerDatabase.clear();
    }
    logger.info("Speaker database reset");
}

void SpeakerManager::setPermanence(const std::string& id, bool permanent, const std::string& notFound,
                                   const std::string& done) {
    const auto found = speakerDatabase.find(id);
    if (found == speakerDatabase.end()) {
        logger.warning(notFound);
        return;
    }
    logger.info(done);
    found->second.isPermanent = permanent;
}

void SpeakerManager::makeSpeakerPermanent(const std::string& id) {
    setPermanence(id, true, "Failed to mark speaker " + id + " as permanent (speaker not found).",
                  "Marking speaker " + id + " as permanent.");
}

void SpeakerManager::revokePermanence(const std::string& id) {
    setPermanence(id, false, "Failed to revoke permanence from speaker " + id + " (speaker not found).",
                  "Revoking permanence from speaker " + id + ".");
}

void SpeakerManager::resetPermanentFlags() {
    for (auto& entry : speakerDatabase) entry.second.isPermanent = false;
}

void SpeakerManager::mergeSpeaker(const std::string& source, const std::string& destination,
                                  std::optional<std::string> mergedName, bool stopIfPermanent) {
    if (source == destination) return;
    const auto from = speakerDatabase.find(source);
    const auto into = speakerDatabase.find(destination);
    if (from == speakerDatabase.end() || into == speakerDatabase.end()) return;
    if (stopIfPermanent && from->second.isPermanent) return;
    into->second.mergeWith(from->second, mergedName);
    speakerDatabase.erase(from);
}

std::vector<SpeakerManager::MergePair> SpeakerManager::findMergeablePairs(std::optional<float> threshold,
                                                                          bool excludeIfBothPermanent) const {
    const float limit = threshold.value_or(speakerThreshold);
    std::vector<const Speaker*> speakers;
    for (const auto& entry : speakerDatabase) speakers.push_back(&entry.second);
    std::vector<MergePair> pairs;
    for (std::size_t i = 0; i < speakers.size(); ++i) {
        for (std::size_t j = i + 1; j < speakers.size(); ++j) {
            const Speaker& a = *speakers[i];
            const Speaker& b = *speakers[j];
            if (excludeIfBothPermanent && a.isPermanent && b.isPermanent) {
                logger.info("findMergeablePairs: Skipping " + a.id + " and " + b.id + " as both are permanent");
                continue;
            }
            if (SpeakerUtilities::cosineDistance(a.currentEmbedding, b.currentEmbedding) < limit)
                pairs.push_back(b.isPermanent ? MergePair{a.id, b.id} : MergePair{b.id, a.id});
        }
    }
    return pairs;
}

void SpeakerManager::removeSpeaker(const std::string& id, bool keepIfPermanent) {
    const auto found = speakerDatabase.find(id);
    if (keepIfPermanent && found != speakerDatabase.end() && found->second.isPermanent) {
        logger.warning("Failed to remove speaker: " + id + " (Speaker is permanent)");
        return;
    }
    if (found == speakerDatabase.end()) {
        logger.warning("Failed to remove speaker: " + id + " (Speaker not found)");
        return;
    }
    speakerDatabase.erase(found);
    logger.info("Removing speaker: " + id);
}

void SpeakerManager::removeWhere(const Predicate& predicate, bool keepIfPermanent, const std::string& reason) {
    // The predicate is asked about every speaker, permanent ones too.
    for (auto it = speakerDatabase.begin(); it != speakerDatabase.end();) {
        if (predicate(it->second) && !(keepIfPermanent && it->second.isPermanent)) {
            const std::string id = it->first;
            it = speakerDatabase.erase(it);
            logger.info("Removing speaker " + id + " " + reason);
        } else {
            ++it;
        }
    }
}

void SpeakerManager::removeSpeakersInactive(platform::Date since, bool keepIfPermanent) {
    removeWhere([since](const Speaker& speaker) { return speaker.updatedAt < since; }, keepIfPermanent,
                "due to inactivity");
}

void SpeakerManager::removeSpeakersInactiveFor(double seconds, bool keepIfPermanent) {
    const auto since = std::chrono::system_clock::now() -
                       std::chrono::duration_cast<std::chrono::system_clock::duration>(
                           std::chrono::duration<double>(seconds));
    removeSpeakersInactive(since, keepIfPermanent);
}

void SpeakerManager::removeSpeakers(const Predicate& predicate, bool keepIfPermanent) {
    removeWhere(predicate, keepIfPermanent, "based on predicate");
}

void SpeakerManager::upsertSpeaker(const Speaker& speaker) {
    upsertSpeaker(speaker.id, speaker.name, speaker.currentEmbedding, speaker.duration, speaker.rawEmbeddings,
                  speaker.updateCount, speaker.createdAt, speaker.updatedAt, speaker.isPermanent);
}

void SpeakerManager::upsertSpeaker(const std::string& id, std::optional<std::string> name,
                                   const std::vector<float>& currentEmbedding, float duration,
                                   const std::vector<RawEmbedding>& rawEmbeddings, std::int64_t updateCount,
                                   std::optional<platform::Date> createdAt, std::optional<platform::Date> updatedAt,
                                   bool isPermanent) {
    const platform::Date now = std::chrono::system_clock::now();
    const auto found = speakerDatabase.find(id);
    if (found == speakerDatabase.end()) {
        auto speaker = Speaker::make(id, name, currentEmbedding, duration, createdAt.value_or(now),
                                     updatedAt.value_or(now));
        speaker.updateCount = updateCount;
        speaker.rawEmbeddings = rawEmbeddings;
        speaker.isPermanent = isPermanent;
        speakerDatabase[id] = std::move(speaker);
        countId(id);
        logger.info("Inserted new speaker: " + id);
        return;
    }
    auto& stored = found->second;
    stored.currentEmbedding = currentEmbedding;
    stored.duration = duration;
    stored.rawEmbeddings = rawEmbeddings;
    stored.updateCount = updateCount;
    stored.updatedAt = updatedAt.value_or(now);
    if (name) stored.name = *name;
    if (isPermanent) stored.isPermanent = true;
    logger.info("Updated existing speaker: " + id);
}

bool SpeakerManager::reassignSegment(platform::Uuid segmentId, const std::string& from, const std::string& to) {
    const auto source = speakerDatabase.find(from);
    const auto target = speakerDatabase.find(to);
    if (source == speakerDatabase.end() || target == speakerDatabase.end()) {
        logger.warning("One or both speakers not found: from=" + from + ", to=" + to);
        return false;
    }
    auto& raws = source->second.rawEmbeddings;
    const auto found = std::find_if(raws.begin(), raws.end(),
                                    [&](const RawEmbedding& raw) { return raw.segmentId == segmentId; });
    if (found == raws.end()) {
        logger.warning("Segment " + segmentId.toString() + " not found in speaker " + from);
        return false;
    }
    // Taken out before it is appended, so a move within one speaker never holds the entry twice.
    RawEmbedding moved = *found;
    raws.erase(found);
    target->second.rawEmbeddings.push_back(std::move(moved));
    logger.info("Reassigned segment " + segmentId.toString() + " from " + from + " to " + to);
    return true;
}

SpeakerManager::GlobalSpeakerStats SpeakerManager::getGlobalSpeakerStats() const {
    if (speakerDatabase.empty()) return {};
    GlobalSpeakerStats stats;
    stats.totalSpeakers = speakerCount();
    std::int64_t updates = 0;
    for (const auto& [id, speaker] : speakerDatabase) {
        stats.totalDuration += speaker.duration;
        updates += speaker.updateCount;
        if (!speaker.rawEmbeddings.empty()) ++stats.speakersWithHistory;
    }
    const float confidence = static_cast<float>(updates) / static_cast<float>(stats.totalSpeakers) / 10.0f;
    stats.averageConfidence = std::min(confidence, 1.0f);
    logger.info("Global stats - Speakers: " + std::to_string(stats.totalSpeakers) +
                ", Duration: " + platform::fixedText(stats.totalDuration, 1) +
                "s, Avg confidence: " + platform::fixedText(confidence, 2) +
                ", With history: " + std::to_string(stats.speakersWithHistory));
    return stats;
}

}  // namespace kestrune::diarizer
