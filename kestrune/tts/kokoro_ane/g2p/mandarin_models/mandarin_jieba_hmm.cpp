#include "kestrune/tts/kokoro_ane/g2p/mandarin_models/mandarin_jieba_hmm.hpp"

#include <limits>

#include "platform/unicode/graphemes.hpp"

namespace kestrune::tts {
namespace {

constexpr int index(JiebaHmmState state) { return static_cast<int>(state); }

}  // namespace

const std::array<JiebaHmmState, 2>& MandarinJiebaHmm::allowedPredecessors(JiebaHmmState state) {
    using enum JiebaHmmState;
    static const std::array<std::array<JiebaHmmState, 2>, 4> table{{
        {end, single},     // begin
        {middle, begin},   // middle
        {begin, middle},   // end
        {single, end},     // single
    }};
    return table[index(state)];
}

std::vector<std::string> MandarinJiebaHmm::segment(std::string_view text) const {
    const auto characters = platform::unicode::graphemes(text);
    const std::size_t n = characters.size();
    if (n == 0) return {};
    if (n == 1) return {std::string(text)};

    constexpr double minusInfinity = -std::numeric_limits<double>::infinity();
    using Scores = std::array<double, 4>;
    std::vector<Scores> scores(n);
    std::vector<std::array<JiebaHmmState, 4>> backPointers(n);

    const auto first = tables_.emission(characters[0]);
    for (JiebaHmmState state : allJiebaHmmStates) {
        const int y = index(state);
        scores[0][y] = (state == JiebaHmmState::middle || state == JiebaHmmState::end)
                           ? minusInfinity
                           : tables_.start()[y] + first[y];
    }
    for (std::size_t t = 1; t < n; ++t) {
        const auto emission = tables_.emission(characters[t]);
        for (JiebaHmmState state : allJiebaHmmStates) {
            const int y = index(state);
            const auto& predecessors = allowedPredecessors(state);
            double best = minusInfinity;
            JiebaHmmState bestState = predecessors[0];
            for (JiebaHmmState predecessor : predecessors) {
                const int p = index(predecessor);
                const double score = emission[y] + (scores[t - 1][p] + tables_.trans()[p][y]);
                // Strictly greater: the earlier predecessor wins a tie and NaN never wins.
                if (score > best) {
                    best = score;
                    bestState = predecessor;
                }
            }
            scores[t][y] = best;
            backPointers[t][y] = bestState;
        }
    }

    std::vector<JiebaHmmState> path(n);
    path[n - 1] = scores[n - 1][index(JiebaHmmState::single)] > scores[n - 1][index(JiebaHmmState::end)]
                      ? JiebaHmmState::single
                      : JiebaHmmState::end;
    for (std::size_t t = n - 1; t >= 1; --t) path[t - 1] = backPointers[t][index(path[t])];

    std::vector<std::string> words;
    std::size_t wordStart = 0;
    for (std::size_t t = 0; t < n; ++t) {
        if (path[t] != JiebaHmmState::end && path[t] != JiebaHmmState::single) continue;
        const std::size_t wordEnd = characters[t].data() + characters[t].size() - text.data();
        words.emplace_back(text.substr(wordStart, wordEnd - wordStart));
        wordStart = wordEnd;
    }
    return words;
}

}  // namespace kestrune::tts
