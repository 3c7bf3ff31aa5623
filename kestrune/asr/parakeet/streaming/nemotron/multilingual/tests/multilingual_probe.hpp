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
#include "kestrune/shared/tests/recording_system_log.hpp"

namespace kestrune::asr::testing {

inline bool logged(kestrune::testing::CapturedLog& log, const std::string& message) {
    const auto messages = log.log().messages();
    return std::find(messages.begin(), messages.end(), message) != messages.end();
}

class ScopedEnvironment {
public:
    ScopedEnvironment(std::string name, const std::optional<std::string>& value) : name_(std::move(name)) {
        if (const char* old = std::getenv(name_.c_str())) previous_ = old;
        if (value)
            setenv(name_.c_str(), value->c_str(), 1);
        else
            unsetenv(name_.c_str());
    }
    ~ScopedEnvironment() {
        if (previous_)
            setenv(name_.c_str(), previous_->c_str(), 1);
        else
            unsetenv(name_.c_str());
    }
    ScopedEnvironment(const ScopedEnvironment&) = delete;

private:
    std::string name_;
    std::optional<std::string> previous_;
};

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
            heldAfterChunk.push_back(prefetchedEncoded_.has_value());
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
        std::int32_t token = lastToken_;
        platform::ml::MultiArray h = *hState_, c = *cState_;
        decodeFrames(encoded, std::nullopt, encoded.shape()[2], token, h, c, newTokens);
    }
    static std::optional<std::string> tokenizerPieceOf(const ManagerProbe& probe, std::int64_t token) {
        return tokenizerPiece(token, *probe.tokenizer_);
    }
    std::int64_t selectTokenOf(const platform::ml::MultiArray& logits) { return selectToken(logits); }
    std::int64_t chooseInRowOf(const platform::ml::MultiArray& logits, std::int64_t row) { return chooseInRow(logits, row); }
    void observeForBenchmark(std::int64_t token) { observeVocabularyToken(token); }
    bool biasActive() const { return vocabularyBias_ != nullptr; }
    bool holdsPrefetch() const { return prefetchedEncoded_.has_value(); }
    const std::optional<std::string>& firstLanguage() const { return firstDetectedLanguage_; }

    // Stand-in bookkeeping: tokens as the pipeline would record them.
    void emit(std::int64_t id) { accumulatedTokenIds_.push_back(id); }
    void emitTimed(std::int64_t id, std::int64_t frameInChunk) {
        accumulatedTokenIds_.push_back(id);
        appendTokenTiming(id, frameInChunk);
    }
    void addTiming(const std::string& piece, double start) {
        accumulatedTokenTimings_.push_back({piece, 0, start, start + 0.08, 1.0f});
    }
    void trackSpans(const std::vector<float>& chunk, std::int64_t startFrame) { updateRescueSpans(chunk, startFrame); }
    void rescue(const std::vector<float>& span, std::int64_t start, std::int64_t end) { rescueDecode(span, start, end); }
    const std::vector<std::int64_t>& tokenIds() const { return accumulatedTokenIds_; }
    const std::vector<TokenTiming>& timings() const { return accumulatedTokenTimings_; }
    bool spanOpen() const { return rescueSpanOpen_; }

    ModelPointer encoder() const { return encoder_; }
    ModelPointer decoder() const { return decoder_; }
    ModelPointer joint() const { return joint_; }
    ModelPointer decoderJoint() const { return decoderJoint_; }
    ModelPointer decoderJointArgmax() const { return decoderJointArgmax_; }
    ModelPointer decoderJointNoEncProj() const { return decoderJointNoEncProj_; }
    ModelPointer jointNoEncProjBatched() const { return jointNoEncProjBatched_; }
    std::int64_t batchedK() const { return jointNoEncProjBatchedK_; }
    bool hasEncoderState() const { return encoderState_ != nullptr; }
    bool hasTokenizer() const { return tokenizer_ != nullptr; }
    bool hasMelExtractors() const { return melExtractor_.has_value() && prefetchMelExtractor_.has_value(); }
    std::size_t bufferedSamples() const { return audioBuffer_.size(); }
    std::int64_t bufferOffset() const { return audioBufferOffset_; }
    std::int32_t lastToken() const { return lastToken_; }
    const std::optional<platform::ml::MultiArray>& hState() const { return hState_; }
    const std::optional<platform::ml::MultiArray>& cacheLen() const { return cacheLen_; }
    const std::optional<platform::ml::MultiArray>& cacheChannel() const { return cacheChannel_; }
    const std::optional<platform::ml::MultiArray>& encoderStepBuf() const { return encoderStepBuf_; }
    const std::optional<platform::ml::MultiArray>& encoderProjStepBuf() const { return encoderProjStepBuf_; }
    const std::optional<platform::ml::MultiArray>& tokenInputBuf() const { return tokenInputBuf_; }
    const std::optional<platform::ml::MultiArray>& tokenLenBuf() const { return tokenLenBuf_; }
    const std::optional<platform::ml::PredictionOptions>& decoderOptions() const { return decoderPredictionOptions_; }
    const std::optional<platform::ml::PredictionOptions>& encoderOptions() const { return encoderPredictionOptions_; }
    void setMelCache(platform::ml::MultiArray cache) { melCache_ = std::move(cache); }
    std::int64_t absoluteFrameBase() const { return absoluteFrameBase_; }
    std::int64_t processedChunks() const { return processedChunks_; }
    void addProcessedChunk() { ++processedChunks_; }
    void resetForTest() { resetStates(); }
};

}  // namespace kestrune::asr::testing
