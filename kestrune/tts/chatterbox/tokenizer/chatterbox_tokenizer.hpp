// The multilingual Chatterbox text tokenizer: byte-pair encoding over Unicode scalars, with a
// bracketed language tag and a "[SPACE]" marker recognised as added tokens, plus the
// punctuation cleanup the synthesizer applies before encoding. Immutable after construction,
// so one instance serves calls from any thread.
//
//   ChatterboxTokenizer tokenizer(folder / "tokenizer/grapheme_mtl_merged_expanded_v1.json");
//   tokenizer.validate(tables.textEmb.rows);
//   auto ids = tokenizer.encode(ChatterboxTokenizer::puncNorm(text), "en");
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "platform/unicode/regex.hpp"

namespace kestrune::tts {

// Merge priorities: key "left right" (one U+0020 between), lower rank merges first.
using BpeMergeRanks = std::unordered_map<std::string, int64_t>;

// Merges the best-ranked adjacent pair (leftmost on equal ranks), one occurrence per round,
// until no pair has a rank. Shared by every byte-pair tokenizer of the Chatterbox family.
void applyBpeMerges(std::vector<std::string>& symbols, const BpeMergeRanks& mergeRank);

class ChatterboxTokenizer {
public:
    struct AddedToken {
        std::string content;
        int64_t id = 0;
    };

    // Throws ChatterboxError::malformedAsset for bad content; read errors pass as
    // platform::FileError and JSON errors as nlohmann::json::parse_error.
    explicit ChatterboxTokenizer(const std::filesystem::path& tokenizerJsonURL);

    // No start or stop ids; the caller adds them. Never fails.
    std::vector<int64_t> encode(std::string_view text, std::string_view languageId) const;
    // Every id the tokenizer can emit must index a row of the text embedding table.
    void validate(int64_t embeddingRows) const;
    static std::string puncNorm(std::string_view text);

    const std::unordered_map<std::string, int64_t>& vocab() const { return vocab_; }
    const std::vector<AddedToken>& addedTokens() const { return addedTokens_; }  // longest first
    const BpeMergeRanks& mergeRank() const { return mergeRank_; }
    int64_t unkId() const { return unkId_; }

private:
    struct Segment {
        bool added = false;
        int64_t id = 0;    // when added
        std::string text;  // otherwise
    };
    std::vector<Segment> splitAddedTokens(std::string_view text) const;
    void bpe(std::string_view piece, std::vector<int64_t>& ids) const;

    std::unordered_map<std::string, int64_t> vocab_;
    std::vector<AddedToken> addedTokens_;
    BpeMergeRanks mergeRank_;
    int64_t unkId_ = 1;
    platform::unicode::Regex splitRegex_;
};

}  // namespace kestrune::tts
