// Post-processors frame the model's tokens with special tokens (start, end, separators).
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "tarvenic/config/config.hpp"

namespace tarvenic::tokenizers {

class PostProcessor {
public:
    virtual ~PostProcessor() = default;
    // Tokens are taken by value so that a caller done with them can move them in.
    virtual std::vector<std::string> postProcess(std::vector<std::string> tokens,
                                                 const std::optional<std::vector<std::string>>& tokensPair,
                                                 bool addSpecialTokens) const = 0;
    std::vector<std::string> operator()(const std::vector<std::string>& tokens,
                                        const std::optional<std::vector<std::string>>& tokensPair = std::nullopt,
                                        bool addSpecialTokens = true) const {
        return postProcess(tokens, tokensPair, addSpecialTokens);
    }
};

// A special token as read from a section: the id is held, only the text is emitted.
struct SpecialToken {
    std::uint64_t id;
    std::string text;
};

class TemplateProcessing : public PostProcessor {
public:
    explicit TemplateProcessing(const hub::Config& config);
    std::vector<std::string> postProcess(std::vector<std::string> tokens,
                                         const std::optional<std::vector<std::string>>& tokensPair,
                                         bool addSpecialTokens) const override;

private:
    hub::Config::Array single_;
    hub::Config::Array pair_;
};

class ByteLevelPostProcessor : public PostProcessor {
public:
    std::vector<std::string> postProcess(std::vector<std::string> tokens,
                                         const std::optional<std::vector<std::string>>& tokensPair,
                                         bool addSpecialTokens) const override;
};

class RobertaProcessing : public PostProcessor {
public:
    explicit RobertaProcessing(const hub::Config& config);
    std::vector<std::string> postProcess(std::vector<std::string> tokens,
                                         const std::optional<std::vector<std::string>>& tokensPair,
                                         bool addSpecialTokens) const override;

private:
    std::string trim(const std::string& token) const;
    SpecialToken sep_;
    SpecialToken cls_;
    bool trimOffset_;
    bool addPrefixSpace_;
};

class BertProcessing : public PostProcessor {
public:
    explicit BertProcessing(const hub::Config& config);
    std::vector<std::string> postProcess(std::vector<std::string> tokens,
                                         const std::optional<std::vector<std::string>>& tokensPair,
                                         bool addSpecialTokens) const override;

private:
    SpecialToken sep_;
    SpecialToken cls_;
};

class SequenceProcessing : public PostProcessor {
public:
    explicit SequenceProcessing(const hub::Config& config);
    std::vector<std::string> postProcess(std::vector<std::string> tokens,
                                         const std::optional<std::vector<std::string>>& tokensPair,
                                         bool addSpecialTokens) const override;

private:
    std::vector<std::shared_ptr<const PostProcessor>> processors_;
};

namespace PostProcessorFactory {
// Nothing for an absent section or one without a text "type"; throws
// TokenizerConfigurationError for an unsupported type or a missing required key.
std::shared_ptr<const PostProcessor> fromConfig(const std::optional<hub::Config>& config);
}  // namespace PostProcessorFactory

}  // namespace tarvenic::tokenizers
