// The Llama variant: the beginning and end tokens asked for by "add_bos_token" and
// "add_eos_token" come from a rebuilt template post-processor, and non-legacy
// tokenizers split words at "▁" marks instead of the file's normalizer and pre-tokenizer.
#pragma once

#include <optional>

#include "tarvenic/tokenizers/pre_trained_tokenizer.hpp"

namespace tarvenic::tokenizers {

class LlamaPreTrainedTokenizer : public PreTrainedTokenizer {
public:
    // May also throw TokenizerError::mismatchedConfig.
    LlamaPreTrainedTokenizer(const hub::Config& tokenizerConfig, const hub::Config& tokenizerData, bool strict);

    std::vector<std::string> tokenize(std::string_view text) const override;
    bool isLegacy() const { return isLegacy_; }

private:
    bool isLegacy_;
};

// A template post-processor section built from the configuration's beginning and end
// token settings, or nothing when the existing post-processor is already a template.
std::optional<hub::Config> maybeUpdatePostProcessor(const hub::Config& tokenizerConfig,
                                                    const hub::Config& processorConfig);

}  // namespace tarvenic::tokenizers
