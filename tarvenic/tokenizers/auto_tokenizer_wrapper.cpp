#include "tarvenic/tokenizers/auto_tokenizer_wrapper.hpp"

#include "tarvenic/hub/language_model_configuration_from_hub.hpp"
#include "tarvenic/tokenizers/llama_pre_trained_tokenizer.hpp"
#include "tarvenic/tokenizers/pre_trained_tokenizer.hpp"
#include "tarvenic/tokenizers/tokenizer_error.hpp"
#include "tarvenic/tokenizers/tokenizer_model.hpp"

namespace tarvenic::tokenizers {

const std::unordered_map<std::string, PreTrainedTokenizerClasses::TokenizerClass>&
PreTrainedTokenizerClasses::tokenizerClasses() {
    static const std::unordered_map<std::string, TokenizerClass> classes = {{"LlamaTokenizer", TokenizerClass::llama}};
    return classes;
}

TokenizerWrapper AutoTokenizerWrapper::fromConfigurations(const std::optional<hub::Config>& tokenizerConfig,
                                                          const hub::Config& tokenizerData, bool strict,
                                                          bool useClassMap) {
    if (!tokenizerConfig) throw TokenizerError::missingConfig();
    auto tokenizerClass = PreTrainedTokenizerClasses::TokenizerClass::preTrained;
    if (useClassMap) {
        if (const auto name = (*tokenizerConfig)["tokenizerClass"].string()) {
            const auto& classes = PreTrainedTokenizerClasses::tokenizerClasses();
            const auto found = classes.find(TokenizerModel::withoutFast(*name));
            if (found != classes.end()) tokenizerClass = found->second;
        }
    }
    if (tokenizerClass == PreTrainedTokenizerClasses::TokenizerClass::llama) {
        return TokenizerWrapper{std::make_shared<const LlamaPreTrainedTokenizer>(*tokenizerConfig, tokenizerData, strict)};
    }
    return TokenizerWrapper{std::make_shared<const PreTrainedTokenizer>(*tokenizerConfig, tokenizerData, strict)};
}

TokenizerWrapper AutoTokenizerWrapper::fromPretrained(const std::string& modelName, const hub::HubApiWrapper& hubApi,
                                                      bool strict) {
    const hub::LanguageModelConfigurationFromHub loader(modelName, "main", hubApi);
    const auto tokenizerConfig = loader.tokenizerConfig();
    if (!tokenizerConfig) throw TokenizerError::missingConfig();
    return fromConfigurations(tokenizerConfig, loader.tokenizerData(), strict, true);
}

TokenizerWrapper AutoTokenizerWrapper::fromModelFolder(const std::filesystem::path& modelFolder,
                                                       const hub::HubApiWrapper& hubApi, bool strict) {
    const hub::LanguageModelConfigurationFromHub loader(modelFolder, hubApi);
    const auto tokenizerConfig = loader.tokenizerConfig();
    if (!tokenizerConfig) throw TokenizerError::missingConfig();
    return fromConfigurations(tokenizerConfig, loader.tokenizerData(), strict, false);
}

}  // namespace tarvenic::tokenizers
