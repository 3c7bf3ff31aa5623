// A known voice of the online diarizer's speaker database: its main embedding (the normalised
// mean of at most 50 raw segment embeddings, blended with each new segment) and how much speech
// it has. Plain value without a lock: the database's owner serialises changes. Equality and
// hashing go by id alone.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "kestrune/diarizer/clustering/raw_embedding.hpp"
#include "platform/base/date.hpp"
#include "platform/base/json_value.hpp"
#include "platform/base/uuid.hpp"

namespace kestrune::diarizer {

struct SendableSpeaker;

struct Speaker {
    static constexpr std::size_t maxRawEmbeddings = 50;

    std::string id;
    std::string name;
    std::vector<float> currentEmbedding;
    float duration = 0;  // seconds
    platform::Date createdAt;
    platform::Date updatedAt;
    std::int64_t updateCount = 1;
    std::vector<RawEmbedding> rawEmbeddings;
    bool isPermanent = false;

    // An absent id becomes a new UUID's text, an absent name the id, absent dates one clock
    // reading; the embedding is stored L2-normalised.
    static Speaker make(std::optional<std::string> id, std::optional<std::string> name,
                        const std::vector<float>& currentEmbedding, float duration = 0,
                        std::optional<platform::Date> createdAt = std::nullopt,
                        std::optional<platform::Date> updatedAt = std::nullopt, bool isPermanent = false);

    // Each changes nothing at all unless the embedding's sum of squares is above 0.01.
    void updateMainEmbedding(float duration, const std::vector<float>& embedding, platform::Uuid segmentId,
                             float alpha);
    void addRawEmbedding(const RawEmbedding& raw);

    std::optional<RawEmbedding> removeRawEmbedding(platform::Uuid segmentId);
    // The normalised mean of the raw embeddings as long as the first one (others are skipped).
    void recalculateMainEmbedding();
    // Absorbs another speaker's raw embeddings (the 50 newest beyond the cap), duration and count.
    void mergeWith(const Speaker& other, std::optional<std::string> keepName = std::nullopt);
    // The id read as a signed decimal integer; any other id becomes a non-negative value derived
    // from its hash (which may differ between runs).
    SendableSpeaker toSendable() const;

    platform::JsonValue toJson() const;
    // Every key required; values stored exactly as read. Throws platform::JsonError.
    static Speaker fromJson(const platform::JsonValue& json);

    friend bool operator==(const Speaker& a, const Speaker& b) { return a.id == b.id; }
};

// Sum of squares above 0.01; NaN and empty fail.
bool hasSpeakerMagnitude(const std::vector<float>& embedding);
// The L2-normalised element-wise mean of the embeddings as long as the first (others skipped);
// absent when there is none or the first is empty.
std::optional<std::vector<float>> meanEmbedding(const std::vector<std::vector<float>>& embeddings);
// first then second; beyond the capacity the newest by timestamp, newest first (stable).
std::vector<RawEmbedding> mergedRawEmbeddings(const std::vector<RawEmbedding>& first,
                                              const std::vector<RawEmbedding>& second, std::size_t capacity);

}  // namespace kestrune::diarizer

template <>
struct std::hash<kestrune::diarizer::Speaker> {
    std::size_t operator()(const kestrune::diarizer::Speaker& speaker) const noexcept {
        return std::hash<std::string>{}(speaker.id);
    }
};
