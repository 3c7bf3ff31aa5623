// The tagger chains: fixed sequences of taggers tried in order on one span, the
// first answer winning. Whole-span chains serve the single-span entry points; window
// chains serve the sentence scanners and carry the rank of the tagger that answered.
//
// A tagger (span in, replacement or nothing out) keeps no state. Each chain is a
// table in its fixed order; a tagger that is not part of the library yet holds an
// empty slot, which the chain passes over.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>

#include "verbalith/core/sentence_scanner.hpp"

namespace verbalith {

using Tagger = std::optional<std::string> (*)(std::string_view span);
using WholeTextPass = std::string (*)(std::string_view text);

struct ChainLink {
    const char* name;
    Tagger tagger;  // empty slot: not in the library yet
    std::uint8_t rank = 0;
};

// The first answer of the chain's taggers, with its rank.
std::optional<RankedResult> run_chain(std::span<const ChainLink> chain, std::string_view span);

// The chain's first answer without its rank.
std::optional<std::string> answer_of_chain(std::span<const ChainLink> chain, std::string_view span);

// The text without its last character when that is one of "!", "?", ".", ",", ";",
// ":" or "…" and what precedes it is not blank: (head trimmed, mark).
std::optional<std::pair<std::string, std::string>> strip_trailing_punctuation(std::string_view text);

}  // namespace verbalith
