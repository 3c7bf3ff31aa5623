// Stateless operations on speaker embeddings and records for the online diarizer: cosine
// distance, embedding quality checks, the assign-and-update rule, closest-speaker search,
// validated speaker creation, and list operations on raw embeddings that return new values.
// Refusals are results (absent, false, failure, +infinity) and log lines, never exceptions.
// Every operation may run on any thread.
#pragma once

#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "kestrune/diarizer/clustering/raw_embedding.hpp"
#include "kestrune/diarizer/clustering/speaker.hpp"
#include "platform/base/date.hpp"
#include "platform/base/uuid.hpp"

namespace kestrune::diarizer {

struct SpeakerUtilities {
    SpeakerUtilities() = delete;

    struct AssignmentConfig {
        float maxDistanceForAssignment;  // strictly below to assign on the ordinary path
        float maxDistanceForUpdate;      // at or below to update an assigned speaker
        float minSpeakerDuration;        // seconds to update a speaker or create one
        float minSegmentDuration;        // seconds to be assigned on the ordinary path

        static AssignmentConfig macOS() { return {0.65f, 0.45f, 4.0f, 1.0f}; }
        static AssignmentConfig iOS() { return {0.55f, 0.45f, 4.0f, 1.0f}; }
        static AssignmentConfig current() { return macOS(); }
    };

    struct AssignmentDecision {
        bool shouldAssign = false;
        bool shouldUpdate = false;
        float confidence = 0;  // 1 - distance, not clamped
        std::string reason;
    };

    struct SpeakerCreationParams {
        std::string id;
        std::string name;  // "Speaker <id>" when none was given
        float duration = 0;
        std::vector<float> embedding;
        platform::Date createdAt;
        platform::Date updatedAt;

        SpeakerCreationParams(std::string id, std::optional<std::string> name, float duration,
                              std::vector<float> embedding, platform::Date createdAt, platform::Date updatedAt);
    };

    struct SpeakerCreationFailure {
        std::string message;
    };
    using SpeakerCreationResult = std::variant<SpeakerCreationParams, SpeakerCreationFailure>;

    struct SpeakerUpdateResult {
        std::optional<std::vector<float>> updatedMainEmbedding;
        std::vector<RawEmbedding> updatedRawEmbeddings;
        float updatedDuration = 0;
        bool shouldRecalculate = false;
    };

    struct ClosestSpeaker {
        std::optional<Speaker> speaker;
        float distance;
    };
    struct AddedRawEmbedding {
        std::vector<RawEmbedding> updated;
        bool shouldRecalculate;
    };
    struct RemovedRawEmbedding {
        std::vector<RawEmbedding> updated;
        std::optional<RawEmbedding> removed;
        bool shouldRecalculate;
    };
    struct MergedSpeakers {
        std::vector<RawEmbedding> mergedRaw;
        float mergedDuration;
        std::optional<std::vector<float>> newMainEmbedding;
    };

    // In [0, 2], or +infinity for empty, mismatched or zero-magnitude vectors.
    static float cosineDistance(const std::vector<float>& a, const std::vector<float>& b);
    // Not empty, magnitude strictly above the minimum, and finite, checked in that order.
    static bool validateEmbedding(const std::vector<float>& embedding, float minMagnitude);
    static AssignmentDecision shouldAssignSpeaker(float distance, float duration, const AssignmentConfig& config);
    // The first candidate at the smallest finite distance.
    static ClosestSpeaker findClosestSpeaker(const std::vector<float>& embedding,
                                             const std::vector<Speaker>& candidates);
    static SpeakerCreationResult validateSpeakerCreation(const std::string& id, std::optional<std::string> name,
                                                         float duration, const std::vector<float>& embedding,
                                                         const AssignmentConfig& config);
    static std::optional<Speaker> createSpeaker(const std::string& id, std::optional<std::string> name,
                                                float duration, const std::vector<float>& embedding,
                                                const AssignmentConfig& config);
    // The normalised blend alpha x current + (1 - alpha) x new of the two normalised vectors.
    static std::optional<std::vector<float>> updateEmbedding(const std::vector<float>& current,
                                                             const std::vector<float>& newEmbedding, float alpha);
    static std::optional<AddedRawEmbedding> addRawEmbedding(const std::vector<RawEmbedding>& list,
                                                            platform::Uuid segmentId,
                                                            const std::vector<float>& embedding,
                                                            platform::Date timestamp, std::size_t maxCapacity);
    static RemovedRawEmbedding removeRawEmbedding(const std::vector<RawEmbedding>& list, platform::Uuid segmentId);
    static std::optional<SpeakerUpdateResult> updateSpeakerWithSegment(
        const std::vector<float>& currentMainEmbedding, const std::vector<RawEmbedding>& currentRawEmbeddings,
        float currentDuration, float segmentDuration, const std::vector<float>& segmentEmbedding,
        platform::Uuid segmentId, float alpha, float minSegmentDuration);
    static MergedSpeakers mergeSpeakers(const std::vector<RawEmbedding>& speaker1Raw, float speaker1Duration,
                                        const std::vector<RawEmbedding>& speaker2Raw, float speaker2Duration,
                                        std::size_t maxCapacity);
    // The normalised mean of the embeddings as long as the first; others are skipped.
    static std::optional<std::vector<float>> averageEmbeddings(const std::vector<std::vector<float>>& embeddings);
};

}  // namespace kestrune::diarizer
