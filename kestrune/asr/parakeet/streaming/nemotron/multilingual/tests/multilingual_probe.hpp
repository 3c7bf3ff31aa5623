// A multilingual recognizer whose inner state the tests can read, with an optional stand-in for
// the chunk pipeline that records what the driver hands it; and a scoped environment variable.
#pragma once

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "kestrune/asr/parakeet/streaming/nemotron/multilingual/streaming_nemotron_multilingual_asr_manager.hpp"
#include "kestrune/asr/parakeet/streaming/nemotron/multilingual/tests/multilingual_band_models.hpp"
#include "kestrune/shared/tests/recording_system_log.hpp"
#include "test_support/hub/hub_test_support.hpp"

namespace kestrune::asr::testing {

inline bool logged(kestrune::testing::CapturedLog& log, const std::string& message) {
    const auto messages = log.log().messages();
    return std::find(messages.begin(), messages.end(), message) != messages.end();
}

using tarvenic::hub::testing_support::ScopedEnvironment;

// The names these tests drive the manager and write its models with; a test takes them with
// `using namespace testing;`.
using Manager = StreamingNemotronMultilingualAsrManager;
using band::Options;
using band::Sound;
using band::Step;
using platform::ml::MultiArray;
using platform::ml::MultiArrayDataType;

class ManagerProbe : public StreamingNemotronMultilingualAsrManager {
public:
    struct HandedChunk {
        std::vector<float> samples;
        std::optional<std::vector<float>> next;
    };

    using StreamingNemotronMultilingualAsrManager::StreamingNemotronMultilingualAsrManager;

    // With a stand-in, chunks go to it instead of the pipeline.
    std::function<void(ManagerProbe&, const HandedChunk&)> standIn;
    std::vector<HandedChunk> handed;
    std::vector<bool> heldAfterChunk;  // whether the pipeline left the next chunk encoded
    std::vector<std::uint64_t> encNanosAfterChunk;

    void processChunk(const std::vector<float>& samples, const std::optional<std::vector<float>>& next) override {
        if (!standIn) {
            StreamingNemotronMultilingualAsrManager::processChunk(samples, next);
            heldAfterChunk.push_back(stream_.carried.prefetchedEncoded.has_value());
            encNanosAfterChunk.push_back(encNanos_);
            return;
        }
        handed.push_back({samples, next});
        standIn(*this, handed.back());
    }

    // Gate settings for this recognizer alone (the process-wide ones are read once).
    std::optional<SpeechGate> gate;
    SpeechGate speechGate() const override { return gate ? *gate : StreamingNemotronMultilingualAsrManager::speechGate(); }
    void setGate(float threshold, std::int64_t hangover) { gate = SpeechGate{threshold, hangover}; }
    // The blank-span rescue is off unless a test turns it on.
    RescueSettings rescueSetting{false, 0};
    RescueSettings rescueSettings() const override { return rescueSetting; }
    void enableRescue(float threshold = 0.0025f) { rescueSetting = {true, threshold}; }

    void decodeEncoded(const platform::ml::MultiArray& encoded, std::vector<std::int64_t>& newTokens) {
        std::int32_t token = stream_.carried.lastToken;
        platform::ml::MultiArray h = *stream_.carried.hState, c = *stream_.carried.cState;
        decodeFrames(encoded, std::nullopt, encoded.shape()[2], token, h, c, newTokens);
    }
    static std::optional<std::string> tokenizerPieceOf(const ManagerProbe& probe, std::int64_t token) {
        return tokenizerPiece(token, *probe.models_.tokenizer);
    }
    std::int64_t selectTokenOf(const platform::ml::MultiArray& logits) { return selectToken(logits); }
    std::int64_t chooseInRowOf(const platform::ml::MultiArray& logits, std::int64_t row) { return chooseInRow(logits, row); }
    void observeForBenchmark(std::int64_t token) { observeVocabularyToken(token); }
    bool biasActive() const { return vocabularyBias_ != nullptr; }
    bool holdsPrefetch() const { return stream_.carried.prefetchedEncoded.has_value(); }
    const std::optional<std::string>& firstLanguage() const { return stream_.firstDetectedLanguage; }

    // Stand-in bookkeeping: tokens as the pipeline would record them.
    void emit(std::int64_t id) { stream_.tokenIds.push_back(id); }
    void emitTimed(std::int64_t id, std::int64_t frameInChunk) {
        stream_.tokenIds.push_back(id);
        appendTokenTiming(id, frameInChunk);
    }
    void addTiming(const std::string& piece, double start) {
        stream_.tokenTimings.push_back({piece, 0, start, start + 0.08, 1.0f});
    }
    void trackSpans(const std::vector<float>& chunk, std::int64_t startFrame) { updateRescueSpans(chunk, startFrame); }
    void rescue(const std::vector<float>& span, std::int64_t start, std::int64_t end) { rescueDecode(span, start, end); }
    const std::vector<std::int64_t>& tokenIds() const { return stream_.tokenIds; }
    const std::vector<TokenTiming>& timings() const { return stream_.tokenTimings; }
    bool spanOpen() const { return stream_.rescue.spanOpen; }

    ModelPointer encoder() const { return models_.encoder; }
    ModelPointer decoder() const { return models_.decoder; }
    ModelPointer joint() const { return models_.joint; }
    ModelPointer decoderJoint() const { return models_.decoderJoint; }
    ModelPointer decoderJointArgmax() const { return models_.decoderJointArgmax; }
    ModelPointer decoderJointNoEncProj() const { return models_.decoderJointNoEncProj; }
    ModelPointer jointNoEncProjBatched() const { return models_.jointNoEncProjBatched; }
    std::int64_t batchedK() const { return models_.jointNoEncProjBatchedK; }
    bool hasEncoderState() const { return stream_.carried.encoderState != nullptr; }
    bool hasTokenizer() const { return models_.tokenizer != nullptr; }
    bool hasMelExtractors() const { return models_.melExtractor.has_value() && models_.prefetchMelExtractor.has_value(); }
    std::size_t bufferedSamples() const { return stream_.audioBuffer.size(); }
    std::int64_t bufferOffset() const { return stream_.audioBufferOffset; }
    std::int32_t lastToken() const { return stream_.carried.lastToken; }
    const std::optional<platform::ml::MultiArray>& hState() const { return stream_.carried.hState; }
    const std::optional<platform::ml::MultiArray>& cacheLen() const { return stream_.carried.cacheLen; }
    const std::optional<platform::ml::MultiArray>& cacheChannel() const { return stream_.carried.cacheChannel; }
    const std::optional<platform::ml::MultiArray>& encoderStepBuf() const { return encoderStepBuf_; }
    const std::optional<platform::ml::MultiArray>& encoderProjStepBuf() const { return encoderProjStepBuf_; }
    const std::optional<platform::ml::MultiArray>& tokenInputBuf() const { return tokenInputBuf_; }
    const std::optional<platform::ml::MultiArray>& tokenLenBuf() const { return tokenLenBuf_; }
    const std::optional<platform::ml::PredictionOptions>& decoderOptions() const { return decoderPredictionOptions_; }
    const std::optional<platform::ml::PredictionOptions>& encoderOptions() const { return encoderPredictionOptions_; }
    void setMelCache(platform::ml::MultiArray cache) { stream_.carried.melCache = std::move(cache); }
    std::int64_t absoluteFrameBase() const { return stream_.absoluteFrameBase; }
    std::int64_t processedChunks() const { return stream_.processedChunks; }
    void addProcessedChunk() { ++stream_.processedChunks; }
    void resetForTest() { resetStates(); }
};

}  // namespace kestrune::asr::testing
