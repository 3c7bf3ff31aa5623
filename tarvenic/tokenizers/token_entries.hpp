// Readers of token entries, given either as a text or as an object with a "content" text.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "platform/base/token_ids.hpp"
#include "tarvenic/config/config.hpp"

namespace tarvenic::tokenizers {

std::optional<std::string> addedTokenAsString(const std::optional<hub::Config>& entry);

// Adds `token`'s id to the ids of one section of tokenizer.json; throws
// TokenizerConfigurationError "tokenizer.json: <what is wrong>" for an id no model takes or one
// the section gives two tokens.
void addTokenId(platform::TokenIds& ids, std::int64_t id, std::string_view token);

namespace TokenizerModel {
// "unk_token" of tokenizer_config.json: its "content" when an object, itself when a text.
std::optional<std::string> unknownToken(const hub::Config& tokenizerConfig);
}  // namespace TokenizerModel

}  // namespace tarvenic::tokenizers
