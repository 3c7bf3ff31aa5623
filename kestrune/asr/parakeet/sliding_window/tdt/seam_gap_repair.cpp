// Speech lost at a chunk seam shows as a long pause between two tokens over audio that sounds
// like speech: such a pause is decoded again in a window of its own, and the tokens that fall
// inside it and do not repeat their neighbours are spliced in.
#include <algorithm>
#include <cmath>

#include "kestrune/asr/parakeet/sliding_window/tdt/asr_manager.hpp"
#include "kestrune/asr/parakeet/sliding_window/tdt/chunk_processor.hpp"
#include "kestrune/asr/parakeet/sliding_window/tdt/decoder/tdt_decoder_state.hpp"
#include "kestrune/asr/shared/encoder_frames.hpp"
#include "kestrune/shared/asr_constants.hpp"
#include "kestrune/shared/asr_error.hpp"
#include "platform/base/number_description.hpp"
#include "platform/unicode/normalization.hpp"

namespace kestrune::asr {
namespace {

constexpr float silentRecordingLevel = 0.008f;
constexpr float leastLevel = 0.0005f;
constexpr double leastSpeechSeconds = 0.5;
constexpr int maxAttemptedGaps = 32;
constexpr int maxPasses = 3;
constexpr std::int64_t anchorFrames = 6;

}  // namespace

std::optional<TokenTuples> tokenTuples(const TdtHypothesis& hypothesis, std::int64_t encoderSequenceLength) {
    const std::size_t count = hypothesis.ySequence.size();
    if (count == 0 || encoderSequenceLength == 0) return TokenTuples();
    if (hypothesis.timestamps.size() != count || hypothesis.tokenConfidences.size() != count) return std::nullopt;
    const bool durations = hypothesis.tokenDurations.size() == count;
    TokenTuples tuples;
    for (std::size_t k = 0; k < count; ++k)
        tuples.push_back({hypothesis.ySequence[k], hypothesis.timestamps[k], hypothesis.tokenConfidences[k],
                          durations ? hypothesis.tokenDurations[k] : 0});
    return tuples;
}

float ChunkProcessor::adaptiveSpeechRmsThreshold() const {
    std::vector<float> levels;
    for (std::int64_t start = 0; start + encoderFrameSamples <= totalSamples_; start += encoderFrameSamples) {
        const float energy = windowEnergy(start, start + encoderFrameSamples);
        if (energy > 0) levels.push_back(std::sqrt(energy));
    }
    if (levels.empty()) return silentRecordingLevel;
    std::sort(levels.begin(), levels.end());
    const std::size_t index = std::min(levels.size() - 1, static_cast<std::size_t>(static_cast<double>(levels.size()) * 0.75));
    return std::clamp(0.3f * levels[index], leastLevel, silentRecordingLevel);
}

double ChunkProcessor::speechLikeSeconds(std::int64_t from, std::int64_t to, float threshold) const {
    std::int64_t frames = 0;
    for (std::int64_t start = from; start + encoderFrameSamples <= to; start += encoderFrameSamples)
        if (std::sqrt(windowEnergy(start, start + encoderFrameSamples)) > threshold) ++frames;
    return static_cast<double>(frames) * encoderFrameSeconds;
}

TokenTuples ChunkProcessor::repairSeamGaps(const TokenTuples& tokens, AsrManager& recognizer, std::int64_t decoderLayers,
                                           std::int64_t maxModelSamples, double minGapSeconds, float speechRmsThreshold,
                                           const SpliceSafeIds& spliceSafeTokenIds, const Vocabulary& vocabulary,
                                           std::optional<Language> language, std::stop_token stopToken) const {
    if (tokens.size() < 2) return tokens;
    const auto minGapFrames = std::max<std::int64_t>(static_cast<std::int64_t>(minGapSeconds / encoderFrameSeconds), 2);
    const std::int64_t windowSamples = std::max((maxModelSamples - 160) / encoderFrameSamples * encoderFrameSamples, encoderFrameSamples);

    const auto piece = [&](std::int64_t id) -> const std::string* {
        const auto found = vocabulary.find(id);
        return found == vocabulary.end() ? nullptr : &found->second;
    };
    const auto punctuationOnly = [&](const TokenTuple& token) {
        const auto* text = piece(token.token);
        return text && isPunctuationOrSymbolPiece(*text);
    };
    const auto safe = [&](const TokenTuple& token) { return spliceSafeTokenIds->contains(token.token); };
    const auto repeats = [&](const TokenTuple& token, const TokenTuple& anchor) {
        bool same = token.token == anchor.token;
        if (!same) {
            const auto* a = piece(token.token);
            const auto* b = piece(anchor.token);
            same = a && b && platform::unicode::lowercased(*a) == platform::unicode::lowercased(*b);
        }
        return same && std::abs(token.timestamp - anchor.timestamp) <= anchorFrames;
    };

    // The tuples a window at `start` wins back for the gap; empty when none survive.
    const auto recover = [&](std::int64_t start, const TokenTuples& scan, std::size_t i, std::int64_t gapStart,
                             std::int64_t gapEnd) -> TokenTuples {
        start = std::max<std::int64_t>(std::min(start, totalSamples_ - windowSamples), 0) / encoderFrameSamples * encoderFrameSamples;
        const std::int64_t end = std::min(start + windowSamples, totalSamples_);
        if (end <= start) return {};
        auto state = TdtDecoderState::make(decoderLayers);
        auto samples = read(start, end - start);
        const auto count = static_cast<std::int64_t>(samples.size());
        if (count < maxModelSamples) samples.resize(static_cast<std::size_t>(maxModelSamples), 0.0f);
        InferencePass pass;
        pass.originalLength = count;
        pass.actualAudioFrames = ASRConstants::calculateEncoderFrames(count);
        pass.isLastChunk = start + windowSamples >= totalSamples_;
        pass.globalFrameOffset = start / encoderFrameSamples;
        pass.language = language;
        pass.stopToken = stopToken;
        const auto output = recognizer.executeMLInferenceWithTimings(samples, state, pass);
        auto recovered = tokenTuples(output.hypothesis, output.encoderSequenceLength).value_or(TokenTuples());

        std::size_t left = i;
        while (left > 0 && punctuationOnly(scan[left])) --left;
        std::size_t right = i + 1;
        while (right + 1 < scan.size() && punctuationOnly(scan[right])) ++right;

        std::erase_if(recovered, [&](const TokenTuple& t) { return t.timestamp <= gapStart || t.timestamp >= gapEnd - 1; });
        auto front = recovered.begin();
        if (spliceSafeTokenIds) front = std::find_if(front, recovered.end(), safe);
        while (front != recovered.end() && repeats(*front, scan[left])) ++front;
        recovered.erase(recovered.begin(), front);
        while (!recovered.empty() && repeats(recovered.back(), scan[right])) recovered.pop_back();
        if (spliceSafeTokenIds) {
            front = std::find_if(recovered.begin(), recovered.end(),
                                 [&](const TokenTuple& t) { return safe(t) && !punctuationOnly(t); });
            recovered.erase(recovered.begin(), front);
        }
        return recovered;
    };

    TokenTuples working = tokens;
    std::set<std::int64_t> attempted;
    int attempts = 0;
    for (int pass = 0; pass < maxPasses; ++pass) {
        const TokenTuples scan = working;
        TokenTuples recoveredInPass;
        for (std::size_t i = 0; i + 1 < scan.size() && attempts < maxAttemptedGaps; ++i) {
            const std::int64_t gapStart = scan[i].timestamp + std::max<std::int64_t>(scan[i].duration, 1);
            const std::int64_t gapEnd = scan[i + 1].timestamp;
            const std::int64_t from = gapStart * encoderFrameSamples;
            const std::int64_t to = std::min(gapEnd * encoderFrameSamples, totalSamples_);
            if (gapEnd - gapStart < minGapFrames || attempted.contains(gapStart) || to <= from ||
                speechLikeSeconds(from, to, speechRmsThreshold) < leastSpeechSeconds)
                continue;
            attempted.insert(gapStart);
            for (const std::int64_t start : {from, (from + to) / 2 - windowSamples / 2}) {
                const auto recovered = recover(start, scan, i, gapStart, gapEnd);
                if (recovered.empty()) continue;
                logger_.info("Seam-gap repair: recovered " + std::to_string(recovered.size()) + " tokens in " +
                             platform::fixedText(static_cast<double>(gapStart) * encoderFrameSeconds, 2) + "s\u2013" +
                             platform::fixedText(static_cast<double>(gapEnd) * encoderFrameSeconds, 2) + "s gap");
                recoveredInPass.insert(recoveredInPass.end(), recovered.begin(), recovered.end());
                break;
            }
            ++attempts;
        }
        if (recoveredInPass.empty()) return working;
        working.insert(working.end(), recoveredInPass.begin(), recoveredInPass.end());
        std::stable_sort(working.begin(), working.end(),
                         [](const TokenTuple& a, const TokenTuple& b) { return a.timestamp < b.timestamp; });
    }
    return working;
}

}  // namespace kestrune::asr
