#include "kestrune/asr/parakeet/sliding_window/custom_vocabulary/word_spotting/ctc_dp_algorithm.hpp"

#include <algorithm>
#include <limits>

#include "kestrune/asr/parakeet/sliding_window/custom_vocabulary/context_biasing_constants.hpp"

namespace kestrune::asr {
namespace {

constexpr float negative = std::numeric_limits<float>::lowest();
constexpr float reachabilityLimit = std::numeric_limits<float>::lowest() / 2;  // bit pattern FEFFFFFF

enum class SymbolKind { token, blank, wildcard };

struct ExpandedSymbol {
    SymbolKind kind = SymbolKind::blank;
    std::int64_t token = 0;
};

std::vector<ExpandedSymbol> buildExpandedSequence(const std::vector<std::int64_t>& tokens) {
    std::vector<ExpandedSymbol> symbols{{SymbolKind::blank, 0}};
    for (const std::int64_t token : tokens) {
        if (token == ContextBiasingConstants::wildcardTokenId) symbols.push_back({SymbolKind::wildcard, 0});
        else symbols.push_back({SymbolKind::token, token});
        symbols.push_back({SymbolKind::blank, 0});
    }
    return symbols;
}

bool skipAllowed(const std::vector<ExpandedSymbol>& symbols, std::size_t s) {
    if (s < 2) return false;
    const ExpandedSymbol& here = symbols[s];
    const ExpandedSymbol& before = symbols[s - 2];
    switch (here.kind) {
    case SymbolKind::blank: return false;
    case SymbolKind::token: return !(before.kind == SymbolKind::token && before.token == here.token);
    case SymbolKind::wildcard: return before.kind != SymbolKind::wildcard;
    }
    return false;
}

float emission(const ExpandedSymbol& symbol, const std::vector<float>& frame, std::int64_t blankId) {
    const auto size = static_cast<std::int64_t>(frame.size());
    switch (symbol.kind) {
    case SymbolKind::token: return symbol.token >= 0 && symbol.token < size ? frame[symbol.token] : negative;
    case SymbolKind::wildcard: return 0;
    case SymbolKind::blank: return blankId >= 0 && blankId < size ? frame[blankId] : 0;
    }
    return 0;
}

}  // namespace

std::int64_t CtcDPAlgorithm::nonWildcardCount(const std::vector<std::int64_t>& tokens) {
    return std::count_if(tokens.begin(), tokens.end(),
                         [](std::int64_t t) { return t != ContextBiasingConstants::wildcardTokenId; });
}

CtcDPAlgorithm::DPTable CtcDPAlgorithm::fillDPTable(const std::vector<std::vector<float>>& logProbs,
                                                    const std::vector<std::int64_t>& keywordTokens,
                                                    std::int64_t blankId) {
    const std::size_t frames = logProbs.size();
    const std::size_t tokens = keywordTokens.size();
    DPTable table;
    table.dp.assign(frames + 1, std::vector<float>(tokens + 1, negative));
    table.backtrack.assign(frames + 1, std::vector<std::int64_t>(tokens + 1, 0));
    table.lastMatch.assign(frames + 1, std::vector<std::int64_t>(tokens + 1, 0));
    for (auto& row : table.dp) row[0] = 0;
    if (tokens == 0) return table;

    const auto symbols = buildExpandedSequence(keywordTokens);
    const std::size_t states = symbols.size();
    std::vector<std::vector<float>> score(frames + 1, std::vector<float>(states, negative));
    std::vector<std::vector<std::int64_t>> start(frames + 1, std::vector<std::int64_t>(states, 0));
    std::vector<std::vector<std::int64_t>> last(frames + 1, std::vector<std::int64_t>(states, 0));
    for (std::size_t t = 0; t <= frames; ++t) {
        score[t][0] = 0;
        start[t][0] = static_cast<std::int64_t>(t);
    }

    for (std::size_t t = 1; t <= frames; ++t) {
        const auto& frame = logProbs[t - 1];
        for (std::size_t s = 1; s < states; ++s) {
            const float stay = score[t - 1][s];
            const float advance = score[t - 1][s - 1];
            const float skip = skipAllowed(symbols, s) ? score[t - 1][s - 2] : negative;
            // Ties: stay beats advance and skip, advance beats skip.
            std::size_t from = s;
            float chosen = stay;
            if (advance > stay) {
                from = s - 1;
                chosen = advance;
            }
            if (skip > chosen) {
                from = s - 2;
                chosen = skip;
            }
            if (chosen <= reachabilityLimit) continue;
            score[t][s] = emission(symbols[s], frame, blankId) + chosen;
            start[t][s] = from == 0 ? static_cast<std::int64_t>(t - 1) : start[t - 1][from];
            last[t][s] = symbols[s].kind == SymbolKind::blank ? last[t - 1][from] : static_cast<std::int64_t>(t);
        }
    }

    for (std::size_t t = 0; t <= frames; ++t) {
        for (std::size_t k = 0; k < tokens; ++k) {
            const std::size_t tokenState = 2 * k + 1;
            const std::size_t state = score[t][tokenState + 1] <= score[t][tokenState] ? tokenState : tokenState + 1;
            table.dp[t][k + 1] = score[t][state];
            table.backtrack[t][k + 1] = start[t][state];
            table.lastMatch[t][k + 1] = last[t][state];
        }
    }
    return table;
}

std::vector<CtcDPAlgorithm::Detection> CtcDPAlgorithm::ctcWordSpotMultiple(
    const std::vector<std::vector<float>>& logProbs, const std::vector<std::int64_t>& keywordTokens, float minScore,
    bool mergeOverlap, std::int64_t blankId) {
    const std::size_t frames = logProbs.size();
    const std::size_t tokens = keywordTokens.size();
    if (tokens == 0 || frames == 0) return {};
    const DPTable table = fillDPTable(logProbs, keywordTokens, blankId);
    const std::int64_t counted = nonWildcardCount(keywordTokens);
    const float norm = counted > 0 ? static_cast<float>(counted) : 1.0f;
    if (frames < tokens) return {};

    auto value = [&](std::size_t t) { return table.dp[t][tokens] / norm; };
    auto detectionAt = [&](std::size_t t, float score) {
        return Detection{score, table.backtrack[t][tokens], table.lastMatch[t][tokens]};
    };
    std::vector<Detection> detections;
    for (std::size_t t = tokens; t <= frames; ++t) {
        const float current = value(t);
        const float previous = t > tokens ? value(t - 1) : negative;
        const float next = t < frames ? value(t + 1) : negative;
        if (previous <= current && next < current && current >= minScore) detections.push_back(detectionAt(t, current));
    }
    if (detections.empty()) {
        float best = negative;
        std::size_t bestRow = 0;
        for (std::size_t t = tokens; t <= frames; ++t) {
            if (value(t) > best) {
                best = value(t);
                bestRow = t;
            }
        }
        if (best >= minScore) detections.push_back(detectionAt(bestRow, best));
    }
    return mergeOverlap ? mergeOverlapping(std::move(detections)) : detections;
}

std::vector<CtcDPAlgorithm::Detection> CtcDPAlgorithm::mergeOverlapping(std::vector<Detection> detections) {
    std::stable_sort(detections.begin(), detections.end(),
                     [](const Detection& a, const Detection& b) { return a.startFrame < b.startFrame; });
    std::vector<Detection> merged;
    for (const Detection& detection : detections) {
        if (merged.empty() || merged.back().endFrame < detection.startFrame) {
            merged.push_back(detection);
            continue;
        }
        Detection& previous = merged.back();
        const bool laterWins = detection.score > previous.score;
        previous = {laterWins ? detection.score : previous.score, laterWins ? detection.startFrame : previous.startFrame,
                    std::max(previous.endFrame, detection.endFrame)};
    }
    return merged;
}

}  // namespace kestrune::asr
