// Steers the multilingual recognizer's greedy step decoder towards a custom vocabulary: every
// token whose piece begins a term, or continues a term whose beginning ends the text emitted so
// far, gets the term's bonus added to its logit before the best token is chosen. Mutable match
// state; owned and used by one recognizer under its lock.
//
//   auto bias = NemotronVocabularyBias::make(terms, pieces, 4.5f);   // none without usable terms
//   bias->observe(emittedId);
//   for (auto [id, boost] : bias->candidates()) ...
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "kestrune/asr/parakeet/sliding_window/custom_vocabulary/custom_vocabulary_context.hpp"

namespace kestrune::asr {

class NemotronVocabularyBias {
public:
    struct Candidate {
        std::int64_t tokenId = 0;
        float boost = 0;
    };

    // Pieces in angle brackets (blank, tags) never take part. None when no term gives a usable surface.
    static std::unique_ptr<NemotronVocabularyBias> make(const std::vector<CustomVocabularyTerm>& terms,
                                                        const std::map<std::int64_t, std::string>& pieces,
                                                        float defaultBoost);
    ~NemotronVocabularyBias();

    // An emitted token; one without a usable piece (blank, tag, special) changes nothing.
    void observe(std::int64_t tokenId);
    // Cached until the next token with a piece is observed.
    const std::vector<Candidate>& candidates();
    void resetMatchState();

    // The term's bonus: its weight when at most 6.0, else the default; surfaces of 3 non-white
    // characters (2 with a CJK scalar), text first, then aliases.
    static std::vector<std::string> usableSurfaces(const CustomVocabularyTerm& term, float defaultBoost);
    static float boostOf(const CustomVocabularyTerm& term, float defaultBoost);
    // Lower-cased, NFC; words marked with U+2581 and joined, except for text that starts with CJK.
    static std::u32string pieceForm(std::string_view surface);
    static std::string normalized(std::string_view text);

private:
    struct Entry {
        std::u32string pieceForm;
        float boost = 0;
    };
    struct TrieNode;
    using Table = std::unordered_map<std::int64_t, float>;

    NemotronVocabularyBias();
    void accumulate(const Entry& entry, std::size_t offset, Table& table) const;

    std::vector<Entry> entries_;
    std::unique_ptr<TrieNode> trieRoot_;
    Table freshStartCandidates_;
    std::unordered_map<std::string, std::vector<std::int64_t>> idsByPiece_;
    std::unordered_map<std::int64_t, std::u32string> pieceById_;
    std::u32string tail_;
    std::size_t tailCap_ = 0;
    std::optional<std::vector<Candidate>> cached_;
};

}  // namespace kestrune::asr
