#include "kestrune/diarizer/clustering/speaker_utilities.hpp"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <limits>

#include "kestrune/diarizer/offline/utils/vdsp_operations.hpp"
#include "kestrune/shared/app_logger.hpp"
#include "platform/base/number_description.hpp"

namespace kestrune::diarizer {
namespace {

const AppLogger& speakerUtilitiesLogger() {
    static const AppLogger instance("SpeakerUtilities");
    return instance;
}

constexpr float infinity = std::numeric_limits<float>::infinity();
constexpr float minimumMagnitude = 0.1f;

}  // namespace

SpeakerUtilities::SpeakerCreationParams::SpeakerCreationParams(std::string id, std::optional<std::string> name,
                                                               float duration, std::vector<float> embedding,
                                                               platform::Date createdAt, platform::Date updatedAt)
    : id(std::move(id)),
      name(name ? std::move(*name) : "Speaker " + this->id),
      duration(duration),
      embedding(std::move(embedding)),
      createdAt(createdAt),
      updatedAt(updatedAt) {}

float SpeakerUtilities::cosineDistance(const std::vector<float>& a, const std::vector<float>& b) {
    if (a.empty() || a.size() != b.size()) {
        speakerUtilitiesLogger().error("Invalid embeddings: a.count=" + std::to_string(a.size()) +
                       ", b.count=" + std::to_string(b.size()));
        return infinity;
    }
    float dot = 0, sumA = 0, sumB = 0;
    for (std::size_t i = 0; i < a.size(); ++i) {
        dot += a[i] * b[i];
        sumA += a[i] * a[i];
        sumB += b[i] * b[i];
    }
    if (!(sumA > 0 && sumB > 0)) {
        speakerUtilitiesLogger().warning("Zero magnitude embedding detected");
        return infinity;
    }
    // Unit vectors (within a thousandth) skip the division.
    const bool unit = std::fabs(sumA - 1) <= 0.001f && std::fabs(sumB - 1) <= 0.001f;
    const float similarity = unit ? dot : dot / (std::sqrt(sumA) * std::sqrt(sumB));
    if (similarity <= -1) return 2.0f;
    if (std::isnan(similarity)) return similarity;
    return 1 - std::min(similarity, 1.0f);
}

bool SpeakerUtilities::validateEmbedding(const std::vector<float>& embedding, float minMagnitude) {
    if (embedding.empty()) {
        speakerUtilitiesLogger().error("Empty embedding");
        return false;
    }
    float sum = 0;
    for (float value : embedding) sum += value * value;
    const float magnitude = std::sqrt(sum);
    if (!(minMagnitude < magnitude)) {
        speakerUtilitiesLogger().warning("Low magnitude embedding: " + platform::numberDescription(magnitude));
        return false;
    }
    if (std::any_of(embedding.begin(), embedding.end(), [](float value) { return !std::isfinite(value); })) {
        speakerUtilitiesLogger().error("Embedding contains NaN or Inf");
        return false;
    }
    return true;
}

SpeakerUtilities::AssignmentDecision SpeakerUtilities::shouldAssignSpeaker(float distance, float duration,
                                                                           const AssignmentConfig& config) {
    AssignmentDecision decision;
    decision.confidence = 1 - distance;
    if (distance < 0.2f) {
        decision.shouldAssign = true;
        decision.shouldUpdate = duration >= config.minSpeakerDuration;
        decision.reason = "Very high confidence match";
    } else if (distance < config.maxDistanceForAssignment && duration >= config.minSegmentDuration) {
        decision.shouldAssign = true;
        decision.shouldUpdate = duration >= config.minSpeakerDuration && distance <= config.maxDistanceForUpdate;
        decision.reason = "Sufficient confidence and duration";
    } else {
        decision.reason = distance < config.maxDistanceForAssignment ? "Duration too short" : "Distance too far";
    }
    return decision;
}

SpeakerUtilities::ClosestSpeaker SpeakerUtilities::findClosestSpeaker(const std::vector<float>& embedding,
                                                                      const std::vector<Speaker>& candidates) {
    ClosestSpeaker best{std::nullopt, infinity};
    for (const auto& candidate : candidates) {
        const float distance = cosineDistance(embedding, candidate.currentEmbedding);
        if (distance < best.distance) best = {candidate, distance};
    }
    return best;
}

SpeakerUtilities::SpeakerCreationResult SpeakerUtilities::validateSpeakerCreation(
    const std::string& id, std::optional<std::string> name, float duration, const std::vector<float>& embedding,
    const AssignmentConfig& config) {
    if (!(config.minSpeakerDuration <= duration))
        return SpeakerCreationFailure{"Duration " + platform::numberDescription(duration) + " < minimum " +
                                      platform::numberDescription(config.minSpeakerDuration)};
    if (!validateEmbedding(embedding, minimumMagnitude))
        return SpeakerCreationFailure{"Invalid embedding: failed quality checks"};
    const auto now = std::chrono::system_clock::now();
    return SpeakerCreationParams(id, std::move(name), duration, VDSPOperations::l2Normalize(embedding), now, now);
}

std::optional<Speaker> SpeakerUtilities::createSpeaker(const std::string& id, std::optional<std::string> name,
                                                       float duration, const std::vector<float>& embedding,
                                                       const AssignmentConfig& config) {
    auto result = validateSpeakerCreation(id, std::move(name), duration, embedding, config);
    if (const auto* failure = std::get_if<SpeakerCreationFailure>(&result)) {
        speakerUtilitiesLogger().error("Failed to create speaker: " + failure->message);
        return std::nullopt;
    }
    const auto& params = std::get<SpeakerCreationParams>(result);
    return Speaker::make(params.id, params.name, params.embedding, params.duration, params.createdAt,
                         params.updatedAt, false);
}

std::optional<std::vector<float>> SpeakerUtilities::updateEmbedding(const std::vector<float>& current,
                                                                    const std::vector<float>& newEmbedding,
                                                                    float alpha) {
    if (current.empty() || current.size() != newEmbedding.size() ||
        !validateEmbedding(newEmbedding, minimumMagnitude)) {
        speakerUtilitiesLogger().error("Invalid embeddings for update");
        return std::nullopt;
    }
    const auto c = VDSPOperations::l2Normalize(current);
    const auto n = VDSPOperations::l2Normalize(newEmbedding);
    std::vector<float> blended(c.size());
    for (std::size_t i = 0; i < c.size(); ++i) blended[i] = alpha * c[i] + (1 - alpha) * n[i];
    return VDSPOperations::l2Normalize(blended);
}

std::optional<SpeakerUtilities::AddedRawEmbedding> SpeakerUtilities::addRawEmbedding(
    const std::vector<RawEmbedding>& list, platform::Uuid segmentId, const std::vector<float>& embedding,
    platform::Date timestamp, std::size_t maxCapacity) {
    if (!validateEmbedding(embedding, minimumMagnitude)) {
        speakerUtilitiesLogger().warning("Invalid embedding for segment " + segmentId.toString());
        return std::nullopt;
    }
    auto updated = list;
    if (!updated.empty() && updated.size() >= maxCapacity) updated.erase(updated.begin());
    updated.push_back(RawEmbedding::make(segmentId, embedding, timestamp));
    const bool shouldRecalculate = updated.size() >= 3;
    return AddedRawEmbedding{std::move(updated), shouldRecalculate};
}

SpeakerUtilities::RemovedRawEmbedding SpeakerUtilities::removeRawEmbedding(const std::vector<RawEmbedding>& list,
                                                                           platform::Uuid segmentId) {
    auto found = std::find_if(list.begin(), list.end(),
                              [&](const RawEmbedding& raw) { return raw.segmentId == segmentId; });
    if (found == list.end()) return {list, std::nullopt, false};
    RemovedRawEmbedding result{{}, *found, false};
    result.updated.reserve(list.size() - 1);
    result.updated.insert(result.updated.end(), list.begin(), found);
    result.updated.insert(result.updated.end(), found + 1, list.end());
    result.shouldRecalculate = !result.updated.empty();
    return result;
}

std::optional<SpeakerUtilities::SpeakerUpdateResult> SpeakerUtilities::updateSpeakerWithSegment(
    const std::vector<float>& currentMainEmbedding, const std::vector<RawEmbedding>& currentRawEmbeddings,
    float currentDuration, float segmentDuration, const std::vector<float>& segmentEmbedding,
    platform::Uuid segmentId, float alpha, float minSegmentDuration) {
    if (!(minSegmentDuration <= segmentDuration)) return std::nullopt;
    if (!validateEmbedding(segmentEmbedding, minimumMagnitude)) return std::nullopt;
    const auto normalized = VDSPOperations::l2Normalize(segmentEmbedding);
    auto added = addRawEmbedding(currentRawEmbeddings, segmentId, normalized, std::chrono::system_clock::now(),
                                 Speaker::maxRawEmbeddings);
    if (!added) return std::nullopt;
    SpeakerUpdateResult result;
    result.updatedMainEmbedding = updateEmbedding(currentMainEmbedding, normalized, alpha);
    result.updatedRawEmbeddings = std::move(added->updated);
    result.updatedDuration = currentDuration + segmentDuration;
    result.shouldRecalculate = added->shouldRecalculate;
    return result;
}

SpeakerUtilities::MergedSpeakers SpeakerUtilities::mergeSpeakers(const std::vector<RawEmbedding>& speaker1Raw,
                                                                 float speaker1Duration,
                                                                 const std::vector<RawEmbedding>& speaker2Raw,
                                                                 float speaker2Duration, std::size_t maxCapacity) {
    MergedSpeakers result{mergedRawEmbeddings(speaker1Raw, speaker2Raw, maxCapacity),
                          speaker1Duration + speaker2Duration, std::nullopt};
    std::vector<std::vector<float>> embeddings;
    embeddings.reserve(result.mergedRaw.size());
    for (const auto& raw : result.mergedRaw) embeddings.push_back(raw.embedding);
    result.newMainEmbedding = averageEmbeddings(embeddings);
    return result;
}

std::optional<std::vector<float>> SpeakerUtilities::averageEmbeddings(
    const std::vector<std::vector<float>>& embeddings) {
    return meanEmbedding(embeddings);
}

}  // namespace kestrune::diarizer
