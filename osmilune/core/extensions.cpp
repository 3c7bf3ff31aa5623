#include "osmilune/core/extensions.hpp"

#include "tarvenic/hub/http_client.hpp"

#include <algorithm>

namespace osmilune {

std::vector<std::optional<std::vector<std::shared_ptr<TranscriptionResult>>>> toOptionalArrays(
    const std::vector<ChunkOutcome>& outcomes) {
    std::vector<std::optional<std::vector<std::shared_ptr<TranscriptionResult>>>> arrays;
    arrays.reserve(outcomes.size());
    for (const ChunkOutcome& outcome : outcomes) {
        if (outcome.error) {
            arrays.emplace_back(std::nullopt);
        } else {
            arrays.emplace_back(outcome.results);
        }
    }
    return arrays;
}

bool contains(const std::vector<TranscriptionSegment>& segments, const TranscriptionSegment& segment) {
    return std::any_of(segments.begin(), segments.end(),
                       [&](const TranscriptionSegment& other) { return other.start == segment.start; });
}

std::string fileURLString(const std::filesystem::path& path) {
    return tarvenic::hub::appendingPath("file:///", std::filesystem::absolute(path).string());
}

}  // namespace osmilune
