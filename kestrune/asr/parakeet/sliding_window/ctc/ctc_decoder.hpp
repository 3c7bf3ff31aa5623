// Turning the per-frame log-probabilities of a CTC model into text: greedy decoding, token ids
// to text, and a prefix beam search that can fold in an ARPA bigram language model with a
// weight and a per-word bonus. Pure and re-entrant; the model is only read.
//
// Frames come as rows of natural-log probabilities indexed by token id, or as a [1, T, V] tensor
// read through its strides and element type (only the first batch entry).
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "platform/ml/multi_array.hpp"

namespace kestrune::asr {

struct ARPALanguageModel;

using CtcVocabulary = std::map<std::int64_t, std::string>;

// One hypothesis of the beam search.
struct CtcBeam {
    std::vector<std::int64_t> prefix;  // the collapsed labelling, no blanks
    float pBlank = 0;                  // alignments of prefix that end in the blank
    float pNonBlank = 0;               // alignments that end in prefix's last token
    float lmScore = 0;                 // weighted word scores and bonuses of the completed words
    std::vector<std::string> wordPieces;  // the word in progress, its first piece without the mark
    std::optional<std::string> prevWord;  // the last completed word

    float totalAcoustic() const;
    float total() const { return totalAcoustic() + lmScore; }
    std::optional<std::int64_t> lastToken() const;
};

// ln(e^a + e^b), exact when either side is negative infinity.
float logAddExp(float a, float b);

// The best token of each frame, runs collapsed and blanks dropped, as text. An empty frame is
// skipped; equal maxima go to the lower id.
std::string ctcGreedyDecode(const std::vector<std::vector<float>>& logProbs, const CtcVocabulary& vocabulary,
                            std::int64_t blankId);
std::string ctcGreedyDecode(const platform::ml::MultiArray& logProbs, const CtcVocabulary& vocabulary,
                            std::int64_t blankId);

// Pieces joined, U+2581 turned to spaces, spaces and tabs trimmed; unknown ids skipped.
std::string decodeCtcTokenIds(const std::vector<std::int64_t>& ids, const CtcVocabulary& vocabulary);

// Prefix beam search keeping beamWidth beams per frame and trying the tokenCandidates best
// non-blank tokens of each frame; V is the length of the first frame. Ties between equal totals
// go to the beam created first.
std::string ctcBeamSearch(const std::vector<std::vector<float>>& logProbs, const CtcVocabulary& vocabulary,
                          const ARPALanguageModel* lm, std::int64_t beamWidth, float lmWeight, float wordBonus,
                          std::int64_t blankId, std::int64_t tokenCandidates);
std::string ctcBeamSearch(const platform::ml::MultiArray& logProbs, const CtcVocabulary& vocabulary,
                          const ARPALanguageModel* lm, std::int64_t beamWidth, float lmWeight, float wordBonus,
                          std::int64_t blankId, std::int64_t tokenCandidates);

}  // namespace kestrune::asr
