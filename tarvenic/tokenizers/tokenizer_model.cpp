#include "tarvenic/tokenizers/tokenizer_model.hpp"

#include <functional>
#include <iostream>
#include <unordered_map>

#include "tarvenic/tokenizers/bert_tokenizer.hpp"
#include "tarvenic/tokenizers/bpe_tokenizer.hpp"
#include "tarvenic/tokenizers/tokenizer_error.hpp"
#include "tarvenic/tokenizers/unigram_tokenizer.hpp"

namespace tarvenic::tokenizers {

namespace {

using ModelBuilder = std::function<std::shared_ptr<const TokenizingModel>(const hub::Config&, const hub::Config&,
                                                                          const AddedTokenIds&)>;

template <typename Model>
ModelBuilder builder() {
    return [](const hub::Config& config, const hub::Config& data, const AddedTokenIds& added) {
        return std::make_shared<const Model>(config, data, added);
    };
}

const std::unordered_map<std::string, ModelBuilder>& knownModels() {
    static const std::unordered_map<std::string, ModelBuilder> table = {
        {"BertTokenizer", builder<BertTokenizer>()},      {"CodeGenTokenizer", builder<BPETokenizer>()},
        {"CodeLlamaTokenizer", builder<BPETokenizer>()},  {"CohereTokenizer", builder<BPETokenizer>()},
        {"DistilbertTokenizer", builder<BertTokenizer>()}, {"DistilBertTokenizer", builder<BertTokenizer>()},
        {"FalconTokenizer", builder<BPETokenizer>()},     {"GemmaTokenizer", builder<BPETokenizer>()},
        {"GPT2Tokenizer", builder<BPETokenizer>()},       {"LlamaTokenizer", builder<BPETokenizer>()},
        {"RobertaTokenizer", builder<BPETokenizer>()},    {"T5Tokenizer", builder<T5Tokenizer>()},
        {"TokenizersBackend", builder<BPETokenizer>()},   {"PreTrainedTokenizer", builder<BPETokenizer>()},
        {"Qwen2Tokenizer", builder<BPETokenizer>()},      {"WhisperTokenizer", builder<BPETokenizer>()},
        {"XLMRobertaTokenizer", builder<UnigramTokenizer>()},
    };
    return table;
}

}  // namespace

std::string TokenizerModel::withoutFast(std::string_view name) {
    std::string result;
    std::size_t position = 0;
    for (std::size_t found; (found = name.find("Fast", position)) != std::string_view::npos; position = found + 4) {
        result.append(name.substr(position, found - position));
    }
    result.append(name.substr(position));
    return result;
}

std::shared_ptr<const TokenizingModel> TokenizerModel::from(const hub::Config& tokenizerConfig,
                                                            const hub::Config& tokenizerData,
                                                            const AddedTokenIds& addedTokens, bool strict) {
    const auto className = tokenizerConfig["tokenizerClass"].string();
    if (!className) throw TokenizerError::missingTokenizerClassInConfig();
    const std::string name = withoutFast(*className);
    const auto& models = knownModels();
    const auto found = models.find(name);
    if (found != models.end()) return found->second(tokenizerConfig, tokenizerData, addedTokens);
    if (strict) throw TokenizerError::unsupportedTokenizer(name);
    std::cout << "Warning: Tokenizer model class " << name
              << " is not registered, falling back to a standard BPE implementation." << std::endl;
    return std::make_shared<const BPETokenizer>(tokenizerConfig, tokenizerData, addedTokens);
}

}  // namespace tarvenic::tokenizers
