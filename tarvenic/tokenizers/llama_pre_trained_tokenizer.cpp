#include "tarvenic/tokenizers/llama_pre_trained_tokenizer.hpp"

#include "platform/unicode/text_search.hpp"
#include "tarvenic/tokenizers/token_entries.hpp"
#include "tarvenic/tokenizers/tokenizer_error.hpp"

namespace tarvenic::tokenizers {

namespace {

const char* const wordBoundaryMark = "\xE2\x96\x81";  // U+2581

hub::Config item(const char* kind, const std::string& id, std::int64_t typeId) {
    return hub::Config::fromPairs({{kind, hub::Config::fromPairs({{"id", id}, {"type_id", typeId}})}});
}

hub::Config editedDescription(const hub::Config& tokenizerConfig, const hub::Config& tokenizerData, bool legacy) {
    hub::Config::Dictionary entries = tokenizerData.dictionary(hub::Config::Dictionary{});
    if (!legacy) {
        entries.erase(hub::BinaryDistinctString("normalizer"));
        entries.insert_or_assign(hub::BinaryDistinctString("pre_tokenizer"),
                                 hub::Config::fromPairs({{"type", "Metaspace"},
                                                         {"replacement", wordBoundaryMark},
                                                         {"add_prefix_space", true},
                                                         {"prepend_scheme", "first"}}));
    }
    if (auto processor = maybeUpdatePostProcessor(tokenizerConfig, tokenizerData["postProcessor"])) {
        entries.insert_or_assign(hub::BinaryDistinctString("post_processor"), std::move(*processor));
    }
    return hub::Config::fromDictionary(std::move(entries));
}

}  // namespace

std::optional<hub::Config> maybeUpdatePostProcessor(const hub::Config& tokenizerConfig,
                                                    const hub::Config& processorConfig) {
    const auto existing = PostProcessorFactory::fromConfig(processorConfig);
    if (dynamic_cast<const TemplateProcessing*>(existing.get()) != nullptr) return std::nullopt;

    const bool addBos = tokenizerConfig["addBosToken"].boolean(false);
    const auto bos = addedTokenAsString(tokenizerConfig["bosToken"]);
    if (addBos && !bos) throw TokenizerError::mismatchedConfig("add_bos_token is True but bos_token is nil");
    const bool addEos = tokenizerConfig["addEosToken"].boolean(false);
    const auto eos = addedTokenAsString(tokenizerConfig["eosToken"]);
    if (addEos && !eos) throw TokenizerError::mismatchedConfig("add_eos_token is True but eos_token is nil");

    hub::Config::Array single;
    if (addBos) single.push_back(item("SpecialToken", *bos, 0));
    single.push_back(item("Sequence", "A", 0));
    if (addEos) single.push_back(item("SpecialToken", *eos, 0));
    hub::Config::Array pair = single;
    if (addBos) pair.push_back(item("SpecialToken", *bos, 1));
    pair.push_back(item("Sequence", "B", 1));
    if (addEos) pair.push_back(item("SpecialToken", *eos, 1));
    return hub::Config::fromPairs({{"type", "TemplateProcessing"},
                                   {"single", hub::Config::fromArray(std::move(single))},
                                   {"pair", hub::Config::fromArray(std::move(pair))}});
}

LlamaPreTrainedTokenizer::LlamaPreTrainedTokenizer(const hub::Config& tokenizerConfig, const hub::Config& tokenizerData,
                                                   bool strict)
    : PreTrainedTokenizer(tokenizerConfig,
                          editedDescription(tokenizerConfig, tokenizerData, tokenizerConfig["legacy"].boolean(true)),
                          strict),
      isLegacy_(tokenizerConfig["legacy"].boolean(true)) {}

std::vector<std::string> LlamaPreTrainedTokenizer::tokenize(std::string_view text) const {
    if (isLegacy_ || text.empty()) return PreTrainedTokenizer::tokenize(text);
    const std::string marked = wordBoundaryMark + platform::unicode::replacingOccurrences(text, wordBoundaryMark, " ");
    std::vector<std::string> tokens = PreTrainedTokenizer::tokenize(marked);
    if (tokens.size() >= 2 && tokens[0] == wordBoundaryMark && specialTokens().count(tokens[1]) > 0) {
        tokens.erase(tokens.begin());
    }
    return tokens;
}

}  // namespace tarvenic::tokenizers
