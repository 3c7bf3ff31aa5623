// The id-to-token side of a vocabulary kept as a map, shared by the models that keep one.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

namespace tarvenic::tokenizers {

using IdToToken = std::unordered_map<std::int64_t, std::string>;

// Every id, in the map's own order.
inline std::vector<std::int64_t> idsOf(const IdToToken& idsToTokens) {
    std::vector<std::int64_t> ids;
    ids.reserve(idsToTokens.size());
    for (const auto& [id, token] : idsToTokens) ids.push_back(id);
    return ids;
}

inline std::optional<std::string> tokenOf(const IdToToken& idsToTokens, std::int64_t id) {
    const auto found = idsToTokens.find(id);
    if (found == idsToTokens.end()) return std::nullopt;
    return found->second;
}

}  // namespace tarvenic::tokenizers
