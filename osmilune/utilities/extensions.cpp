#include "osmilune/utilities/extensions.hpp"

#include "platform/unicode/character_properties.hpp"
#include "platform/unicode/normalization.hpp"
#include "platform/unicode/utf8.hpp"
#include "platform/unicode/whitespace.hpp"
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

std::string normalized(std::string_view text) {
    const std::string lower = platform::unicode::lowercased(text);
    std::string kept;
    kept.reserve(lower.size());
    for (std::size_t position = 0; position < lower.size();) {
        const std::size_t begin = position;
        const char32_t codePoint = platform::unicode::decodeNext(lower, position);
        if (codePoint == U'-') {
            kept.push_back(' ');
        } else if (!platform::unicode::isPunctuation(codePoint)) {
            kept.append(lower, begin, position - begin);
        }
    }
    std::string collapsed;
    collapsed.reserve(kept.size());
    for (char c : kept) {
        if (c == ' ' && !collapsed.empty() && collapsed.back() == ' ') continue;
        collapsed.push_back(c);
    }
    return std::string(platform::unicode::trimmingWhiteSpace(collapsed));
}

std::string fileURLString(const std::filesystem::path& path) {
    return tarvenic::hub::appendingPath("file:///", std::filesystem::absolute(path).string());
}

}  // namespace osmilune
