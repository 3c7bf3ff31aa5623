// Writes custom-vocabulary terms into a finished transcript: the CTC keyword spotter finds which
// terms were spoken and when, and each one replaces the most similar run of words or, when no run
// is close enough, is inserted at the word position matching its time. Immutable; any thread may
// boost.
//
//   auto booster = CanaryKeywordBooster::load(-8.0f, 0.7f, true, -6.0f);
//   auto result = booster.boost(transcript, samples, vocabulary);
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "kestrune/asr/parakeet/sliding_window/custom_vocabulary/word_spotting/ctc_keyword_spotter.hpp"
#include "kestrune/asr/parakeet/sliding_window/custom_vocabulary/word_spotting/ctc_tokenizer.hpp"

namespace kestrune::asr {

struct CanaryKeywordBooster {
    struct Result {
        std::string text;
        std::vector<std::string> detected;  // one text per counted term, sorted
        std::vector<std::string> applied;   // in the order of writing
    };

    CtcKeywordSpotter spotter;
    std::shared_ptr<const CtcTokenizer> tokenizer;
    float minScore = 0;
    float minSimilarity = 0;  // inclusive
    float maxSimilarity = 0;  // exclusive: a run this close is taken as the term already
    bool insertOnMiss = false;
    float insertScoreFloor = 0;

    // Downloads (when missing) and loads the small CTC model set and its tokenizer; their errors
    // pass on.
    static CanaryKeywordBooster load(float minScore, float minSimilarity, bool insertOnMiss, float insertScoreFloor);

    // Spotter errors pass on.
    Result boost(const std::string& transcript, const std::vector<float>& audioSamples,
                 const CustomVocabularyContext& vocabulary) const;

    CustomVocabularyContext tokenized(const CustomVocabularyContext& vocabulary) const;
    // Where a term heard at `startTime` goes among `wordCount` words: its share of the audio, rounded
    // half away from zero.
    static std::size_t insertionIndex(double startTime, double audioDuration, std::size_t wordCount);
    // Lower-cased, punctuation dropped.
    static std::string normalize(std::string_view text);
};

}  // namespace kestrune::asr
