#include "kestrune/asr/parakeet/sliding_window/custom_vocabulary/rescorer/vocabulary_rescorer.hpp"

#include <cmath>

#include "kestrune/asr/parakeet/sliding_window/custom_vocabulary/context_biasing_constants.hpp"
#include "kestrune/asr/shared/token_text.hpp"
#include "platform/unicode/whitespace.hpp"

namespace kestrune::asr {
namespace {


template <typename Enum, std::size_t N>
std::optional<Enum> fromRaw(std::string_view raw, const std::pair<Enum, std::string_view> (&table)[N]) {
    for (const auto& [value, name] : table)
        if (name == raw) return value;
    return std::nullopt;
}

constexpr std::pair<VocabularyRescorer::CandidateOrigin, std::string_view> origins[] = {
    {VocabularyRescorer::CandidateOrigin::wordCentric, "wordCentric"},
    {VocabularyRescorer::CandidateOrigin::termCentricSingleWord, "termCentricSingleWord"},
    {VocabularyRescorer::CandidateOrigin::termCentricMultiWord, "termCentricMultiWord"},
    {VocabularyRescorer::CandidateOrigin::spotterRescue, "spotterRescue"},
};
constexpr std::pair<VocabularyRescorer::LegacyApplicationOutcome, std::string_view> outcomes[] = {
    {VocabularyRescorer::LegacyApplicationOutcome::applied, "applied"},
    {VocabularyRescorer::LegacyApplicationOutcome::rejectedByComparison, "rejectedByComparison"},
    {VocabularyRescorer::LegacyApplicationOutcome::unavailableEvidence, "unavailableEvidence"},
    {VocabularyRescorer::LegacyApplicationOutcome::supersededByOverlap, "supersededByOverlap"},
};

}  // namespace

VocabularyRescorer VocabularyRescorer::create(CtcKeywordSpotter spotter, CustomVocabularyContext vocabulary, Config config,
                                              const std::optional<std::filesystem::path>& ctcModelDirectory) {
    const auto folder = ctcModelDirectory ? *ctcModelDirectory : CtcTokenizer::getCtcModelDirectory();
    VocabularyRescorer rescorer(std::move(spotter), std::move(vocabulary), config, CtcTokenizer::load(folder));
    rescorer.useBKTree_ = ContextBiasingConstants::useBkTree;
    rescorer.bkTreeMaxDistance_ = ContextBiasingConstants::bkTreeMaxDistance;
    return rescorer;
}

VocabularyRescorer VocabularyRescorer::withBKTree(std::int64_t maxDistance) && {
    bkTree_.emplace(vocabulary_.terms);
    useBKTree_ = true;
    bkTreeMaxDistance_ = maxDistance;
    return std::move(*this);
}

VocabularyRescorer VocabularyRescorer::withCtcTokenizer(std::shared_ptr<const CtcTokenizer> tokenizer) && {
    ctcTokenizer_ = std::move(tokenizer);
    return std::move(*this);
}

const VocabularyRescorer::Config& VocabularyRescorer::Config::defaultConfig() {
    using Constants = ContextBiasingConstants;
    static const Config config{Constants::defaultUseAdaptiveThresholds,
                               Constants::defaultReferenceTokenCount,
                               Constants::defaultShortTermCbwTaperPivot(),
                               Constants::defaultShortTermCbwTaperExponent(),
                               Constants::defaultSpotterRescueMinSimilarity(),
                               Constants::defaultSpotterRescueMultiWordMinSimilarity(),
                               Constants::defaultSpotterRescueEnabled()};
    return config;
}

float VocabularyRescorer::Config::adaptiveCbw(float baseCbw, std::int64_t tokenCount) const {
    if (!useAdaptiveThresholds) return baseCbw;
    const std::int64_t pivot = shortTermCbwTaperPivot;
    if (pivot >= 2 && tokenCount < pivot)
        return baseCbw * std::pow(static_cast<float>(std::max<std::int64_t>(tokenCount, 1)) / static_cast<float>(pivot),
                                  shortTermCbwTaperExponent);
    if (tokenCount <= referenceTokenCount) return baseCbw;
    return baseCbw *
           (1.0f + 0.3f * std::log2(static_cast<float>(tokenCount) / static_cast<float>(referenceTokenCount)));
}

std::string_view VocabularyRescorer::rawValue(CandidateOrigin origin) {
    for (const auto& [value, name] : origins)
        if (value == origin) return name;
    return {};
}

std::string_view VocabularyRescorer::rawValue(LegacyApplicationOutcome outcome) {
    for (const auto& [value, name] : outcomes)
        if (value == outcome) return name;
    return {};
}

std::optional<VocabularyRescorer::CandidateOrigin> VocabularyRescorer::candidateOrigin(std::string_view raw) {
    return fromRaw(raw, origins);
}

std::optional<VocabularyRescorer::LegacyApplicationOutcome> VocabularyRescorer::legacyApplicationOutcome(
    std::string_view raw) {
    return fromRaw(raw, outcomes);
}

std::vector<VocabularyRescorer::WordTiming> VocabularyRescorer::buildWordTimings(
    const std::vector<TokenTiming>& tokenTimings) {
    std::vector<WordTiming> words;
    std::string text;
    double start = 0, end = 0;
    std::int64_t firstIndex = 0, lastIndex = -1;
    bool contiguous = true;
    bool skippedSinceLast = false;
    const auto close = [&] {
        const auto trimmed = platform::unicode::trimmingSpacesAndTabs(text);
        if (trimmed.empty()) return;
        std::optional<IndexRange> range;
        if (contiguous) range = IndexRange{firstIndex, lastIndex + 1};
        words.push_back({std::string(trimmed), start, end, range});
    };
    for (std::size_t i = 0; i < tokenTimings.size(); ++i) {
        const auto& token = tokenTimings[i];
        if (token.token.empty() || token.token == "<blank>" || token.token == "<pad>") {
            skippedSinceLast = true;
            continue;
        }
        const auto index = static_cast<std::int64_t>(i);
        if (isWordBoundary(token.token) || text.empty()) {
            if (!text.empty()) close();
            text = stripWordBoundaryPrefix(token.token);
            start = token.startTime;
            firstIndex = index;
            contiguous = true;
        } else {
            text += token.token;
            contiguous = contiguous && !skippedSinceLast;
        }
        end = token.endTime;
        lastIndex = index;
        skippedSinceLast = false;
    }
    close();
    return words;
}

}  // namespace kestrune::asr
