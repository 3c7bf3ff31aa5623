// The Chatterbox Nano text tokenizer: byte-level byte-pair encoding from a vocabulary file, a
// merges file and an added-tokens file, with no case folding, normalization or language tag,
// plus the punctuation cleanup the synthesizer applies first. Immutable after construction, so
// one instance serves calls from any thread.
//
//   ChatterboxNanoTokenizer tokenizer(dir / "tokenizer/vocab.json", dir / "tokenizer/merges.txt",
//                                     dir / "tokenizer/added_tokens.json");
//   auto ids = tokenizer.encode(ChatterboxNanoTokenizer::puncNorm(text));
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "kestrune/tts/chatterbox/tokenizer/byte_level_bpe.hpp"
#include "kestrune/tts/chatterbox/tokenizer/chatterbox_tokenizer.hpp"
#include "platform/unicode/regex.hpp"

namespace kestrune::tts {

class ChatterboxNanoTokenizer {
public:
    // Throws ChatterboxError::malformedAsset for content errors; read errors pass as
    // platform::FileError and JSON errors as nlohmann::json::parse_error.
    ChatterboxNanoTokenizer(const std::filesystem::path& vocabURL, const std::filesystem::path& mergesURL,
                            const std::filesystem::path& addedTokensURL);

    // May be empty. Fails only on a stop request, with CancellationError, looked at piece by piece.
    std::vector<int64_t> encode(std::string_view text, const std::stop_token& stop = {}) const;
    // Every vocabulary and added-token id must index a row of the text embedding table.
    void validate(int64_t embeddingRows) const;
    // A stop request ends it with CancellationError.
    static std::string puncNorm(std::string_view text, const std::stop_token& stop = {});

    const BpeVocabulary& vocab() const { return vocab_; }
    const std::vector<BpeAddedToken>& addedTokens() const { return addedTokens_; }  // longest first
    const BpeMergeRanks& mergeRank() const { return mergeRank_; }

    static constexpr std::string_view splitPattern =
        R"('s|'t|'re|'ve|'m|'ll|'d| ?\p{L}+| ?\p{N}+| ?[^\s\p{L}\p{N}]+|\s+(?!\S)|\s+)";

private:
    BpeVocabulary vocab_;
    std::vector<BpeAddedToken> addedTokens_;
    BpeMergeRanks mergeRank_;
    platform::unicode::Regex splitRegex_;
};

}  // namespace kestrune::tts
