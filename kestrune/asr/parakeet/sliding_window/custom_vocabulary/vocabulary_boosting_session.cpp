#include "kestrune/asr/parakeet/sliding_window/custom_vocabulary/vocabulary_boosting_session.hpp"

#include <algorithm>
#include <set>

#include "platform/unicode/normalization.hpp"

namespace kestrune::asr {

VocabularyBoostingSession::VocabularyBoostingSession(const CustomVocabularyContext& vocabulary,
                                                     const CtcModels& ctcModels,
                                                     const std::optional<VocabularyRescorer::Config>& config)
    : vocabulary_(vocabulary) {
    const auto folder = CtcModels::defaultCacheDirectory(ctcModels.variant);
    const auto hasIds = [](const CustomVocabularyTerm& term) { return term.ctcTokenIds && !term.ctcTokenIds->empty(); };
    if (!std::all_of(vocabulary.terms.begin(), vocabulary.terms.end(), hasIds)) {
        const auto tokenizer = CtcTokenizer::load(folder);
        std::vector<CustomVocabularyTerm> kept;
        std::vector<std::string> dropped;
        std::int64_t tokenized = 0;
        for (const auto& term : vocabulary.terms) {
            if (hasIds(term)) {
                kept.push_back(term);
                continue;
            }
            auto ids = tokenizer->encode(term.text);
            if (ids.empty()) {
                dropped.push_back(term.text);
                continue;
            }
            kept.emplace_back(term.text, term.weight, term.aliases, term.tokenIds, std::move(ids), term.minSimilarity);
            ++tokenized;
        }
        logger_.info("Tokenized " + std::to_string(tokenized) + " vocabulary term(s) with the CTC tokenizer");
        for (const auto& text : dropped) logger_.warning("Vocabulary term '" + text + "' produced no CTC tokens; dropped");
        vocabulary_.terms = std::move(kept);
    }
    if (vocabulary_.terms.empty())
        logger_.warning("Vocabulary boosting configured with no usable terms; rescoring will be a no-op");
    spotter_.emplace(ctcModels, static_cast<std::int64_t>(ctcModels.vocabulary.size()));
    vocabSizeConfig_ = ContextBiasingConstants::rescorerConfig(static_cast<std::int64_t>(vocabulary_.terms.size()));
    rescorer_.emplace(VocabularyRescorer::create(*spotter_, vocabulary_,
                                                 config.value_or(VocabularyRescorer::Config::defaultConfig()), folder));
}

std::optional<VocabularyRescorer::RescoreOutput> VocabularyBoostingSession::rescore(
    const std::string& text, const std::vector<TokenTiming>& tokenTimings, const std::vector<float>& audioSamples) const {
    if (tokenTimings.empty() || audioSamples.empty()) return std::nullopt;
    CtcKeywordSpotter::SpotKeywordsResult spotted;
    try {
        spotted = spotter_->spotKeywordsWithLogProbs(audioSamples, vocabulary_, std::nullopt);
    } catch (const std::exception& error) {
        logger_.warning(std::string("Vocabulary rescoring failed: ") + error.what());
        return std::nullopt;
    }
    if (spotted.logProbs.empty()) {
        logger_.debug("Vocabulary rescoring skipped: no log probs from CTC");
        return std::nullopt;
    }
    auto output = rescorer_->ctcTokenRescore(text, tokenTimings, spotted.logProbs, spotted.frameDuration,
                                             vocabSizeConfig_.cbw, marginSeconds,
                                             std::max(vocabSizeConfig_.minSimilarity, vocabulary_.minSimilarity));
    auto detected = detectedTermTexts(spotted.detections);
    if (output.wasModified) {
        logger_.info("Vocabulary rescoring applied " + std::to_string(output.replacements.size()) + " replacement(s)");
        for (const auto& replacement : output.replacements)
            if (replacement.shouldReplace)
                logger_.debug("  '" + replacement.originalWord + "' \u2192 '" + replacement.replacementWord.value_or("") + "'");
        output.detectedTerms = std::move(detected);
        return output;
    }
    if (detected.empty()) return std::nullopt;
    return VocabularyRescorer::RescoreOutput{text, std::move(output.replacements), false, std::move(detected)};
}

const VocabularyRescorer::Config& VocabularyBoostingSession::itnDefaultConfig() {
    static const VocabularyRescorer::Config config = [] {
        auto c = VocabularyRescorer::Config::defaultConfig();
        c.useAdaptiveThresholds = true;
        c.referenceTokenCount = 3;
        c.spotterRescueMinSimilarity = 0.3f;
        c.spotterRescueMultiWordMinSimilarity = 0.5f;
        return c;
    }();
    return config;
}

std::vector<std::string> VocabularyBoostingSession::detectedTermTexts(
    const std::vector<CtcKeywordSpotter::KeywordDetection>& detections) {
    auto ordered = detections;
    std::stable_sort(ordered.begin(), ordered.end(), [](const auto& a, const auto& b) { return a.startTime < b.startTime; });
    std::set<std::string> seen;
    std::vector<std::string> texts;
    for (const auto& detection : ordered)
        if (seen.insert(platform::unicode::lowercased(detection.term.text)).second) texts.push_back(detection.term.text);
    return texts;
}

}  // namespace kestrune::asr
