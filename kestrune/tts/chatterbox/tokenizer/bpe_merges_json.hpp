// Merge ranks from a tokenizer description's "merges" array: a string element is a key as
// written, an array of exactly two strings is joined with one space; other elements are skipped
// but keep their position, which is the rank. A repeated key keeps the later rank.
#pragma once

#include <cstdint>
#include <string>

#include <nlohmann/json.hpp>

#include "kestrune/tts/chatterbox/tokenizer/bpe_merge_ranks.hpp"

namespace kestrune::tts {

inline BpeMergeRanks mergeRanksFromJson(const nlohmann::json& merges) {
    BpeMergeRanks ranks;
    int64_t rank = 0;
    for (const auto& merge : merges) {
        if (merge.is_string()) {
            ranks[merge.get<std::string>()] = rank;
        } else if (merge.is_array() && merge.size() == 2 && merge[0].is_string() && merge[1].is_string()) {
            ranks[merge[0].get<std::string>() + " " + merge[1].get<std::string>()] = rank;
        }
        ++rank;
    }
    return ranks;
}

}  // namespace kestrune::tts
