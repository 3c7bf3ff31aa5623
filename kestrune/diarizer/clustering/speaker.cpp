#include "kestrune/diarizer/clustering/speaker.hpp"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <functional>

#include "kestrune/diarizer/clustering/sendable_speaker.hpp"
#include "kestrune/diarizer/offline/utils/vdsp_operations.hpp"
#include "kestrune/shared/strict_integer.hpp"

namespace kestrune::diarizer {

bool hasSpeakerMagnitude(const std::vector<float>& embedding) {
    float sum = 0;
    for (float value : embedding) sum += value * value;
    return sum > 0.01f;  // false for NaN too
}

namespace {

std::int64_t numericId(const std::string& id) {
    if (auto value = parseStrictInteger(id)) return *value;
    // Drop the sign bit so every hash has a non-negative value.
    return static_cast<std::int64_t>(std::hash<std::string>{}(id) & 0x7fffffffffffffffULL);
}

// The normalised element-wise mean of the vectors as long as the first; absent when there is none.
template <typename Vectors, typename Get>
std::optional<std::vector<float>> meanOfFirstLength(const Vectors& vectors, Get get) {
    if (vectors.empty() || get(vectors.front()).empty()) return std::nullopt;
    const auto length = get(vectors.front()).size();
    std::vector<float> sum(length, 0.0f);
    std::size_t count = 0;
    for (const auto& item : vectors) {
        const auto& vector = get(item);
        if (vector.size() != length) continue;
        for (std::size_t i = 0; i < length; ++i) sum[i] += vector[i];
        ++count;
    }
    for (auto& value : sum) value /= static_cast<float>(count);
    return VDSPOperations::l2Normalize(sum);
}

}  // namespace

std::optional<std::vector<float>> meanEmbedding(const std::vector<std::vector<float>>& embeddings) {
    return meanOfFirstLength(embeddings, [](const std::vector<float>& vector) -> const std::vector<float>& {
        return vector;
    });
}

std::vector<RawEmbedding> mergedRawEmbeddings(const std::vector<RawEmbedding>& first,
                                              const std::vector<RawEmbedding>& second, std::size_t capacity) {
    std::vector<RawEmbedding> merged = first;
    merged.insert(merged.end(), second.begin(), second.end());
    if (merged.size() > capacity) {
        std::stable_sort(merged.begin(), merged.end(),
                         [](const RawEmbedding& a, const RawEmbedding& b) { return a.timestamp > b.timestamp; });
        merged.resize(capacity);
    }
    return merged;
}

Speaker Speaker::make(std::optional<std::string> id, std::optional<std::string> name,
                      const std::vector<float>& currentEmbedding, float duration,
                      std::optional<platform::Date> createdAt, std::optional<platform::Date> updatedAt,
                      bool isPermanent) {
    const auto now = std::chrono::system_clock::now();
    Speaker speaker;
    speaker.id = id ? *id : platform::Uuid::random().toString();
    speaker.name = name ? *name : speaker.id;
    speaker.currentEmbedding = VDSPOperations::l2Normalize(currentEmbedding);
    speaker.duration = duration;
    speaker.createdAt = createdAt.value_or(now);
    speaker.updatedAt = updatedAt.value_or(now);
    speaker.isPermanent = isPermanent;
    return speaker;
}

void Speaker::updateMainEmbedding(float segmentDuration, const std::vector<float>& embedding,
                                  platform::Uuid segmentId, float alpha) {
    if (!hasSpeakerMagnitude(embedding)) return;
    const auto normalized = VDSPOperations::l2Normalize(embedding);
    addRawEmbedding(RawEmbedding::make(segmentId, normalized, std::chrono::system_clock::now()));
    if (currentEmbedding.size() == normalized.size()) {
        for (std::size_t i = 0; i < normalized.size(); ++i)
            currentEmbedding[i] = alpha * currentEmbedding[i] + (1 - alpha) * normalized[i];
        currentEmbedding = VDSPOperations::l2Normalize(currentEmbedding);
    }
    duration += segmentDuration;
    updatedAt = std::chrono::system_clock::now();
    updateCount += 1;
}

void Speaker::addRawEmbedding(const RawEmbedding& raw) {
    if (!hasSpeakerMagnitude(raw.embedding)) return;
    if (rawEmbeddings.size() >= maxRawEmbeddings) rawEmbeddings.erase(rawEmbeddings.begin());
    rawEmbeddings.push_back(raw);
    recalculateMainEmbedding();
}

std::optional<RawEmbedding> Speaker::removeRawEmbedding(platform::Uuid segmentId) {
    auto found = std::find_if(rawEmbeddings.begin(), rawEmbeddings.end(),
                              [&](const RawEmbedding& raw) { return raw.segmentId == segmentId; });
    if (found == rawEmbeddings.end()) return std::nullopt;
    RawEmbedding removed = *found;
    rawEmbeddings.erase(found);
    recalculateMainEmbedding();
    return removed;
}

void Speaker::recalculateMainEmbedding() {
    auto mean = meanOfFirstLength(rawEmbeddings, [](const RawEmbedding& raw) -> const std::vector<float>& {
        return raw.embedding;
    });
    if (!mean) return;
    currentEmbedding = std::move(*mean);
    updatedAt = std::chrono::system_clock::now();
}

void Speaker::mergeWith(const Speaker& other, std::optional<std::string> keepName) {
    rawEmbeddings = mergedRawEmbeddings(rawEmbeddings, other.rawEmbeddings, maxRawEmbeddings);
    duration += other.duration;
    if (keepName) name = *keepName;
    recalculateMainEmbedding();
    updatedAt = std::chrono::system_clock::now();
    updateCount += other.updateCount;
}

SendableSpeaker Speaker::toSendable() const {
    return SendableSpeaker(numericId(id), name, duration, currentEmbedding, createdAt, updatedAt);
}

platform::JsonValue Speaker::toJson() const {
    auto json = platform::JsonValue::object();
    json.set("id", id);
    json.set("name", name);
    json.set("currentEmbedding", floatsToJson(currentEmbedding));
    json.set("duration", duration);
    json.set("createdAt", jsonDate(createdAt));
    json.set("updatedAt", jsonDate(updatedAt));
    json.set("updateCount", updateCount);
    platform::JsonValue::Array raws;
    for (const auto& raw : rawEmbeddings) raws.push_back(raw.toJson());
    json.set("rawEmbeddings", platform::JsonValue(std::move(raws)));
    json.set("isPermanent", isPermanent);
    return json;
}

Speaker Speaker::fromJson(const platform::JsonValue& json) {
    Speaker speaker;
    speaker.id = json.member("id").asString();
    speaker.name = json.member("name").asString();
    speaker.currentEmbedding = floatsFromJson(json.member("currentEmbedding"));
    speaker.duration = json.member("duration").asFloat();
    speaker.createdAt = dateFromJson(json.member("createdAt"));
    speaker.updatedAt = dateFromJson(json.member("updatedAt"));
    speaker.updateCount = json.member("updateCount").asInt64();
    for (const auto& raw : json.member("rawEmbeddings").asArray())
        speaker.rawEmbeddings.push_back(RawEmbedding::fromJson(raw));
    speaker.isPermanent = json.member("isPermanent").asBool();
    return speaker;
}

}  // namespace kestrune::diarizer
