// The online diarizer's speaker database: every known voice by id, the assignment of each
// segment's embedding to the closest voice (or a new one), lookups, and the maintenance of a
// long-lived database (loading known speakers, reset, permanence, merging, removal, upsert).
// A copyable value without a lock: its owner serialises calls, and a copy is an independent
// database. Nothing throws; refusals are absent results and log lines (category
// "SpeakerManager").
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "kestrune/diarizer/clustering/speaker.hpp"
#include "kestrune/diarizer/clustering/speaker_initialization_mode.hpp"
#include "kestrune/shared/app_logger.hpp"
#include "platform/base/date.hpp"

namespace kestrune::diarizer {

class SpeakerManager {
public:
    static constexpr std::size_t embeddingSize = 256;

    struct Match {
        std::optional<std::string> id;
        float distance;
    };
    struct SpeakerDistance {
        std::string id;
        float distance;
        bool operator==(const SpeakerDistance&) const = default;
    };
    struct MergePair {
        std::string speakerToMerge;
        std::string destination;
        bool operator==(const MergePair&) const = default;
    };
    using Predicate = std::function<bool(const Speaker&)>;

    SpeakerManager(float speakerThreshold, float embeddingThreshold, float minSpeechDuration,
                   float minEmbeddingUpdateDuration);

    // Tuning; each call reads the current values. minEmbeddingUpdateDuration is kept for callers
    // only: no operation consults it.
    float speakerThreshold;
    float embeddingThreshold;
    float minSpeechDuration;
    float minEmbeddingUpdateDuration;

    // The speaker the segment joined (distance strictly below the threshold) or that it started
    // (at least minSpeechDuration seconds); absent for a wrong embedding size or a short segment.
    // confidence and newName do not take part in the decision.
    std::optional<Speaker> assignSpeaker(const std::vector<float>& embedding, float speechDuration,
                                         float confidence = 1.0f,
                                         std::optional<float> speakerThreshold = std::nullopt,
                                         std::optional<std::string> newName = std::nullopt);
    // Inclusive thresholds; the embedding is compared as passed.
    Match findSpeaker(const std::vector<float>& embedding, std::optional<float> speakerThreshold = std::nullopt) const;
    // Ascending distance; ties keep the id order.
    std::vector<SpeakerDistance> findMatchingSpeakers(const std::vector<float>& embedding,
                                                      std::optional<float> speakerThreshold = std::nullopt) const;
    std::vector<std::string> findSpeakers(const Predicate& predicate) const;

    bool hasSpeaker(const std::string& id) const { return speakerDatabase.count(id) != 0; }
    std::int64_t speakerCount() const { return static_cast<std::int64_t>(speakerDatabase.size()); }
    // Sorted by code point: "10" before "2".
    std::vector<std::string> speakerIds() const;
    std::vector<std::string> getCurrentSpeakerNames() const { return speakerIds(); }
    std::vector<std::string> permanentSpeakerIds() const;
    std::map<std::string, Speaker> getAllSpeakers() const { return speakerDatabase; }
    std::vector<Speaker> getSpeakerList() const;
    std::optional<Speaker> getSpeaker(const std::string& id) const;
    std::int64_t nextSpeakerId() const { return nextSpeakerId_; }

    // Maintenance.
    void initializeKnownSpeakers(const std::vector<Speaker>& speakers,
                                 SpeakerInitializationMode mode = SpeakerInitializationMode::skip,
                                 bool preserveIfPermanent = true);
    void reset(bool keepIfPermanent = false);
    void makeSpeakerPermanent(const std::string& id);
    void revokePermanence(const std::string& id);
    void resetPermanentFlags();
    void mergeSpeaker(const std::string& source, const std::string& destination,
                      std::optional<std::string> mergedName = std::nullopt, bool stopIfPermanent = true);
    std::vector<MergePair> findMergeablePairs(std::optional<float> speakerThreshold = std::nullopt,
                                              bool excludeIfBothPermanent = true) const;
    void removeSpeaker(const std::string& id, bool keepIfPermanent = true);
    void removeSpeakersInactive(platform::Date since, bool keepIfPermanent = true);
    void removeSpeakersInactiveFor(double seconds, bool keepIfPermanent = true);
    void removeSpeakers(const Predicate& predicate, bool keepIfPermanent = true);
    void upsertSpeaker(const Speaker& speaker);
    void upsertSpeaker(const std::string& id, std::optional<std::string> name,
                       const std::vector<float>& currentEmbedding, float duration, const std::vector<RawEmbedding>& rawEmbeddings, std::int64_t updateCount,
                       std::optional<platform::Date> createdAt, std::optional<platform::Date> updatedAt,
                       bool isPermanent);

    struct GlobalSpeakerStats {
        std::int64_t totalSpeakers = 0;
        float totalDuration = 0;
        float averageConfidence = 0;  // mean update count / 10, at most 1
        std::int64_t speakersWithHistory = 0;
    };
    // Moves one raw embedding to the end of another speaker's list; main embeddings, durations
    // and counts stay. Within one speaker the entry moves to the end of its own list.
    bool reassignSegment(platform::Uuid segmentId, const std::string& from, const std::string& to);
    GlobalSpeakerStats getGlobalSpeakerStats() const;

    // Ordered by id, so ties in distance go to the smaller id.
    std::map<std::string, Speaker> speakerDatabase;
    AppLogger logger{"SpeakerManager"};

private:
    Match findClosestSpeaker(const std::vector<float>& embedding) const;
    void updateExistingSpeaker(const std::string& speakerId, const std::vector<float>& embedding, float duration,
                               float distance);
    // Counts a numeric id into the counters; the largest 64-bit value leaves no next id and is
    // not counted.
    void countId(const std::string& id);
    void setPermanence(const std::string& id, bool permanent, const std::string& notFound, const std::string& done);
    void removeWhere(const Predicate& predicate, bool keepIfPermanent, const std::string& reason);

    std::int64_t nextSpeakerId_ = 1;
    std::int64_t highestSpeakerId_ = 0;
};

}  // namespace kestrune::diarizer
