// The byte-level piece encoding of the Chatterbox Nano and NeuTts tokenizers: a pre-split piece's
// UTF-8 bytes become the byte-level alphabet's characters, adjacent symbols merge by rank, and
// each merged symbol is looked up in the vocabulary; a symbol the vocabulary lacks is dropped
// (these vocabularies have no unknown token). Stateless.
#pragma once

#include <cstdint>
#include <stop_token>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "kestrune/tts/chatterbox/tokenizer/chatterbox_tokenizer.hpp"
#include "platform/unicode/regex.hpp"

namespace kestrune::tts {

using BpeVocabulary = std::unordered_map<std::string, int64_t>;

// Appends the ids of one piece; a stop request ends it with CancellationError.
void encodeByteLevelPiece(std::string_view piece, const BpeMergeRanks& mergeRank, const BpeVocabulary& vocab,
                          std::vector<int64_t>& ids, const std::stop_token& stop = {});
// Every match of `splitRegex` in `text`, in order, encoded as a piece; a stop request ends it
// between pieces with CancellationError.
void encodeByteLevelText(std::string_view text, const platform::unicode::Regex& splitRegex,
                         const BpeMergeRanks& mergeRank, const BpeVocabulary& vocab, std::vector<int64_t>& ids,
                         const std::stop_token& stop = {});

}  // namespace kestrune::tts
