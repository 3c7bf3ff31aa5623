// Finds custom-vocabulary terms in audio: the CTC model set turns 16 kHz samples into per-frame
// log-probabilities (in overlapping 15 s chunks for longer audio), and the word-spotting
// programme searches them for each term's CTC tokens. The matrix comes back with the detections
// for the rescorer to reuse. Immutable; any thread may spot.
//
//   CtcKeywordSpotter spotter(models, static_cast<std::int64_t>(models.vocabulary.size()));
//   auto result = spotter.spotKeywordsWithLogProbs(samples, vocabulary, std::nullopt);
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "kestrune/asr/parakeet/sliding_window/custom_vocabulary/custom_vocabulary_context.hpp"
#include "kestrune/asr/parakeet/sliding_window/custom_vocabulary/word_spotting/ctc_models.hpp"
#include "kestrune/shared/asr_constants.hpp"

namespace kestrune::asr {

class CtcKeywordSpotter {
public:
    using LogProbs = std::vector<std::vector<float>>;

    struct KeywordDetection {
        CustomVocabularyTerm term;
        float score = 0;  // best path log-probability per non-wildcard token
        std::int64_t totalFrames = 0;
        std::int64_t startFrame = 0;
        std::int64_t endFrame = 0;  // one past the last frame that emitted a token
        double startTime = 0;
        double endTime = 0;
    };

    struct SpotKeywordsResult {
        std::vector<KeywordDetection> detections;
        LogProbs logProbs;
        double frameDuration = 0;
        std::int64_t totalFrames = 0;
    };

    struct ConstrainedMatch {
        float score = 0;
        std::int64_t startFrame = 0;
        std::int64_t endFrame = 0;
    };

    CtcKeywordSpotter(CtcModels models, std::int64_t blankId) : models_(std::move(models)), blankId_(blankId) {}

    std::int64_t blankId() const { return blankId_; }

    // Throws ASRError.processingFailed for model outputs it cannot read; model errors pass on.
    SpotKeywordsResult spotKeywordsWithLogProbs(const std::vector<float>& audioSamples,
                                                const CustomVocabularyContext& customVocabulary,
                                                std::optional<float> minScore) const;
    SpotKeywordsResult spotKeywordsFromLogProbs(const LogProbs& logProbs, double frameDuration,
                                                const CustomVocabularyContext& customVocabulary,
                                                std::optional<float> minScore) const;
    // The best match of the tokens within frames [searchStartFrame, searchEndFrame), in the
    // whole matrix's frames; no threshold.
    ConstrainedMatch ctcWordSpotConstrained(const LogProbs& logProbs, const std::vector<std::int64_t>& keywordTokens,
                                            std::int64_t searchStartFrame, std::int64_t searchEndFrame) const;
    static LogProbs applyLogSoftmax(const LogProbs& rawLogits, std::int64_t blankId, float temperature, float blankBias);
    // The mean of two log-probabilities in the probability domain, as chunk overlaps are stitched.
    static float averageLogProbability(float a, float b);

private:
    struct CtcLogProbResult {
        LogProbs logProbs;
        double frameDuration = 0;
        std::int64_t totalFrames = 0;
        std::int64_t audioSamplesUsed = 0;
    };
    CtcLogProbResult computeWithStagedModels(std::span<const float> audioSamples) const;
    CtcLogProbResult computeLogProbsChunked(const std::vector<float>& audioSamples) const;

    CtcModels models_;
    std::int64_t blankId_;
    std::int64_t sampleRate_ = ASRConstants::sampleRate;
    std::int64_t maxModelSamples_ = 240000;
    std::int64_t chunkOverlapSamples_ = 32000;
    float temperature_ = 1.0f;
    float blankBias_ = 0.0f;
};

}  // namespace kestrune::asr
