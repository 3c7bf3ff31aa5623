// What every tokenization model offers: one pre-tokenized piece in, its tokens out,
// and conversions between tokens and ids. Models are immutable after construction.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace tarvenic::tokenizers {

// Hashing that lets string-keyed maps be searched with a string_view.
struct TextHash {
    using is_transparent = void;
    std::size_t operator()(std::string_view text) const noexcept { return std::hash<std::string_view>{}(text); }
};
template <typename V>
using TextMap = std::unordered_map<std::string, V, TextHash, std::equal_to<>>;

// Added-token content to id, as the pre-trained tokenizer collects them.
using AddedTokenIds = TextMap<std::int64_t>;

class TokenizingModel {
public:
    virtual ~TokenizingModel() = default;

    virtual std::vector<std::string> tokenize(std::string_view text) const = 0;
    std::vector<std::string> operator()(std::string_view text) const { return tokenize(text); }
    // As tokenize, appending to `tokens`.
    virtual void tokenize(std::string_view text, std::vector<std::string>& tokens) const {
        for (auto& token : tokenize(text)) tokens.push_back(std::move(token));
    }

    virtual std::optional<std::int64_t> convertTokenToId(std::string_view token) const = 0;
    virtual std::optional<std::string> convertIdToToken(std::int64_t id) const = 0;
    // Every id that converts to a token, in no order: what the vocabulary holds, for checks
    // that must cost that and not the span of its ids.
    virtual std::vector<std::int64_t> tokenIds() const = 0;
    std::vector<std::optional<std::int64_t>> convertTokensToIds(const std::vector<std::string>& tokens) const {
        std::vector<std::optional<std::int64_t>> ids;
        ids.reserve(tokens.size());
        for (const auto& token : tokens) ids.push_back(convertTokenToId(token));
        return ids;
    }
    std::vector<std::optional<std::string>> convertIdsToTokens(const std::vector<std::int64_t>& ids) const {
        std::vector<std::optional<std::string>> tokens;
        tokens.reserve(ids.size());
        for (const auto id : ids) tokens.push_back(convertIdToToken(id));
        return tokens;
    }

    virtual std::optional<std::string> bosToken() const { return bosToken_; }
    virtual std::optional<std::int64_t> bosTokenId() const { return bosTokenId_; }
    virtual std::optional<std::string> eosToken() const { return eosToken_; }
    virtual std::optional<std::int64_t> eosTokenId() const { return eosTokenId_; }
    virtual std::optional<std::string> unknownToken() const { return unknownToken_; }
    virtual std::optional<std::int64_t> unknownTokenId() const { return unknownTokenId_; }
    virtual bool fuseUnknownTokens() const { return fuseUnknownTokens_; }

protected:
    std::optional<std::string> bosToken_;
    std::optional<std::int64_t> bosTokenId_;
    std::optional<std::string> eosToken_;
    std::optional<std::int64_t> eosTokenId_;
    std::optional<std::string> unknownToken_;
    std::optional<std::int64_t> unknownTokenId_;
    bool fuseUnknownTokens_ = false;
};

}  // namespace tarvenic::tokenizers
