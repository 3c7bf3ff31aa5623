// Token ids to text for the sentence-piece vocabularies: the pieces are joined, each word-boundary
// mark becomes a space, and space separators and tabs (not line breaks) are trimmed at both ends.
// Ids without a piece are skipped.
#pragma once

#include <cstdint>
#include <map>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>

namespace kestrune::asr {

// The joined pieces with marks turned to spaces and the ends trimmed.
std::string textFromJoinedPieces(std::string_view joined);

// One piece with its marks turned to spaces, nothing trimmed.
std::string pieceWithSpaces(std::string_view piece);

// A piece that starts a word: it begins with the word-boundary mark or a space.
bool isWordBoundary(std::string_view piece);
// The piece without that one leading mark or space.
std::string stripWordBoundaryPrefix(std::string_view piece);

template <typename Vocabulary, typename Id>
std::string textFromTokenIds(std::span<const Id> ids, const Vocabulary& vocabulary) {
    std::string joined;
    for (const Id id : ids) {
        const auto found = vocabulary.find(static_cast<typename Vocabulary::key_type>(id));
        if (found != vocabulary.end()) joined += found->second;
    }
    return textFromJoinedPieces(joined);
}

}  // namespace kestrune::asr
