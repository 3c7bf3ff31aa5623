// The model registry: the tokenizer class named in tokenizer_config.json chooses the
// tokenization model (byte-level BPE, WordPiece or Unigram).
#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "tarvenic/config/config.hpp"
#include "tarvenic/tokenizers/token_entries.hpp"
#include "tarvenic/tokenizers/tokenizing_model.hpp"

namespace tarvenic::tokenizers::TokenizerModel {

// The class name with every "Fast" removed, in one pass.
std::string withoutFast(std::string_view name);

// Throws TokenizerError::missingTokenizerClassInConfig without a text "tokenizer_class";
// for an unknown class unsupportedTokenizer in strict mode, otherwise a warning line on
// standard output and the BPE model. Model constructor errors pass through.
std::shared_ptr<const TokenizingModel> from(const hub::Config& tokenizerConfig, const hub::Config& tokenizerData,
                                            const AddedTokenIds& addedTokens, bool strict);

}  // namespace tarvenic::tokenizers::TokenizerModel
