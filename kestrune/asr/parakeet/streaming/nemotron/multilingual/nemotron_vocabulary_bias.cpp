#include "kestrune/asr/parakeet/streaming/nemotron/multilingual/nemotron_vocabulary_bias.hpp"

#include <cmath>

#include "platform/unicode/character_properties.hpp"
#include "platform/unicode/graphemes.hpp"
#include "platform/unicode/normalization.hpp"
#include "platform/unicode/utf8.hpp"

namespace kestrune::asr {
namespace {

constexpr char32_t wordMarkCodePoint = 0x2581;
constexpr float largestUsableWeight = 6.0f;

bool isCjk(char32_t c) {
    return (c >= 0x3040 && c <= 0x30FF) || (c >= 0x3400 && c <= 0x4DBF) || (c >= 0x4E00 && c <= 0x9FFF) ||
           (c >= 0xAC00 && c <= 0xD7AF) || (c >= 0xF900 && c <= 0xFAFF);
}

std::u32string scalars(std::string_view text) {
    std::u32string out;
    for (std::size_t at = 0; at < text.size();) out.push_back(platform::unicode::decodeNext(text, at));
    return out;
}

std::string utf8(const std::u32string& text) {
    std::string out;
    for (const char32_t c : text) platform::unicode::appendUtf8(out, c);
    return out;
}

// A character (grapheme cluster) is white space when its first scalar is.
bool isWhiteSpaceCharacter(std::string_view character) {
    std::size_t at = 0;
    return !character.empty() && platform::unicode::isWhiteSpace(platform::unicode::decodeNext(character, at));
}

}  // namespace

struct NemotronVocabularyBias::TrieNode {
    std::map<char32_t, std::unique_ptr<TrieNode>> children;
    std::vector<std::size_t> entryIndices;
};

NemotronVocabularyBias::NemotronVocabularyBias() : trieRoot_(std::make_unique<TrieNode>()) {}
NemotronVocabularyBias::~NemotronVocabularyBias() = default;

std::string NemotronVocabularyBias::normalized(std::string_view text) {
    return platform::unicode::normalize(platform::unicode::lowercased(text), platform::unicode::NormalizationForm::nfc);
}

float NemotronVocabularyBias::boostOf(const CustomVocabularyTerm& term, float defaultBoost) {
    if (term.weight && !std::isnan(*term.weight) && *term.weight <= largestUsableWeight) return *term.weight;
    return defaultBoost;
}

std::vector<std::string> NemotronVocabularyBias::usableSurfaces(const CustomVocabularyTerm& term, float defaultBoost) {
    const float boost = boostOf(term, defaultBoost);
    if (!(boost > 0)) return {};
    std::vector<std::string> surfaces{term.text};
    if (term.aliases) surfaces.insert(surfaces.end(), term.aliases->begin(), term.aliases->end());
    std::vector<std::string> usable;
    for (const auto& surface : surfaces) {
        std::size_t characters = 0;
        for (const auto character : platform::unicode::graphemes(surface))
            if (!isWhiteSpaceCharacter(character)) ++characters;
        bool cjk = false;
        for (const char32_t c : scalars(surface)) cjk = cjk || isCjk(c);
        if (characters >= (cjk ? 2u : 3u)) usable.push_back(surface);
    }
    return usable;
}

std::u32string NemotronVocabularyBias::pieceForm(std::string_view surface) {
    const std::string text = normalized(surface);
    std::u32string form;
    const auto characters = platform::unicode::graphemes(text);
    const std::u32string all = scalars(text);
    const bool cjkStart = !all.empty() && isCjk(all.front());
    bool afterWhiteSpace = true;
    for (const auto character : characters) {
        if (isWhiteSpaceCharacter(character)) {
            afterWhiteSpace = true;
            continue;
        }
        if (!cjkStart && afterWhiteSpace) form.push_back(wordMarkCodePoint);
        form += scalars(character);
        afterWhiteSpace = false;
    }
    return form;
}

std::unique_ptr<NemotronVocabularyBias> NemotronVocabularyBias::make(const std::vector<CustomVocabularyTerm>& terms,
                                                                     const std::map<std::int64_t, std::string>& pieces,
                                                                     float defaultBoost) {
    std::unique_ptr<NemotronVocabularyBias> bias(new NemotronVocabularyBias());
    for (const auto& term : terms) {
        const float boost = boostOf(term, defaultBoost);
        for (const auto& surface : usableSurfaces(term, defaultBoost)) bias->entries_.push_back({pieceForm(surface), boost});
    }
    if (bias->entries_.empty()) return nullptr;
    for (const auto& entry : bias->entries_) bias->tailCap_ = std::max(bias->tailCap_, entry.pieceForm.size());
    for (const auto& [id, piece] : pieces) {
        if (piece.size() >= 2 && piece.front() == '<' && piece.back() == '>') continue;
        const std::string key = normalized(piece);
        bias->idsByPiece_[key].push_back(id);
        bias->pieceById_[id] = scalars(key);
    }
    for (std::size_t index = 0; index < bias->entries_.size(); ++index) {
        TrieNode* node = bias->trieRoot_.get();
        for (const char32_t c : bias->entries_[index].pieceForm) {
            auto& child = node->children[c];
            if (!child) child = std::make_unique<TrieNode>();
            node = child.get();
            node->entryIndices.push_back(index);
        }
    }
    for (const auto& entry : bias->entries_) bias->accumulate(entry, 0, bias->freshStartCandidates_);
    return bias;
}

void NemotronVocabularyBias::accumulate(const Entry& entry, std::size_t offset, Table& table) const {
    const std::u32string& form = entry.pieceForm;
    if (offset >= form.size()) return;
    const bool opensWithMark = form.front() == wordMarkCodePoint;
    std::u32string piece;
    std::size_t letters = 0;
    for (std::size_t at = offset; at < form.size(); ++at) {
        piece.push_back(form[at]);
        if (form[at] != wordMarkCodePoint) ++letters;
        if (piece.size() == 1 && piece.front() == wordMarkCodePoint) continue;
        // At a term's very start, the mark with a single letter is never boosted.
        if (offset == 0 && opensWithMark && letters < 2) continue;
        const auto found = idsByPiece_.find(utf8(piece));
        if (found == idsByPiece_.end()) continue;
        for (const std::int64_t id : found->second) {
            const auto existing = table.find(id);
            if (existing == table.end() || existing->second < entry.boost) table[id] = entry.boost;
        }
    }
}

void NemotronVocabularyBias::observe(std::int64_t tokenId) {
    const auto found = pieceById_.find(tokenId);
    if (found == pieceById_.end()) return;
    tail_ += found->second;
    if (tail_.size() > tailCap_) tail_.erase(0, tail_.size() - tailCap_);
    cached_.reset();
}

const std::vector<NemotronVocabularyBias::Candidate>& NemotronVocabularyBias::candidates() {
    if (cached_) return *cached_;
    Table table = freshStartCandidates_;
    const std::size_t n = tail_.size();
    for (std::size_t s = n - std::min(tailCap_, n); s < n; ++s) {
        const TrieNode* node = trieRoot_.get();
        for (std::size_t at = s; at < n && node; ++at) {
            const auto child = node->children.find(tail_[at]);
            node = child == node->children.end() ? nullptr : child->second.get();
        }
        if (!node) continue;
        for (const std::size_t index : node->entryIndices) accumulate(entries_[index], n - s, table);
    }
    std::vector<Candidate> list;
    list.reserve(table.size());
    for (const auto& [id, boost] : table) list.push_back({id, boost});
    cached_ = std::move(list);
    return *cached_;
}

void NemotronVocabularyBias::resetMatchState() {
    tail_.clear();
    cached_.reset();
}

}  // namespace kestrune::asr
