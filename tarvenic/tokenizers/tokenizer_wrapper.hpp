// How callers hold a tokenizer of any class. Copies share the tokenizer, which never
// changes, so no locking is needed.
#pragma once

#include <memory>

#include "tarvenic/tokenizers/tokenizer.hpp"

namespace tarvenic::tokenizers {

struct TokenizerWrapper {
    std::shared_ptr<const Tokenizer> impl;

    std::vector<std::string> tokenize(std::string_view text) const { return impl->tokenize(text); }
    std::vector<std::int64_t> encode(std::string_view text) const { return impl->encode(text); }
    std::vector<std::int64_t> encode(std::string_view text, bool addSpecialTokens) const {
        return impl->encode(text, addSpecialTokens);
    }
    std::string decode(const std::vector<std::int64_t>& tokens) const { return impl->decode(tokens); }
    std::string decode(const std::vector<std::int64_t>& tokens, bool skipSpecialTokens) const {
        return impl->decode(tokens, skipSpecialTokens);
    }
    std::optional<std::int64_t> convertTokenToId(std::string_view token) const { return impl->convertTokenToId(token); }
    std::vector<std::optional<std::int64_t>> convertTokensToIds(const std::vector<std::string>& tokens) const {
        return impl->convertTokensToIds(tokens);
    }
    std::optional<std::string> convertIdToToken(std::int64_t id) const { return impl->convertIdToToken(id); }
    std::vector<std::int64_t> tokenIds() const { return impl->tokenIds(); }
    std::vector<std::optional<std::string>> convertIdsToTokens(const std::vector<std::int64_t>& ids) const {
        return impl->convertIdsToTokens(ids);
    }
    std::optional<std::string> bosToken() const { return impl->bosToken(); }
    std::optional<std::int64_t> bosTokenId() const { return impl->bosTokenId(); }
    std::optional<std::string> eosToken() const { return impl->eosToken(); }
    std::optional<std::int64_t> eosTokenId() const { return impl->eosTokenId(); }
    std::optional<std::string> unknownToken() const { return impl->unknownToken(); }
    std::optional<std::int64_t> unknownTokenId() const { return impl->unknownTokenId(); }
};

}  // namespace tarvenic::tokenizers
