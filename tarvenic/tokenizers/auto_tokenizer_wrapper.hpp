// Entry to the tokenizers: loads a model's description files through the hub's
// configuration loader and builds its tokenizer.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <unordered_map>

#include "tarvenic/config/config.hpp"
#include "tarvenic/hub/hub_api_wrapper.hpp"
#include "tarvenic/tokenizers/tokenizer_wrapper.hpp"

namespace tarvenic::tokenizers {

namespace PreTrainedTokenizerClasses {
enum class TokenizerClass { preTrained, llama };
// One entry: LlamaTokenizer.
const std::unordered_map<std::string, TokenizerClass>& tokenizerClasses();
}  // namespace PreTrainedTokenizerClasses

namespace AutoTokenizerWrapper {

// From a hub repository at revision "main": LlamaTokenizer (with or without "Fast")
// gets the Llama variant. Throws TokenizerError::missingConfig without
// tokenizer_config.json; the loader's HubClientError and construction errors pass through.
TokenizerWrapper fromPretrained(const std::string& modelName, const hub::HubApiWrapper& hubApi, bool strict);

// From a local folder, downloading nothing: always the plain pre-trained tokenizer,
// whatever class the configuration names.
TokenizerWrapper fromModelFolder(const std::filesystem::path& modelFolder, const hub::HubApiWrapper& hubApi,
                                 bool strict);

// The construction both roads share, from trees already loaded.
TokenizerWrapper fromConfigurations(const std::optional<hub::Config>& tokenizerConfig,
                                    const hub::Config& tokenizerData, bool strict, bool useClassMap);

}  // namespace AutoTokenizerWrapper

}  // namespace tarvenic::tokenizers
