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
#include <span>
#include <stop_token>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "kestrune/tts/chatterbox/tokenizer/bpe_merge_ranks.hpp"
#include "platform/unicode/regex.hpp"

namespace kestrune::tts {

// Merges the best-ranked adjacent pair (leftmost on equal ranks), one occurrence per round,
// until no pair has a rank. Shared by every byte-pair tokenizer of the Chatterbox family. A stop
// request ends it with CancellationError.
void applyBpeMerges(std::vector<std::string>& symbols, const BpeMergeRanks& mergeRank,
                    const std::stop_token& stop = {});

struct BpeAddedToken {
    std::string content;
    int64_t id = 0;
};

// A run of text between added tokens, or one added token.
struct BpeSegment {
    bool added = false;
    int64_t id = 0;    // when added
    std::string text;  // otherwise
};

// Sorts by character count, longest first, keeping the order of equally long ones.
void sortLongestFirst(std::vector<BpeAddedToken>& tokens);
// Cuts `text` at the added tokens (sorted longest first): at each character position the first
// token whose characters equal the text there wins. `onlyAtBracket`: tried only where the text
// has "[". A stop request ends it with CancellationError.
std::vector<BpeSegment> splitAddedTokens(std::string_view text, const std::vector<BpeAddedToken>& addedTokens,
                                         bool onlyAtBracket, const std::stop_token& stop = {});

// The punctuation cleanup of the Chatterbox tokenizers: an empty text becomes a fixed sentence;
// a lower-case first character is upper-cased; whitespace runs become single spaces; the
// replacements apply in order; trailing spaces go; then an empty result becomes `whenEmpty`,
// and any other gets "." unless it ends in one of the enders. A stop request ends it with
// CancellationError.
std::string chatterboxPuncNorm(std::string_view text,
                               std::span<const std::pair<std::string_view, std::string_view>> replacements,
                               std::span<const std::string_view> enders, std::string_view whenEmpty,
                               const std::stop_token& stop = {});

class ChatterboxTokenizer {
public:
    using AddedToken = BpeAddedToken;

    // Throws ChatterboxError::malformedAsset for bad content; read errors pass as
    // platform::FileError and JSON errors as nlohmann::json::parse_error.
    explicit ChatterboxTokenizer(const std::filesystem::path& tokenizerJsonURL);

    // No start or stop ids; the caller adds them. Fails only on a stop request, with
    // CancellationError, looked at piece by piece.
    std::vector<int64_t> encode(std::string_view text, std::string_view languageId,
                                const std::stop_token& stop = {}) const;
    // Every id the tokenizer can emit must index a row of the text embedding table.
    void validate(int64_t embeddingRows) const;
    static std::string puncNorm(std::string_view text, const std::stop_token& stop = {});

    const std::unordered_map<std::string, int64_t>& vocab() const { return vocab_; }
    const std::vector<AddedToken>& addedTokens() const { return addedTokens_; }  // longest first
    const BpeMergeRanks& mergeRank() const { return mergeRank_; }
    int64_t unkId() const { return unkId_; }

private:
    void bpe(std::string_view piece, std::vector<int64_t>& ids, const std::stop_token& stop) const;

    std::unordered_map<std::string, int64_t> vocab_;
    std::vector<AddedToken> addedTokens_;
    BpeMergeRanks mergeRank_;
    int64_t unkId_ = 1;
    platform::unicode::Regex splitRegex_;
};

}  // namespace kestrune::tts
