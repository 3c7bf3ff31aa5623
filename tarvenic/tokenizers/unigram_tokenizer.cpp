#include "tarvenic/tokenizers/unigram_tokenizer.hpp"

#include <algorithm>
#include <optional>
#include <string>

#include "platform/unicode/graphemes.hpp"
#include "platform/unicode/normalization.hpp"
#include "tarvenic/tokenizers/tokenizer_error.hpp"

namespace tarvenic::tokenizers {

namespace unicode = platform::unicode;

UnigramTokenizer::UnigramTokenizer(const hub::Config& tokenizerConfig, const hub::Config& tokenizerData,
                                   const AddedTokenIds&) {
    bosToken_ = " ";
    fuseUnknownTokens_ = true;
    const hub::Config model = tokenizerData["model"];
    const auto elements = model["vocab"].array();
    if (!elements) throw TokenizerError::missingVocab();

    vocab_.reserve(elements->size());
    for (const auto& element : *elements) {
        const auto items = element.array();
        const auto token = items && !items->empty() ? items->front().string() : std::nullopt;
        const auto score = items && !items->empty() ? items->back().floating() : std::nullopt;
        if (!token || !score) {
            throw TokenizerError::malformedVocab("Entry " + std::to_string(vocab_.size()) +
                                                " of model.vocab is not a [piece, score] pair.");
        }
        // A piece of no text would match at every place without moving on.
        if (token->empty()) {
            throw TokenizerError::malformedVocab("Entry " + std::to_string(vocab_.size()) +
                                                " of model.vocab is an empty piece.");
        }
        vocab_.push_back(SentencePieceToken{*token, *score});
        minScore_ = std::min(minScore_, *score);
    }

    const auto unknownId = model["unkId"].integer();
    if (!unknownId) throw TokenizerError::malformedVocab("model.unk_id is not an integer.");
    if (*unknownId < 0 || *unknownId >= static_cast<std::int64_t>(vocab_.size())) {
        throw TokenizerError::malformedVocab("model.unk_id " + std::to_string(*unknownId) + " is not an id of the " +
                                            std::to_string(vocab_.size()) + " pieces of model.vocab.");
    }
    unknownTokenId_ = *unknownId;
    unknownPiece_ = SentencePieceToken{vocab_[static_cast<std::size_t>(*unknownId)].token, minScore_ - 10};
    unknownToken_ = unknownPiece_.token;

    // A piece listed twice keeps its last position.
    for (std::size_t id = 0; id < vocab_.size(); ++id) tokensToIds_[vocab_[id].token] = static_cast<std::int64_t>(id);
    if (const auto space = tokensToIds_.find(" "); space != tokensToIds_.end()) bosTokenId_ = space->second;
    eosToken_ = tokenizerConfig["eosToken"].string();
    if (eosToken_) {
        if (const auto found = tokensToIds_.find(*eosToken_); found != tokensToIds_.end()) eosTokenId_ = found->second;
    }
    for (const auto& piece : vocab_) {
        const std::vector<std::string> characters = unicode::canonicalCharacters(piece.token);
        auto& node = trie_.insert(characters);
        std::string path;
        for (const auto& character : characters) path += character;
        if (path == piece.token) {
            node.value.canonicalId = tokensToIds_.at(piece.token);
        } else {
            node.value.otherWritings = true;
        }
    }
    trie_.link();
}

std::vector<std::string> UnigramTokenizer::tokenize(std::string_view text) const {
    return lattice(text, nullptr).tokens();
}

std::size_t UnigramTokenizer::latticeSteps(std::string_view text) const {
    std::size_t steps = 0;
    lattice(text, &steps);
    return steps;
}

TokenLattice UnigramTokenizer::lattice(std::string_view text, std::size_t* steps) const {
    TokenLattice lattice(text, bosTokenId_.value_or(0), eosTokenId_.value_or(0));
    const std::vector<std::size_t> boundaries = unicode::graphemeBoundaries(text);
    const std::vector<std::string> characters = unicode::canonicalCharacters(text);
    // Characters written otherwise than their canonical form, counted before each position:
    // a stretch without any is written exactly as its canonical path.
    std::vector<std::size_t> rewritten(characters.size() + 1, 0);
    for (std::size_t position = 0; position < characters.size(); ++position) {
        const std::string_view written =
            text.substr(boundaries[position], boundaries[position + 1] - boundaries[position]);
        rewritten[position + 1] = rewritten[position] + (written != characters[position] ? 1 : 0);
    }

    struct Match {
        std::size_t start;
        std::size_t length;
        std::int64_t id;
    };
    std::vector<Match> matches;
    const std::size_t walked =
        trie_.matchAll(characters.begin(), characters.end(), [&](std::size_t end, const auto& node) {
            const std::size_t start = end - node.depth;
            // The trie matches by canonical equivalence, the ids by exact text: a match
            // written differently from the vocabulary has no id and is not a candidate.
            if (rewritten[end] == rewritten[start]) {
                if (node.value.canonicalId >= 0) matches.push_back({start, node.depth, node.value.canonicalId});
            } else if (node.value.otherWritings) {
                const auto id = tokensToIds_.find(text.substr(boundaries[start], boundaries[end] - boundaries[start]));
                if (id != tokensToIds_.end()) matches.push_back({start, node.depth, id->second});
            }
        });
    if (steps) *steps += walked;
    // Found by end; the lattice takes them by start, shortest first (for one start a
    // later end is a longer piece), the order its ties depend on.
    std::stable_sort(matches.begin(), matches.end(),
                     [](const Match& a, const Match& b) { return a.start < b.start; });

    auto match = matches.begin();
    for (std::size_t position = 0; position < characters.size(); ++position) {
        bool singleCharacterFound = false;
        for (; match != matches.end() && match->start == position; ++match) {
            lattice.insert(position, match->length, vocab_[static_cast<std::size_t>(match->id)].score, match->id);
            if (match->length == 1) singleCharacterFound = true;
        }
        if (!singleCharacterFound) lattice.insert(position, 1, unknownTokenScore(), unknownTokenId_.value_or(0));
    }
    return lattice;
}

std::optional<std::int64_t> UnigramTokenizer::convertTokenToId(std::string_view token) const {
    const auto found = tokensToIds_.find(token);
    if (found == tokensToIds_.end()) return unknownTokenId_;
    return found->second;
}

std::vector<std::int64_t> UnigramTokenizer::tokenIds() const {
    std::vector<std::int64_t> ids(vocab_.size());
    for (std::size_t id = 0; id < ids.size(); ++id) ids[id] = static_cast<std::int64_t>(id);
    return ids;
}

std::optional<std::string> UnigramTokenizer::convertIdToToken(std::int64_t id) const {
    if (id < 0 || id >= static_cast<std::int64_t>(vocab_.size())) return std::nullopt;
    return vocab_[static_cast<std::size_t>(id)].token;
}

}  // namespace tarvenic::tokenizers
