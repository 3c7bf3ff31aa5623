#include "tarvenic/tokenizers/bpe_tokenizer.hpp"

#include <cstdio>
#include <queue>

#include "platform/unicode/graphemes.hpp"
#include "platform/unicode/normalization.hpp"
#include "tarvenic/tokenizers/byte_encoder.hpp"
#include "tarvenic/tokenizers/token_entries.hpp"
#include "tarvenic/tokenizers/tokenizer_error.hpp"

namespace tarvenic::tokenizers {

namespace unicode = platform::unicode;

namespace {

// Every code point below U+0300 has a UTF-8 lead byte below 0xCC, and such text is its
// own canonical form; byte-level pieces always are.
bool canonicalAsIs(std::string_view text) {
    for (const char c : text) {
        if (static_cast<unsigned char>(c) >= 0xCC) return false;
    }
    return true;
}

std::uint64_t pairKey(std::uint32_t a, std::uint32_t b) { return (static_cast<std::uint64_t>(a) << 32) | b; }

}  // namespace

std::optional<std::vector<std::vector<std::string>>> BPETokenizer::mergesFromConfig(
    const std::optional<hub::Config>& merges) {
    if (!merges) return std::nullopt;
    const auto elements = merges->array();
    if (!elements) return std::nullopt;
    std::vector<std::vector<std::string>> result;
    result.reserve(elements->size());
    for (const auto& element : *elements) {
        if (const auto text = element.string()) {
            std::vector<std::string> parts;
            std::size_t start = 0;
            while (true) {
                const std::size_t space = text->find(' ', start);
                parts.push_back(text->substr(start, space == std::string::npos ? std::string::npos : space - start));
                if (space == std::string::npos) break;
                start = space + 1;
            }
            result.push_back(std::move(parts));
        } else if (const auto strings = element.get()) {
            result.push_back(*strings);
        }
    }
    return result;
}

BPETokenizer::BPETokenizer(const hub::Config& tokenizerConfig, const hub::Config& tokenizerData,
                           const AddedTokenIds& addedTokens) {
    const hub::Config model = tokenizerData["model"];
    const auto merges = mergesFromConfig(model.optionalMember("merges"));
    if (!merges) throw TokenizerConfigurationError("BPETokenizer requires merges");
    const auto vocab = model["vocab"].dictionary();
    if (!vocab) throw TokenizerError::missingVocab();

    for (std::size_t rank = 0; rank < merges->size(); ++rank) {
        const auto& merge = (*merges)[rank];
        if (merge.size() < 2) {
            throw TokenizerConfigurationError("BPETokenizer merge " + std::to_string(rank) + " does not name two symbols");
        }
        const std::uint32_t a = internSymbol(merge[0]);
        const std::uint32_t b = internSymbol(merge[1]);
        const std::uint32_t joined = internSymbol(merge[0] + merge[1]);
        // A pair listed twice keeps its last rank.
        bpeRanks_[pairKey(a, b)] = Merge{static_cast<std::uint32_t>(rank), joined};
        pairsByRank_.emplace_back(a, b);
    }

    platform::TokenIds vocabIds;
    for (const auto& [key, value] : *vocab) {
        if (const auto id = value.integer()) {
            addTokenId(vocabIds, *id, key.string());
            tokensToIds_[key.string()] = *id;
        }
    }
    for (const auto& [content, id] : addedTokens) tokensToIds_[content] = id;
    idsToTokens_ = Utils::invert<TextMap<std::int64_t>, IdToToken>(tokensToIds_);

    const auto idOf = [this](const std::optional<std::string>& token) -> std::optional<std::int64_t> {
        if (!token) return std::nullopt;
        const auto found = tokensToIds_.find(*token);
        return found == tokensToIds_.end() ? std::nullopt : std::optional<std::int64_t>(found->second);
    };
    unknownToken_ = TokenizerModel::unknownToken(tokenizerConfig);
    unknownTokenId_ = idOf(unknownToken_);
    eosToken_ = addedTokenAsString(tokenizerConfig["eosToken"]);
    eosTokenId_ = idOf(eosToken_);
    bosToken_ = addedTokenAsString(tokenizerConfig["bosToken"]);
    bosTokenId_ = idOf(bosToken_);
    fuseUnknownTokens_ = tokenizerConfig["fuseUnk"].boolean(false);
}

std::uint32_t BPETokenizer::internSymbol(std::string_view text) {
    const std::string key = canonicalAsIs(text) ? std::string(text) : unicode::canonicalKey(text);
    const auto [entry, inserted] = symbolIds_.try_emplace(key, static_cast<std::uint32_t>(symbolIds_.size()));
    return entry->second;
}

std::uint32_t BPETokenizer::symbolId(std::string_view character) const {
    const auto found = canonicalAsIs(character) ? symbolIds_.find(character)
                                                : symbolIds_.find(unicode::canonicalKey(character));
    return found == symbolIds_.end() ? noSymbol : found->second;
}

// Repeatedly merges every occurrence of the lowest-ranked pair present, left to right.
// A queue of (rank, position) candidates replaces rescanning the word after each merge;
// stale candidates are recognised by checking the symbols they name.
std::vector<BPETokenizer::Symbol> BPETokenizer::merged(std::string_view piece) const {
    const std::vector<std::size_t> boundaries = unicode::graphemeBoundaries(piece);
    const std::size_t count = boundaries.size() - 1;
    std::vector<Symbol> symbols(count);
    std::vector<std::size_t> next(count), previous(count);
    std::vector<bool> alive(count, true);
    for (std::size_t i = 0; i < count; ++i) {
        symbols[i] = Symbol{boundaries[i], boundaries[i + 1],
                            symbolId(piece.substr(boundaries[i], boundaries[i + 1] - boundaries[i]))};
        next[i] = i + 1;
        previous[i] = i - 1;  // wraps past the end for the first, which reads as "none"
    }
    if (count < 2) return symbols;

    using Candidate = std::pair<std::uint32_t, std::size_t>;  // rank, left position
    std::priority_queue<Candidate, std::vector<Candidate>, std::greater<>> queue;
    const auto push = [&](std::size_t left) {
        if (left >= count || next[left] >= count) return;
        if (symbols[left].id == noSymbol || symbols[next[left]].id == noSymbol) return;
        const auto found = bpeRanks_.find(pairKey(symbols[left].id, symbols[next[left]].id));
        if (found != bpeRanks_.end()) queue.emplace(found->second.rank, left);
    };
    for (std::size_t i = 0; i + 1 < count; ++i) push(i);

    std::vector<std::size_t> sameRank;
    while (!queue.empty()) {
        const std::uint32_t rank = queue.top().first;
        sameRank.clear();
        while (!queue.empty() && queue.top().first == rank) {
            sameRank.push_back(queue.top().second);
            queue.pop();
        }
        // Positions come out of the queue in increasing order for one rank.
        const auto [first, second] = pairsByRank_[rank];
        const std::uint32_t joined = bpeRanks_.at(pairKey(first, second)).merged;
        std::vector<std::size_t> mergedAt;
        for (const std::size_t left : sameRank) {
            if (!alive[left] || next[left] >= count) continue;
            const std::size_t right = next[left];
            if (symbols[left].id != first || symbols[right].id != second) continue;
            symbols[left].end = symbols[right].end;
            symbols[left].id = joined;
            alive[right] = false;
            next[left] = next[right];
            if (next[right] < count) previous[next[right]] = left;
            mergedAt.push_back(left);
        }
        // New neighbours are queued only after the pass, as the word is rebuilt in one go.
        for (const std::size_t left : mergedAt) {
            if (!alive[left]) continue;
            if (previous[left] < count) push(previous[left]);
            push(left);
        }
    }

    std::vector<Symbol> result;
    for (std::size_t i = 0; i < count; i = next[i]) result.push_back(symbols[i]);
    return result;
}

std::string BPETokenizer::bpe(std::string_view token) const {
    std::string joined;
    for (const auto& symbol : merged(token)) {
        if (!joined.empty()) joined += ' ';
        joined.append(token.substr(symbol.start, symbol.end - symbol.start));
    }
    return joined;
}

std::vector<std::string> BPETokenizer::tokenize(std::string_view text) const {
    std::vector<std::string> tokens;
    tokenize(text, tokens);
    return tokens;
}

void BPETokenizer::tokenize(std::string_view text, std::vector<std::string>& tokens) const {
    const auto emit = [&](std::string_view part) {
        if (part.empty()) return;
        const auto found = tokensToIds_.find(part);
        if (found != tokensToIds_.end() && (!unknownTokenId_ || found->second != *unknownTokenId_)) {
            tokens.emplace_back(part);
        } else {
            for (auto& byte : hexaEncode(part)) tokens.push_back(std::move(byte));
        }
    };
    for (const auto& symbol : merged(text)) {
        // The merged word is joined and split again at spaces, so a space never survives.
        std::string_view rest = text.substr(symbol.start, symbol.end - symbol.start);
        std::size_t space;
        while ((space = rest.find(' ')) != std::string_view::npos) {
            emit(rest.substr(0, space));
            rest.remove_prefix(space + 1);
        }
        emit(rest);
    }
}

std::vector<std::string> BPETokenizer::hexaEncode(std::string_view text) {
    // The fallback's run expression covers every character, so every byte of the text
    // becomes one token, in order.
    std::vector<std::string> tokens;
    tokens.reserve(text.size());
    for (const char c : text) {
        char token[8];
        std::snprintf(token, sizeof token, "<0x%02X>", static_cast<unsigned>(static_cast<unsigned char>(c)));
        tokens.emplace_back(token);
    }
    return tokens;
}

std::optional<std::int64_t> BPETokenizer::convertTokenToId(std::string_view token) const {
    const auto found = tokensToIds_.find(token);
    if (found == tokensToIds_.end()) return unknownTokenId_;
    return found->second;
}

std::vector<std::int64_t> BPETokenizer::tokenIds() const { return idsOf(idsToTokens_); }

std::optional<std::string> BPETokenizer::convertIdToToken(std::int64_t id) const { return tokenOf(idsToTokens_, id); }

}  // namespace tarvenic::tokenizers
