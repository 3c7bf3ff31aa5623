// The tokenizer assembled from tokenizer.json and tokenizer_config.json: added-token
// splitting, normalizer, pre-tokenizer, model, post-processor and decoder. Immutable
// after construction; no operation locks.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <unordered_set>

#include "platform/unicode/regex.hpp"
#include "tarvenic/config/config.hpp"
#include "tarvenic/tokenizers/decoders.hpp"
#include "tarvenic/tokenizers/normalizers.hpp"
#include "tarvenic/tokenizers/post_processors.hpp"
#include "tarvenic/tokenizers/pre_tokenizers.hpp"
#include "tarvenic/tokenizers/tokenizer.hpp"
#include "tarvenic/tokenizers/tokenizing_model.hpp"

namespace tarvenic::tokenizers {

class PreTrainedTokenizer : public Tokenizer {
public:
    // Throws the registry's and the models' TokenizerError and the components'
    // TokenizerConfigurationError; nothing is left half-built.
    PreTrainedTokenizer(const hub::Config& tokenizerConfig, const hub::Config& tokenizerData, bool strict);

    std::vector<std::string> tokenize(std::string_view text) const override;
    using Tokenizer::encode;
    std::vector<std::int64_t> encode(std::string_view text, bool addSpecialTokens) const override;
    using Tokenizer::decode;
    std::string decode(const std::vector<std::int64_t>& tokens, bool skipSpecialTokens) const override;

    std::optional<std::int64_t> convertTokenToId(std::string_view token) const override;
    std::optional<std::string> convertIdToToken(std::int64_t id) const override;
    std::vector<std::int64_t> tokenIds() const override;
    std::optional<std::string> bosToken() const override { return model_->bosToken(); }
    std::optional<std::int64_t> bosTokenId() const override { return model_->bosTokenId(); }
    std::optional<std::string> eosToken() const override { return model_->eosToken(); }
    std::optional<std::int64_t> eosTokenId() const override { return model_->eosTokenId(); }
    std::optional<std::string> unknownToken() const override { return model_->unknownToken(); }
    std::optional<std::int64_t> unknownTokenId() const override { return model_->unknownTokenId(); }
    virtual bool fuseUnknownTokens() const { return model_->fuseUnknownTokens(); }

    const TokenizingModel& model() const { return *model_; }
    // Contents of the added tokens that have an id, by canonical form.
    bool isAddedToken(std::string_view text) const;
    const TextMap<std::int64_t>& specialTokens() const { return specialTokens_; }
    const platform::unicode::Regex* addedTokensRegex() const { return addedTokensRegex_.get(); }

    std::vector<std::string> preTokenize(std::string_view text, const PreTokenizerOptions& options) const;
    std::string normalize(std::string_view text) const;
    std::vector<std::string> postProcess(std::vector<std::string> tokens, bool addSpecialTokens) const;
    std::vector<std::string> decodeTokens(const std::vector<std::string>& tokens) const;
    std::string cleanUp(std::string text) const;
    std::vector<std::string> fuseUnknown(std::vector<std::string> tokens) const;

private:
    std::shared_ptr<const TokenizingModel> model_;
    std::unordered_set<std::string> addedTokens_;  // canonical forms
    TextMap<std::int64_t> specialTokens_;
    std::unordered_set<std::int64_t> specialTokenIds_;
    std::unique_ptr<platform::unicode::Regex> addedTokensRegex_;
    std::shared_ptr<const PreTokenizer> preTokenizer_;
    std::shared_ptr<const Normalizer> normalizer_;
    std::shared_ptr<const PostProcessor> postProcessor_;
    std::shared_ptr<const Decoder> decoder_;
    hub::Config tokenizerConfig_;
    bool cleanUpTokenizationSpaces_ = true;
};

}  // namespace tarvenic::tokenizers
