// Applies a custom vocabulary to a recognizer's output: after each decoded window the recognizer
// hands over the text, its token timings and the samples it came from; the session spots the
// terms in the audio, rescores the words against the CTC evidence and returns the new text, the
// replacements and the terms heard, or nothing. Immutable after construction; the owning
// recognizer calls it from its own serialized context.
//
//   VocabularyBoostingSession session(vocabulary, ctcModels, std::nullopt);
//   if (auto output = session.rescore(text, timings, samples)) text = output->text;
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "kestrune/asr/parakeet/sliding_window/custom_vocabulary/context_biasing_constants.hpp"
#include "kestrune/asr/parakeet/sliding_window/custom_vocabulary/rescorer/vocabulary_rescorer.hpp"

namespace kestrune::asr {

class VocabularyBoostingSession {
public:
    // Terms without CTC ids are tokenized here and dropped when they yield none. CTC tokenizer
    // errors pass on.
    VocabularyBoostingSession(const CustomVocabularyContext& vocabulary, const CtcModels& ctcModels,
                              const std::optional<VocabularyRescorer::Config>& config);

    // Never throws; nothing when there is nothing to report.
    std::optional<VocabularyRescorer::RescoreOutput> rescore(const std::string& text,
                                                             const std::vector<TokenTiming>& tokenTimings,
                                                             const std::vector<float>& audioSamples) const;

    const CustomVocabularyContext& vocabulary() const { return vocabulary_; }
    const ContextBiasingConstants::VocabSizeConfig& vocabSizeConfig() const { return vocabSizeConfig_; }
    const VocabularyRescorer& rescorer() const { return *rescorer_; }

    // The rescorer defaults with fixed rescue similarities, for the unified recognizers.
    static const VocabularyRescorer::Config& itnDefaultConfig();
    // Term texts by start time, the first spelling of each lower-cased text.
    static std::vector<std::string> detectedTermTexts(const std::vector<CtcKeywordSpotter::KeywordDetection>& detections);

private:
    // Evidence is scored this far around each span; wider than the constants' default margin.
    static constexpr double marginSeconds = 0.5;

    AppLogger logger_{"VocabBoosting"};
    CustomVocabularyContext vocabulary_;
    std::optional<CtcKeywordSpotter> spotter_;
    std::optional<VocabularyRescorer> rescorer_;
    ContextBiasingConstants::VocabSizeConfig vocabSizeConfig_;
};

}  // namespace kestrune::asr
