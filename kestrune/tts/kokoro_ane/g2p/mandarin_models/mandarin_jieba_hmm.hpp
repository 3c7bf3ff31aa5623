// Cuts a run of Chinese characters into words with the jieba hidden Markov model: the Viterbi path
// over the four labels, cut after every character labelled end or single. Immutable: one segmenter
// may serve any number of threads.
#pragma once

#include <array>
#include <string>
#include <string_view>
#include <vector>

#include "kestrune/tts/kokoro_ane/g2p/mandarin_models/jieba_hmm_state.hpp"
#include "kestrune/tts/kokoro_ane/g2p/mandarin_models/mandarin_jieba_hmm_tables.hpp"

namespace kestrune::tts {

class MandarinJiebaHmm {
public:
    explicit MandarinJiebaHmm(MandarinJiebaHmmTables tables) : tables_(std::move(tables)) {}

    // The states allowed directly before `state`; the earlier one wins a tie.
    static const std::array<JiebaHmmState, 2>& allowedPredecessors(JiebaHmmState state);

    const MandarinJiebaHmmTables& tables() const { return tables_; }

    // The words of `text`, which concatenate to it. Never fails.
    std::vector<std::string> segment(std::string_view text) const;

private:
    MandarinJiebaHmmTables tables_;
};

}  // namespace kestrune::tts
