#include "kestrune/asr/canary/canary_keyword_booster.hpp"

#include <algorithm>
#include <cmath>
#include <map>

#include "kestrune/asr/canary/canary_config.hpp"
#include "kestrune/asr/parakeet/sliding_window/custom_vocabulary/rescorer/vocabulary_rescorer.hpp"
#include "platform/unicode/character_properties.hpp"
#include "platform/unicode/normalization.hpp"
#include "platform/unicode/utf8.hpp"
#include "platform/unicode/words.hpp"

namespace kestrune::asr {
namespace {

constexpr std::int64_t ctcBlankId = 1024;
constexpr double sampleRate = CanaryConfig::sampleRate;

// Edited in place as terms replace words, so the words are copies.
std::vector<std::string> words(std::string_view text) {
    const auto pieces = platform::unicode::splitDroppingEmpty(text, ' ');
    return {pieces.begin(), pieces.end()};
}

std::string joined(const std::vector<std::string>& words, std::size_t from, std::size_t count) {
    std::string text;
    for (std::size_t i = from; i < from + count; ++i) text += (i == from ? "" : " ") + words[i];
    return text;
}

}  // namespace

CanaryKeywordBooster CanaryKeywordBooster::load(float minScore, float minSimilarity, bool insertOnMiss,
                                                float insertScoreFloor) {
    const auto folder = CtcModels::download(std::nullopt, CtcModelVariant::ctc110m);
    auto models = CtcModels::load(folder, CtcModelVariant::ctc110m);
    auto tokenizer = CtcTokenizer::load(CtcTokenizer::getCtcModelDirectory());
    return {CtcKeywordSpotter(std::move(models), ctcBlankId), std::move(tokenizer), minScore, minSimilarity, 0.97f,
            insertOnMiss, insertScoreFloor};
}

CustomVocabularyContext CanaryKeywordBooster::tokenized(const CustomVocabularyContext& vocabulary) const {
    auto prepared = vocabulary;
    prepared.terms.clear();
    for (const auto& term : vocabulary.terms) {
        if (term.ctcTokenIds && !term.ctcTokenIds->empty()) prepared.terms.push_back(term);
        else prepared.terms.emplace_back(term.text, term.weight, term.aliases, term.tokenIds, tokenizer->encode(term.text));
    }
    return prepared;
}

std::string CanaryKeywordBooster::normalize(std::string_view text) {
    const auto lower = platform::unicode::lowercased(text);
    std::string out;
    for (std::size_t position = 0; position < lower.size();) {
        const auto start = position;
        const char32_t c = platform::unicode::decodeNext(lower, position);
        if (!platform::unicode::isPunctuation(c)) out.append(lower, start, position - start);
    }
    return out;
}

std::size_t CanaryKeywordBooster::insertionIndex(double startTime, double audioDuration, std::size_t wordCount) {
    const double fraction = std::clamp(startTime / audioDuration, 0.0, 1.0);
    return std::min(static_cast<std::size_t>(std::round(fraction * static_cast<double>(wordCount))), wordCount);
}

CanaryKeywordBooster::Result CanaryKeywordBooster::boost(const std::string& transcript,
                                                         const std::vector<float>& audioSamples,
                                                         const CustomVocabularyContext& vocabulary) const {
    const auto prepared = tokenized(vocabulary);
    const auto spotted = spotter.spotKeywordsWithLogProbs(audioSamples, prepared, minScore);

    struct Kept {
        CustomVocabularyTerm term;
        float score;
        double startTime;
    };
    std::map<std::string, Kept> byKey;
    for (const auto& detection : spotted.detections) {
        if (detection.score < minScore) continue;
        const auto found = byKey.find(detection.term.textLowercased);
        if (found == byKey.end())
            byKey.emplace(detection.term.textLowercased, Kept{detection.term, detection.score, detection.startTime});
        else if (detection.score > found->second.score)
            found->second = {detection.term, detection.score, detection.startTime};
    }
    Result result;
    std::vector<Kept> kept;
    for (auto& [key, entry] : byKey) {
        result.detected.push_back(entry.term.text);
        kept.push_back(std::move(entry));
    }
    std::sort(result.detected.begin(), result.detected.end());
    if (kept.empty()) {
        result.text = transcript;
        return result;
    }
    std::stable_sort(kept.begin(), kept.end(), [](const Kept& a, const Kept& b) {
        const auto wa = words(a.term.text).size(), wb = words(b.term.text).size();
        if (wa != wb) return wa > wb;
        return a.score > b.score;
    });

    auto current = words(transcript);
    const double duration = std::max(static_cast<double>(audioSamples.size()) / sampleRate, 0.001);
    for (const auto& entry : kept) {
        // Present already, even inside a longer word.
        if (platform::unicode::lowercased(joined(current, 0, current.size())).find(entry.term.textLowercased) !=
            std::string::npos)
            continue;
        const auto termWords = words(entry.term.text);
        const std::size_t n = std::max<std::size_t>(termWords.size(), 1);
        std::optional<std::size_t> best;
        float bestSimilarity = 0;
        if (current.size() >= n) {
            for (std::size_t s = 0; s + n <= current.size(); ++s) {
                const float similarity =
                    VocabularyRescorer::stringSimilarity(normalize(joined(current, s, n)), entry.term.textLowercased);
                if (similarity > bestSimilarity) {
                    bestSimilarity = similarity;
                    best = s;
                }
            }
        }
        if (best && minSimilarity <= bestSimilarity && bestSimilarity < maxSimilarity) {
            current.erase(current.begin() + static_cast<std::ptrdiff_t>(*best),
                          current.begin() + static_cast<std::ptrdiff_t>(*best + n));
            current.insert(current.begin() + static_cast<std::ptrdiff_t>(*best), termWords.begin(), termWords.end());
            result.applied.push_back(entry.term.text);
        } else if (insertOnMiss && insertScoreFloor <= entry.score && !current.empty()) {
            const auto index = insertionIndex(entry.startTime, duration, current.size());
            current.insert(current.begin() + static_cast<std::ptrdiff_t>(index), termWords.begin(), termWords.end());
            result.applied.push_back(entry.term.text);
        }
    }
    result.text = joined(current, 0, current.size());
    return result;
}

}  // namespace kestrune::asr
