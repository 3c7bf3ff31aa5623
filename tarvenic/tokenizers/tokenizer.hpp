// The public tokenizer interface: text to tokens and ids, and ids back to text.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tarvenic::tokenizers {

class Tokenizer {
public:
    virtual ~Tokenizer() = default;

    virtual std::vector<std::string> tokenize(std::string_view text) const = 0;
    virtual std::vector<std::int64_t> encode(std::string_view text) const { return encode(text, true); }
    virtual std::vector<std::int64_t> encode(std::string_view text, bool addSpecialTokens) const = 0;
    std::vector<std::int64_t> operator()(std::string_view text, bool addSpecialTokens = true) const {
        return encode(text, addSpecialTokens);
    }
    std::string decode(const std::vector<std::int64_t>& tokens) const { return decode(tokens, false); }
    virtual std::string decode(const std::vector<std::int64_t>& tokens, bool skipSpecialTokens) const = 0;

    virtual std::optional<std::int64_t> convertTokenToId(std::string_view token) const = 0;
    std::vector<std::optional<std::int64_t>> convertTokensToIds(const std::vector<std::string>& tokens) const {
        std::vector<std::optional<std::int64_t>> ids;
        ids.reserve(tokens.size());
        for (const auto& token : tokens) ids.push_back(convertTokenToId(token));
        return ids;
    }
    virtual std::optional<std::string> convertIdToToken(std::int64_t id) const = 0;
    // Every id that converts to a token, in no order.
    virtual std::vector<std::int64_t> tokenIds() const = 0;
    std::vector<std::optional<std::string>> convertIdsToTokens(const std::vector<std::int64_t>& ids) const {
        std::vector<std::optional<std::string>> tokens;
        tokens.reserve(ids.size());
        for (const auto id : ids) tokens.push_back(convertIdToToken(id));
        return tokens;
    }

    virtual std::optional<std::string> bosToken() const = 0;
    virtual std::optional<std::int64_t> bosTokenId() const = 0;
    virtual std::optional<std::string> eosToken() const = 0;
    virtual std::optional<std::int64_t> eosTokenId() const = 0;
    virtual std::optional<std::string> unknownToken() const = 0;
    virtual std::optional<std::int64_t> unknownTokenId() const = 0;
};

}  // namespace tarvenic::tokenizers
