#include "tarvenic/tokenizers/auto_tokenizer_wrapper.hpp"

#include <string>
#include <string_view>
#include <utility>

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

namespace {

// Builds a tokenizer from a folder's files; an error about one of them names it.
template <class Build>
TokenizerWrapper namingFiles(const std::filesystem::path& folder, Build&& build) {
    const std::filesystem::path data = folder / "tokenizer.json", config = folder / "tokenizer_config.json";
    try {
        return std::forward<Build>(build)();
    } catch (const TokenizerError& error) {
        switch (error.code()) {
        case TokenizerError::Code::missingVocab:
        case TokenizerError::Code::malformedVocab: throw error.aboutFile(data);
        case TokenizerError::Code::missingTokenizerClassInConfig:
        case TokenizerError::Code::unsupportedTokenizer:
        case TokenizerError::Code::mismatchedConfig: throw error.aboutFile(config);
        default: throw;
        }
    } catch (const TokenizerConfigurationError& error) {
        // Some name the file already, by its name alone.
        std::string_view what = error.what();
        if (const std::string name = data.filename().string() + ": "; what.starts_with(name)) what.remove_prefix(name.size());
        throw TokenizerConfigurationError(data.string() + ": " + std::string(what));
    }
}

}  // namespace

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
    return namingFiles(loader.folder(),
                       [&] { return fromConfigurations(tokenizerConfig, loader.tokenizerData(), strict, true); });
}

TokenizerWrapper AutoTokenizerWrapper::fromModelFolder(const std::filesystem::path& modelFolder,
                                                       const hub::HubApiWrapper& hubApi, bool strict) {
    const hub::LanguageModelConfigurationFromHub loader(modelFolder, hubApi);
    const auto tokenizerConfig = loader.tokenizerConfig();
    if (!tokenizerConfig) throw TokenizerError::missingConfig();
    return namingFiles(modelFolder,
                       [&] { return fromConfigurations(tokenizerConfig, loader.tokenizerData(), strict, false); });
}

}  // namespace tarvenic::tokenizers
