#include "tarvenic/tokenizers/token_entries.hpp"

#include "tarvenic/tokenizers/tokenizer_error.hpp"

namespace tarvenic::tokenizers {

std::optional<std::string> addedTokenAsString(const std::optional<hub::Config>& entry) {
    if (!entry) return std::nullopt;
    if (auto text = entry->string()) return text;
    return (*entry)["content"].string();
}

void addTokenId(platform::TokenIds& ids, std::int64_t id, std::string_view token) {
    if (const auto problem = ids.add(id, token)) throw TokenizerConfigurationError("tokenizer.json: " + *problem);
}

std::optional<std::string> TokenizerModel::unknownToken(const hub::Config& tokenizerConfig) {
    const hub::Config entry = tokenizerConfig["unkToken"];
    if (entry.kind() == hub::Config::Kind::dictionary) return entry["content"].string();
    return entry.string();
}

}  // namespace tarvenic::tokenizers
