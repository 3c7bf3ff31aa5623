// Readers of token entries, given either as a text or as an object with a "content" text.
#pragma once

#include <optional>
#include <string>

#include "tarvenic/config/config.hpp"

namespace tarvenic::tokenizers {

std::optional<std::string> addedTokenAsString(const std::optional<hub::Config>& entry);

namespace TokenizerModel {
// "unk_token" of tokenizer_config.json: its "content" when an object, itself when a text.
std::optional<std::string> unknownToken(const hub::Config& tokenizerConfig);
}  // namespace TokenizerModel

}  // namespace tarvenic::tokenizers
