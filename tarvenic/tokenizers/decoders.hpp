// Decoders turn the token texts of decoded ids back into text: byte-level characters to
// UTF-8, word-piece prefixes and word-boundary marks removed, byte tokens fused.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <unordered_set>
#include <vector>

#include "tarvenic/config/config.hpp"
#include "tarvenic/tokenizers/string_replace_pattern.hpp"

namespace tarvenic::tokenizers {

class Decoder {
public:
    virtual ~Decoder() = default;
    virtual std::vector<std::string> decode(const std::vector<std::string>& tokens) const = 0;
    std::vector<std::string> operator()(const std::vector<std::string>& tokens) const { return decode(tokens); }
};

class WordPieceDecoder : public Decoder {
public:
    explicit WordPieceDecoder(const hub::Config& config);
    std::vector<std::string> decode(const std::vector<std::string>& tokens) const override;

private:
    std::string cleanUp(const std::string& text) const;
    std::string prefix_;
    bool cleanup_;
    platform::unicode::Regex re_;
};

class ByteLevelDecoder : public Decoder {
public:
    ByteLevelDecoder(const hub::Config& config, std::unordered_set<std::string> addedTokens);
    std::vector<std::string> decode(const std::vector<std::string>& tokens) const override;

private:
    std::unordered_set<std::string> addedTokens_;
};

class ReplaceDecoder : public Decoder {
public:
    explicit ReplaceDecoder(const hub::Config& config) : pattern_(StringReplacePattern::from(config)) {}
    std::vector<std::string> decode(const std::vector<std::string>& tokens) const override;

private:
    std::optional<StringReplacePattern> pattern_;
};

class ByteFallbackDecoder : public Decoder {
public:
    std::vector<std::string> decode(const std::vector<std::string>& tokens) const override;
};

class FuseDecoder : public Decoder {
public:
    std::vector<std::string> decode(const std::vector<std::string>& tokens) const override;
};

class StripDecoder : public Decoder {
public:
    explicit StripDecoder(const hub::Config& config);
    std::vector<std::string> decode(const std::vector<std::string>& tokens) const override;

private:
    std::string content_;
    std::int64_t start_;
    std::int64_t stop_;
};

class MetaspaceDecoder : public Decoder {
public:
    explicit MetaspaceDecoder(const hub::Config& config);
    std::vector<std::string> decode(const std::vector<std::string>& tokens) const override;

private:
    bool addPrefixSpace_;
    std::string replacement_;
};

class DecoderSequence : public Decoder {
public:
    explicit DecoderSequence(const hub::Config& config);
    std::vector<std::string> decode(const std::vector<std::string>& tokens) const override;

private:
    std::vector<std::shared_ptr<const Decoder>> decoders_;
};

namespace DecoderFactory {
// Nothing for an absent section or one without a text "type"; throws
// TokenizerConfigurationError for an unsupported type or a missing required key.
std::shared_ptr<const Decoder> fromConfig(const std::optional<hub::Config>& config,
                                          const std::optional<std::unordered_set<std::string>>& addedTokens = {});
}  // namespace DecoderFactory

}  // namespace tarvenic::tokenizers
