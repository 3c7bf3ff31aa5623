#include "tarvenic/tokenizers/token_entries.hpp"

namespace tarvenic::tokenizers {

std::optional<std::string> addedTokenAsString(const std::optional<hub::Config>& entry) {
    if (!entry) return std::nullopt;
    if (auto text = entry->string()) return text;
    return (*entry)["content"].string();
}

std::optional<std::string> TokenizerModel::unknownToken(const hub::Config& tokenizerConfig) {
    const hub::Config entry = tokenizerConfig["unkToken"];
    if (entry.kind() == hub::Config::Kind::dictionary) return entry["content"].string();
    return entry.string();
}

}  // namespace tarvenic::tokenizers
