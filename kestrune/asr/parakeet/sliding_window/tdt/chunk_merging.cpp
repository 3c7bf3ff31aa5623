// Joining the token lists of two overlapping chunks: matched runs or a common subsequence across
// the overlap, else a cut at the midpoint; seams cut at word starts when the vocabulary says
// where words start.
#include <algorithm>

#include "kestrune/asr/parakeet/sliding_window/tdt/chunk_processor.hpp"
#include "kestrune/asr/parakeet/token_deduplication/sequence_matcher.hpp"
#include "kestrune/asr/shared/token_text.hpp"
#include "platform/unicode/character_properties.hpp"
#include "platform/unicode/normalization.hpp"
#include "platform/unicode/utf8.hpp"

namespace kestrune::asr {
namespace {

constexpr double frameDuration = 0.08;

struct IndexedToken {
    std::size_t index = 0;  // in the chunk's full list
    TokenTuple token;
    double start = 0;
    double end = 0;
};

double startTime(const TokenTuple& token) { return static_cast<double>(token.timestamp) * frameDuration; }
double endTime(const TokenTuple& token) { return static_cast<double>(token.timestamp) * frameDuration + frameDuration; }

bool isSafe(const std::set<std::int64_t>& safeIds, const TokenTuple& token) { return safeIds.contains(token.token); }

// From `position` down to 0, the first token that may start a word.
std::optional<std::size_t> wordInitialIndex(const TokenTuples& tokens, std::ptrdiff_t position,
                                            const std::set<std::int64_t>& safeIds) {
    if (position < 0 || safeIds.empty()) return std::nullopt;
    for (std::ptrdiff_t i = std::min<std::ptrdiff_t>(position, std::ptrdiff_t(tokens.size()) - 1); i >= 0; --i)
        if (isSafe(safeIds, tokens[std::size_t(i)])) return std::size_t(i);
    return std::nullopt;
}

// Removes the last word (from its last safe token on); false when there is none.
bool popSeamWord(TokenTuples& tokens, const std::set<std::int64_t>& safeIds) {
    if (tokens.empty() || safeIds.empty()) return false;
    for (std::size_t i = tokens.size(); i-- > 0;) {
        if (isSafe(safeIds, tokens[i])) {
            tokens.erase(tokens.begin() + std::ptrdiff_t(i), tokens.end());
            return true;
        }
    }
    return false;
}

void append(TokenTuples& result, const TokenTuples& source, std::size_t from, std::size_t to) {
    if (from < to) result.insert(result.end(), source.begin() + std::ptrdiff_t(from), source.begin() + std::ptrdiff_t(to));
}

TokenTuples mergeUsingMatches(const std::vector<std::pair<std::size_t, std::size_t>>& matches,
                              const std::vector<IndexedToken>& overlapLeft, const std::vector<IndexedToken>& overlapRight,
                              const TokenTuples& left, const TokenTuples& right, const SpliceSafeIds& spliceSafeTokenIds) {
    std::vector<std::size_t> leftIndex, rightIndex;
    for (const auto& [l, r] : matches) {
        leftIndex.push_back(overlapLeft[l].index);
        rightIndex.push_back(overlapRight[r].index);
    }
    TokenTuples result(left.begin(), left.begin() + std::ptrdiff_t(leftIndex.front()));
    for (std::size_t k = 0; k < matches.size(); ++k) {
        result.push_back(left[leftIndex[k]]);
        if (k + 1 == matches.size()) break;
        const std::size_t leftGap = leftIndex[k + 1] - leftIndex[k] - 1;
        const std::size_t rightGap = rightIndex[k + 1] - rightIndex[k] - 1;
        if (leftGap >= rightGap)
            append(result, left, leftIndex[k] + 1, leftIndex[k + 1]);
        else
            append(result, right, rightIndex[k] + 1, rightIndex[k + 1]);
    }

    const std::size_t tail = rightIndex.back() + 1;
    if (tail >= right.size()) return result;
    if (!spliceSafeTokenIds || isSafe(*spliceSafeTokenIds, right[tail])) {
        append(result, right, tail, right.size());
        return result;
    }
    const auto& safeIds = *spliceSafeTokenIds;
    // The right list carries a word across the last match: take that word whole from it.
    if (const auto wordStart = wordInitialIndex(right, std::ptrdiff_t(rightIndex.back()), safeIds);
        wordStart && popSeamWord(result, safeIds)) {
        append(result, right, *wordStart, right.size());
        return result;
    }
    std::size_t leftEnd = leftIndex.back() + 1;
    while (leftEnd < left.size() && !isSafe(safeIds, left[leftEnd])) ++leftEnd;
    append(result, left, leftIndex.back() + 1, leftEnd);
    std::size_t rightStart = tail;
    while (rightStart < right.size() && !isSafe(safeIds, right[rightStart])) ++rightStart;
    append(result, right, rightStart < right.size() ? rightStart : tail, right.size());
    return result;
}

TokenTuples mergeByMidpoint(const TokenTuples& left, const TokenTuples& right, double leftEndTime, double rightStartTime,
                            const SpliceSafeIds& spliceSafeTokenIds) {
    const double cutTime = (leftEndTime + rightStartTime) / 2;
    const auto cut = [&](const TokenTuples& tokens) {
        std::size_t i = 0;
        while (i < tokens.size() && static_cast<double>(tokens[i].timestamp) * frameDuration < cutTime) ++i;
        return i;
    };
    std::size_t leftCut = cut(left), rightCut = cut(right);
    if (spliceSafeTokenIds) {
        if (leftCut > 0 && leftCut < left.size()) {
            while (leftCut < left.size() && !isSafe(*spliceSafeTokenIds, left[leftCut])) ++leftCut;
        }
        if (rightCut < right.size()) {
            std::size_t safe = rightCut;
            while (safe < right.size() && !isSafe(*spliceSafeTokenIds, right[safe])) ++safe;
            if (safe < right.size()) rightCut = safe;
        }
    }
    TokenTuples result(left.begin(), left.begin() + std::ptrdiff_t(leftCut));
    append(result, right, rightCut, right.size());
    return result;
}

}  // namespace

bool isPunctuationOrSymbolPiece(std::string_view piece) {
    using platform::unicode::GeneralCategory;
    if (piece.empty()) return false;
    for (std::size_t position = 0; position < piece.size();) {
        const auto category = platform::unicode::generalCategory(platform::unicode::decodeNext(piece, position));
        if (category < GeneralCategory::Pc || category > GeneralCategory::So) return false;  // P* then S*
    }
    return true;
}

SpliceSafeIds ChunkProcessor::spliceSafeTokenIds(const Vocabulary& vocabulary) {
    if (vocabulary.empty()) return std::nullopt;
    std::set<std::int64_t> safe;
    for (const auto& [id, piece] : vocabulary) {
        if (piece.empty()) continue;
        if (isWordBoundary(piece) || isPunctuationOrSymbolPiece(piece)) safe.insert(id);
    }
    return safe;
}

CaseVariantIds ChunkProcessor::caseVariantCanonicalIds(const Vocabulary& vocabulary) {
    if (vocabulary.empty()) return std::nullopt;
    std::map<std::string, std::vector<std::int64_t>> groups;  // ids ascending within a group
    for (const auto& [id, piece] : vocabulary) groups[platform::unicode::lowercased(piece)].push_back(id);
    std::map<std::int64_t, std::int64_t> canonical;
    for (const auto& [lower, ids] : groups) {
        if (ids.size() < 2) continue;
        std::int64_t chosen = ids.front();
        for (const auto id : ids) {
            if (vocabulary.at(id) == lower) {
                chosen = id;
                break;
            }
        }
        for (const auto id : ids) canonical[id] = chosen;
    }
    if (canonical.empty()) return std::nullopt;
    return canonical;
}

TokenTuples ChunkProcessor::mergeChunks(const TokenTuples& left, const TokenTuples& right,
                                        const SpliceSafeIds& spliceSafeTokenIds, const CaseVariantIds& caseVariantIds) const {
    if (left.empty()) return right;
    if (right.empty()) return left;
    const double leftEndTime = endTime(left.back());
    const double rightStartTime = startTime(right.front());
    if (leftEndTime <= rightStartTime) {
        TokenTuples joined = left;
        joined.insert(joined.end(), right.begin(), right.end());
        return joined;
    }

    std::vector<IndexedToken> overlapLeft, overlapRight;
    for (std::size_t i = 0; i < left.size(); ++i)
        if (endTime(left[i]) > rightStartTime - overlapSeconds_)
            overlapLeft.push_back({i, left[i], startTime(left[i]), endTime(left[i])});
    for (std::size_t i = 0; i < right.size(); ++i)
        if (startTime(right[i]) < leftEndTime + overlapSeconds_)
            overlapRight.push_back({i, right[i], startTime(right[i]), endTime(right[i])});
    if (overlapLeft.size() < 2 || overlapRight.size() < 2)
        return mergeByMidpoint(left, right, leftEndTime, rightStartTime, spliceSafeTokenIds);

    const double tolerance = overlapSeconds_ / 2;
    const auto matches = [&](const IndexedToken& a, const IndexedToken& b) {
        bool sameToken = a.token.token == b.token.token;
        if (!sameToken && caseVariantIds && !caseVariantIds->empty()) {
            const auto first = caseVariantIds->find(a.token.token);
            const auto second = caseVariantIds->find(b.token.token);
            sameToken = first != caseVariantIds->end() && second != caseVariantIds->end() && first->second == second->second;
        }
        return sameToken && std::abs(a.start - b.start) < tolerance;
    };

    std::vector<std::pair<std::size_t, std::size_t>> bestRun;
    for (std::size_t i = 0; i < overlapLeft.size(); ++i) {
        for (std::size_t j = 0; j < overlapRight.size(); ++j) {
            std::vector<std::pair<std::size_t, std::size_t>> run;
            while (i + run.size() < overlapLeft.size() && j + run.size() < overlapRight.size() &&
                   matches(overlapLeft[i + run.size()], overlapRight[j + run.size()]))
                run.emplace_back(i + run.size(), j + run.size());
            if (run.size() > bestRun.size()) bestRun = std::move(run);
        }
    }
    const std::size_t required = std::max<std::size_t>(overlapLeft.size(), 3) / 2;
    if (!bestRun.empty() && bestRun.size() >= required)
        return mergeUsingMatches(bestRun, overlapLeft, overlapRight, left, right, spliceSafeTokenIds);

    const auto common = SequenceMatcher::findLongestCommonSubsequence(overlapLeft, overlapRight, matches);
    if (common.empty()) return mergeByMidpoint(left, right, leftEndTime, rightStartTime, spliceSafeTokenIds);
    std::vector<std::pair<std::size_t, std::size_t>> pairs;
    for (const auto& match : common)
        pairs.emplace_back(std::size_t(match.leftStartIndex), std::size_t(match.rightStartIndex));
    return mergeUsingMatches(pairs, overlapLeft, overlapRight, left, right, spliceSafeTokenIds);
}

TokenTuples ChunkProcessor::enforceMonotonicTimestamps(TokenTuples tokens) {
    if (tokens.size() < 2) return tokens;
    std::int64_t running = tokens.front().timestamp;
    for (auto& token : tokens) {
        if (token.timestamp < running)
            token.timestamp = running;
        else
            running = token.timestamp;
    }
    return tokens;
}

}  // namespace kestrune::asr
