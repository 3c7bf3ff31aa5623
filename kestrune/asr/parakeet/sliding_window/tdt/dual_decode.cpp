// The dual-decode road of long audio: three chunk layouts (quiet boundaries, the same with
// warm-up prefixes, the plain grid) are compared on a probe of up to three chunks; the one the
// comparison favours decodes the rest, one chunk after another on one recognizer.
#include <algorithm>
#include <cmath>
#include <limits>

#include "kestrune/asr/parakeet/sliding_window/tdt/asr_manager.hpp"
#include "kestrune/asr/parakeet/sliding_window/tdt/chunk_processor.hpp"
#include "kestrune/asr/parakeet/sliding_window/tdt/decoder/tdt_decoder_state.hpp"
#include "kestrune/asr/shared/cancellation.hpp"
#include "kestrune/asr/shared/encoder_frames.hpp"
#include "kestrune/shared/asr_error.hpp"
#include "kestrune/shared/elapsed_time.hpp"
#include "platform/base/number_description.hpp"
#include "platform/unicode/whitespace.hpp"

namespace kestrune::asr {
namespace {

constexpr std::int64_t dualChunkSamples = 239360;
constexpr std::int64_t warmupCap = 8960;
constexpr float countThresholdC = 1.15f;
constexpr float agreementThreshold = 0.75f;
constexpr float confidenceBand = 0.03f;
constexpr float lowestRatioB = 0.6f;
constexpr float highestRatioB = 0.9f;
constexpr float confidenceMarginB = 0.001f;

void sortByTimestamp(TokenTuples& tokens) {
    std::stable_sort(tokens.begin(), tokens.end(),
                     [](const TokenTuple& a, const TokenTuple& b) { return a.timestamp < b.timestamp; });
}

struct ProbeRecord {
    std::vector<TokenTuples> lists;
    std::int64_t count = 0;
    float confidenceSum = 0;

    void add(const TokenTuples& list) {
        lists.push_back(list);
        count += static_cast<std::int64_t>(list.size());
        for (const auto& token : list) confidenceSum += token.confidence;
    }
    float meanConfidence() const {
        return count >= 1 ? confidenceSum / static_cast<float>(count) : -std::numeric_limits<float>::infinity();
    }
};

}  // namespace

ChunkProcessor::ProbeChoice ChunkProcessor::chooseLayout(const ProbeStatistics& s) {
    if (s.countA == 0) return ProbeChoice::a;
    if (s.ratioC >= countThresholdC && s.agreementC >= agreementThreshold && s.confidenceC <= s.confidenceA + confidenceBand &&
        s.confidenceC >= s.confidenceA - confidenceBand)
        return ProbeChoice::c;
    if (s.ratioB < lowestRatioB || s.ratioB > highestRatioB) return ProbeChoice::a;
    return s.confidenceA + confidenceMarginB < s.confidenceB ? ProbeChoice::b : ProbeChoice::a;
}

std::string ChunkProcessor::probeLine(const ProbeStatistics& s, ProbeChoice choice) {
    using platform::numberDescription;
    const auto layout = [](const char* name, std::int64_t count, float confidence) {
        return std::string(name) + "=(n=" + std::to_string(count) + ", conf=" + numberDescription(confidence) + ")";
    };
    const char* letter = choice == ProbeChoice::a ? "A" : choice == ProbeChoice::b ? "B" : "C";
    return "[dual-decode probe] " + layout("A", s.countA, s.confidenceA) + " " + layout("B", s.countB, s.confidenceB) +
           " " + layout("C", s.countC, s.confidenceC) + " B/A=" + numberDescription(s.ratioB) +
           " C/A=" + numberDescription(s.ratioC) + " C-agree=" + numberDescription(s.agreementC) + " -> " + letter;
}

TokenTuples ChunkProcessor::decodeOneChunk(const ChunkDecode& chunk, AsrManager& recognizer) const {
    std::int64_t warmup = chunk.warmupSamples;
    const std::int64_t coreLength = std::max(chunk.chunkSamples - warmup, encoderFrameSamples);
    const std::int64_t remainingSpeech = std::min(totalSamples_, chunk.speechEndSamples) - chunk.chunkStart;
    // The last chunk is filled back toward a whole window with audio from before its start.
    if (chunk.chunkStart + coreLength >= totalSamples_ && chunk.chunkStart >= 1 && remainingSpeech >= 1) {
        const std::int64_t extension = (chunk.chunkSamples - remainingSpeech) / encoderFrameSamples * encoderFrameSamples;
        if (extension >= 1) warmup = std::max(warmup, std::min(extension, chunk.chunkStart / encoderFrameSamples * encoderFrameSamples));
    }
    const std::int64_t coreEnd = chunk.chunkStart + std::max(chunk.chunkSamples - warmup, encoderFrameSamples);
    std::int64_t windowEnd = std::min(coreEnd, totalSamples_);
    if (coreEnd >= totalSamples_ && chunk.speechEndSamples < windowEnd) windowEnd = chunk.speechEndSamples;
    if (chunk.chunkStart >= windowEnd) return {};

    const std::int64_t readStart = chunk.chunkStart - warmup;
    const std::int64_t windowLength = windowEnd - readStart;
    auto samples = read(readStart, windowLength);
    auto state = TdtDecoderState::make(chunk.decoderLayers);
    if (chunk.maxModelSamples > windowLength) samples.resize(static_cast<std::size_t>(chunk.maxModelSamples), 0.0f);

    InferencePass pass;
    pass.originalLength = windowLength;
    pass.actualAudioFrames = static_cast<std::int64_t>(std::ceil(static_cast<double>(windowLength) / encoderFrameSamples));
    pass.isLastChunk = coreEnd >= totalSamples_;
    pass.globalFrameOffset = readStart / encoderFrameSamples;
    pass.language = chunk.language;
    if (warmup > 0) {
        pass.emitTokensAfterGlobalFrame = chunk.chunkStart / encoderFrameSamples;
        pass.initialTimeIndexOverride = 0;
    }
    pass.stopToken = chunk.stopToken;
    const auto output = recognizer.executeMLInferenceWithTimings(samples, state, pass);
    auto tuples = tokenTuples(output.hypothesis, output.encoderSequenceLength);
    if (!tuples) throw ASRError::processingFailed("Token, timestamp, and confidence arrays are misaligned");
    return *tuples;
}

ASRResult ChunkProcessor::assembleResult(AsrManager& recognizer, const TokenTuples& tokens,
                                         std::chrono::steady_clock::time_point startTime) const {
    std::vector<std::int64_t> ids, timestamps, durations;
    std::vector<float> confidences;
    for (const auto& token : tokens) {
        ids.push_back(token.token);
        timestamps.push_back(token.timestamp);
        confidences.push_back(token.confidence);
        durations.push_back(token.duration);
    }
    ASRResult result;
    result.processingTime = secondsSince(startTime);
    result.text = recognizer.convertTokensToText(ids);
    result.tokenTimings = recognizer.createTokenTimings(ids, timestamps, confidences, durations);
    const bool isEmpty = platform::unicode::trimmingWhiteSpace(result.text).empty();
    result.confidence = recognizer.calculateConfidence(static_cast<std::int64_t>(ids.size()), isEmpty, confidences);
    result.duration = static_cast<double>(totalSamples_) / static_cast<double>(recognizer.config().sampleRate);
    return result;
}

ASRResult ChunkProcessor::processWithDualDecodeArbitration(AsrManager& recognizer,
                                                           const std::vector<std::shared_ptr<AsrManager>>& workers,
                                                           std::int64_t decoderLayers, std::int64_t maxModelSamples,
                                                           std::optional<AsrModelVersion>,
                                                           std::chrono::steady_clock::time_point startTime,
                                                           const ProgressHandler& progressHandler,
                                                           std::optional<Language> language,
                                                           std::stop_token stopToken) const {
    const std::int64_t stride = strideSamples(dualChunkSamples);
    const std::int64_t speechEnd = speechEndSamples();
    const auto layoutA = silenceAlignedChunkStarts(dualChunkSamples, stride, false);
    const auto layoutB = silenceAlignedChunkStarts(dualChunkSamples, stride, true);
    const auto layoutC = regularChunkStarts(stride);
    AsrManager& decoder = workers.empty() ? recognizer : *workers.front();

    const auto decode = [&](std::int64_t start, std::int64_t index, std::int64_t warmup) {
        ChunkDecode chunk;
        chunk.chunkStart = start;
        chunk.chunkIndex = index;
        chunk.chunkSamples = dualChunkSamples;
        chunk.warmupSamples = warmup;
        chunk.speechEndSamples = speechEnd;
        chunk.decoderLayers = decoderLayers;
        chunk.maxModelSamples = maxModelSamples;
        chunk.language = language;
        chunk.stopToken = stopToken;
        return decodeOneChunk(chunk, decoder);
    };
    const auto progress = [&](double fraction) {
        if (progressHandler) progressHandler(std::min(fraction, 1.0));
    };
    const auto warmupOf = [](const ChunkStartDecision& decision) {
        return decision.useWarmupPrefix ? std::min(decision.start, warmupCap) : 0;
    };

    std::vector<TokenTuples> chunks{decode(layoutA.front().start, 0, 0)};
    const auto n = static_cast<std::int64_t>(layoutA.size());
    progress(1.0 / static_cast<double>(n));

    const std::int64_t probeEnd = n >= 4 ? 3 : n - 1;
    ProbeRecord a, b, c;
    for (std::int64_t i = 1; i <= probeEnd; ++i) {
        checkCancellation(stopToken);
        const auto& decisionA = layoutA[std::size_t(i)];
        a.add(decode(decisionA.start, i, 0));
        const TokenTuples& listA = a.lists.back();
        if (i < static_cast<std::int64_t>(layoutB.size())) {
            const auto& decisionB = layoutB[std::size_t(i)];
            const std::int64_t warmup = warmupOf(decisionB);
            b.add(warmup == 0 && decisionB.start == decisionA.start ? listA : decode(decisionB.start, i, warmup));
        } else {
            b.add(listA);
        }
        if (i < static_cast<std::int64_t>(layoutC.size()) && layoutC[std::size_t(i)].start != decisionA.start)
            c.add(decode(layoutC[std::size_t(i)].start, i, 0));
        else
            c.add(listA);
    }

    ProbeStatistics statistics;
    statistics.countA = a.count;
    statistics.countB = b.count;
    statistics.countC = c.count;
    statistics.confidenceA = a.meanConfidence();
    statistics.confidenceB = b.meanConfidence();
    statistics.confidenceC = c.meanConfidence();
    if (a.count >= 1) {
        statistics.ratioB = static_cast<float>(b.count) / static_cast<float>(a.count);
        statistics.ratioC = static_cast<float>(c.count) / static_cast<float>(a.count);
        const std::int64_t tolerance = static_cast<std::int64_t>(overlapSeconds_ / 0.08) / 2;
        std::int64_t matched = 0;
        for (std::size_t i = 0; i < a.lists.size(); ++i) {
            for (const auto& token : a.lists[i]) {
                const auto& candidates = c.lists[i];
                matched += std::any_of(candidates.begin(), candidates.end(), [&](const TokenTuple& other) {
                    return other.token == token.token && std::abs(other.timestamp - token.timestamp) <= tolerance;
                });
            }
        }
        statistics.agreementC = static_cast<float>(matched) / static_cast<float>(a.count);
    }
    const ProbeChoice choice = chooseLayout(statistics);
    logger_.debug(probeLine(statistics, choice));

    const ProbeRecord& chosen = choice == ProbeChoice::a ? a : choice == ProbeChoice::b ? b : c;
    const auto& layout = choice == ProbeChoice::a ? layoutA : choice == ProbeChoice::b ? layoutB : layoutC;
    chunks.insert(chunks.end(), chosen.lists.begin(), chosen.lists.end());
    if (probeEnd > 0) progress(static_cast<double>(probeEnd + 1) / static_cast<double>(n));

    for (auto j = static_cast<std::size_t>(probeEnd + 1); j < layout.size(); ++j) {
        checkCancellation(stopToken);
        chunks.push_back(decode(layout[j].start, static_cast<std::int64_t>(j),
                                choice == ProbeChoice::b ? warmupOf(layout[j]) : 0));
        progress(static_cast<double>(j + 1) / static_cast<double>(n));
    }

    TokenTuples merged = chunks.front();
    if (chunks.size() > 1) {
        const Vocabulary vocabulary = recognizer.vocabulary();
        const auto safeIds = spliceSafeTokenIds(vocabulary);
        const auto caseVariants = caseVariantCanonicalIds(vocabulary);
        for (std::size_t k = 1; k < chunks.size(); ++k) merged = mergeChunks(merged, chunks[k], safeIds, caseVariants);
        sortByTimestamp(merged);
        merged = collapseSeamWordDuplicates(merged, vocabulary);
    } else {
        sortByTimestamp(merged);
    }
    return assembleResult(recognizer, merged, startTime);
}

}  // namespace kestrune::asr
