// Byte-pair encoding: a piece is cut into characters, the ranked merges are applied
// until none applies, and symbols without a usable id fall back to "<0xNN>" byte tokens.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "tarvenic/config/config.hpp"
#include "tarvenic/tokenizers/id_to_token.hpp"
#include "tarvenic/tokenizers/tokenizing_model.hpp"

namespace tarvenic::tokenizers {

class BPETokenizer : public TokenizingModel {
public:
    // Throws TokenizerConfigurationError ("BPETokenizer requires merges") without a merges
    // list, TokenizerError::missingVocab without a "vocab" object.
    BPETokenizer(const hub::Config& tokenizerConfig, const hub::Config& tokenizerData, const AddedTokenIds& addedTokens);

    // Each merge as its list of symbols; nothing unless the node is an array.
    static std::optional<std::vector<std::vector<std::string>>> mergesFromConfig(const std::optional<hub::Config>& merges);

    using TokenizingModel::tokenize;
    std::vector<std::string> tokenize(std::string_view text) const override;
    void tokenize(std::string_view text, std::vector<std::string>& tokens) const override;
    // The piece's merged symbols joined by single spaces.
    std::string bpe(std::string_view token) const;
    // One "<0xNN>" token per UTF-8 byte.
    static std::vector<std::string> hexaEncode(std::string_view text);

    std::optional<std::int64_t> convertTokenToId(std::string_view token) const override;
    std::optional<std::string> convertIdToToken(std::int64_t id) const override;
    std::vector<std::int64_t> tokenIds() const override;
    std::size_t vocabCount() const { return tokensToIds_.size(); }

private:
    static constexpr std::uint32_t noSymbol = 0xFFFFFFFF;
    struct Merge {
        std::uint32_t rank;
        std::uint32_t merged;  // symbol id of the concatenation
    };
    struct Symbol {
        std::size_t start;
        std::size_t end;
        std::uint32_t id;
    };

    std::uint32_t internSymbol(std::string_view text);
    std::uint32_t symbolId(std::string_view character) const;
    std::vector<Symbol> merged(std::string_view piece) const;

    // Merge symbols are interned by their canonical form, so equivalent encodings merge
    // alike; token ids stay keyed by exact text.
    TextMap<std::uint32_t> symbolIds_;
    std::unordered_map<std::uint64_t, Merge> bpeRanks_;  // (left id << 32 | right id)
    std::vector<std::pair<std::uint32_t, std::uint32_t>> pairsByRank_;
    TextMap<std::int64_t> tokensToIds_;
    IdToToken idsToTokens_;
};

}  // namespace tarvenic::tokenizers
