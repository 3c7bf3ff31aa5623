// Long audio for the transducer recognizer: a recording longer than one model window is cut into
// overlapping chunks (on a grid, or moved to quiet frame boundaries), the chunks are decoded, their
// token lists merged across the overlaps, seam duplicates collapsed and speech lost at a seam
// decoded again. One value per recording; every read goes through the shared sample source.
//
//   ChunkProcessor processor(std::make_shared<ArrayAudioSampleSource>(samples));
//   auto layout = processor.chunkLayout(true, AsrModelVersion::v2);
//   auto starts = processor.regularChunkStarts(layout.strideSamples);
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <stop_token>
#include <string>
#include <string_view>
#include <vector>

#include "kestrune/asr/parakeet/asr_result.hpp"
#include "kestrune/asr/parakeet/sliding_window/tdt/asr_model_version.hpp"
#include "kestrune/shared/app_logger.hpp"
#include "kestrune/shared/audio_sample_source.hpp"
#include "kestrune/shared/token_language_filter.hpp"

namespace kestrune::asr {

class AsrManager;

// A decoded token on the recording's frame axis.
struct TokenTuple {
    std::int64_t token = 0;
    std::int64_t timestamp = 0;  // encoder frame
    float confidence = 0;
    std::int64_t duration = 0;  // frames
    bool operator==(const TokenTuple&) const = default;
};
using TokenTuples = std::vector<TokenTuple>;
using Vocabulary = std::map<std::int64_t, std::string>;
using SpliceSafeIds = std::optional<std::set<std::int64_t>>;
using CaseVariantIds = std::optional<std::map<std::int64_t, std::int64_t>>;
using ProgressHandler = std::function<void(double)>;

class ChunkProcessor {
public:
    struct ChunkStartDecision {
        std::int64_t start = 0;  // first sample of the chunk's own audio
        bool useWarmupPrefix = false;
        bool operator==(const ChunkStartDecision&) const = default;
    };

    struct ChunkLayout {
        std::int64_t chunkSamples = 0;
        std::int64_t strideSamples = 0;
        std::int64_t melContextSamples = 0;    // left context of every chunk after the first
        std::int64_t warmupPrefixSamples = 0;  // 0: no warm-up prefixes
        bool operator==(const ChunkLayout&) const = default;
    };

    explicit ChunkProcessor(std::shared_ptr<const AudioSampleSource> sampleSource, double overlapSeconds = 2.0,
                            std::int64_t melContextSamples = 1280, std::int64_t noMelWarmupPrefixFrames = 0,
                            AppLogger logger = AppLogger("ChunkProcessor"));

    std::int64_t totalSamples() const { return totalSamples_; }
    double overlapSeconds() const { return overlapSeconds_; }

    // Layout. Reads of the sample source pass their errors on.
    ChunkLayout chunkLayout(bool melChunkContext, std::optional<AsrModelVersion> modelVersion) const;
    std::int64_t strideSamples(std::int64_t chunkSamples) const;
    std::vector<ChunkStartDecision> regularChunkStarts(std::int64_t strideSamples) const;
    std::vector<ChunkStartDecision> silenceAlignedChunkStarts(std::int64_t chunkSamples, std::int64_t strideSamples,
                                                              bool canUseWarmupPrefix) const;
    // Where speech ends at the tail: the end of the last 1,280-sample block of level 0.0005.
    std::int64_t speechEndSamples() const;

    // Merging. The two tables come from the vocabulary once per recording.
    static SpliceSafeIds spliceSafeTokenIds(const Vocabulary& vocabulary);
    static CaseVariantIds caseVariantCanonicalIds(const Vocabulary& vocabulary);
    TokenTuples mergeChunks(const TokenTuples& left, const TokenTuples& right, const SpliceSafeIds& spliceSafeTokenIds,
                            const CaseVariantIds& caseVariantIds) const;
    static TokenTuples enforceMonotonicTimestamps(TokenTuples tokens);
    // Drops a word that repeats its neighbour with other capitalisation within the seam window.
    TokenTuples collapseSeamWordDuplicates(const TokenTuples& tokens, const Vocabulary& vocabulary) const;

    // Seam-gap repair.
    float adaptiveSpeechRmsThreshold() const;
    double speechLikeSeconds(std::int64_t from, std::int64_t to, float threshold) const;
    TokenTuples repairSeamGaps(const TokenTuples& tokens, AsrManager& recognizer, std::int64_t decoderLayers,
                               std::int64_t maxModelSamples, double minGapSeconds, float speechRmsThreshold,
                               const SpliceSafeIds& spliceSafeTokenIds, const Vocabulary& vocabulary,
                               std::optional<Language> language, std::stop_token stopToken = {}) const;

    // The long-audio road: chunks decoded in parallel by the recognizer and its clones (one chunk
    // per worker at a time), merged in chunk order, seam duplicates collapsed, seam gaps
    // repaired. A failing chunk stops the others, and all are joined before its error leaves.
    ASRResult process(AsrManager& recognizer, std::chrono::steady_clock::time_point startTime,
                      const ProgressHandler& progressHandler, std::optional<Language> language,
                      std::stop_token stopToken = {}) const;
    // The recognizer first, then its clones; absent for a count below 1 or without models.
    std::optional<std::vector<std::shared_ptr<AsrManager>>> makeWorkerPool(AsrManager& recognizer,
                                                                          std::int64_t count) const;

    // Dual decode: three layouts compared on a probe of up to three chunks, one kept.
    struct ChunkDecode {
        std::int64_t chunkStart = 0;
        std::int64_t chunkIndex = 0;
        std::int64_t chunkSamples = 0;
        std::int64_t warmupSamples = 0;
        std::int64_t speechEndSamples = 0;
        std::int64_t decoderLayers = 2;
        std::int64_t maxModelSamples = 240000;
        std::optional<Language> language;
        std::stop_token stopToken;
    };
    TokenTuples decodeOneChunk(const ChunkDecode& chunk, AsrManager& recognizer) const;

    struct ProbeStatistics {
        std::int64_t countA = 0, countB = 0, countC = 0;
        float confidenceA = 0, confidenceB = 0, confidenceC = 0;  // -inf for a layout without tokens
        float ratioB = 1, ratioC = 1, agreementC = 1;
    };
    enum class ProbeChoice { a, b, c };
    static ProbeChoice chooseLayout(const ProbeStatistics& statistics);
    // "[dual-decode probe] A=(n=.., conf=..) ... -> A".
    static std::string probeLine(const ProbeStatistics& statistics, ProbeChoice choice);

    ASRResult processWithDualDecodeArbitration(AsrManager& recognizer,
                                               const std::vector<std::shared_ptr<AsrManager>>& workers,
                                               std::int64_t decoderLayers, std::int64_t maxModelSamples,
                                               std::optional<AsrModelVersion> modelVersion,
                                               std::chrono::steady_clock::time_point startTime,
                                               const ProgressHandler& progressHandler, std::optional<Language> language,
                                               std::stop_token stopToken = {}) const;

private:
    // A fresh zero-filled buffer of `count` samples from `offset`.
    std::vector<float> read(std::int64_t offset, std::int64_t count) const;
    float windowEnergy(std::int64_t from, std::int64_t to) const;
    float boundaryEnergyScore(std::int64_t center, std::int64_t halfWindowSamples) const;
    bool shouldUseWarmupPrefix(std::int64_t start) const;
    // The result of a token list through the recognizer's text, timings and confidence.
    ASRResult assembleResult(AsrManager& recognizer, const TokenTuples& tokens,
                             std::chrono::steady_clock::time_point startTime) const;

    std::shared_ptr<const AudioSampleSource> sampleSource_;
    std::int64_t totalSamples_;
    AppLogger logger_;
    double overlapSeconds_;
    std::int64_t melContextSamples_;
    std::int64_t noMelWarmupPrefixFrames_;
};

// A piece made only of punctuation and symbols (Unicode P* and S*); false for an empty one.
bool isPunctuationOrSymbolPiece(std::string_view piece);

// The tuples of a decoding pass: empty without tokens or encoder frames, absent when the ids,
// frames and confidences do not line up; durations of another length become zeros.
struct TdtHypothesis;
std::optional<TokenTuples> tokenTuples(const TdtHypothesis& hypothesis, std::int64_t encoderSequenceLength);

}  // namespace kestrune::asr
