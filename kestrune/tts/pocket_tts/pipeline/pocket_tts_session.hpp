// A long-lived PocketTTS synthesizer for one voice: text pieces go in with enqueue(), audio
// frames come out of frames(), one utterance per piece, chunk by chunk, each chunk starting
// from the voice-conditioned cache (a copy of the tensors, or for the aneState placement the
// state engine reset to the voice snapshot). finish() speaks what is queued and ends the
// frames; cancel() stops now. The Mimi state and the noise generator run on across chunks.
//
//   auto session = PocketTtsSynthesizer::withModelStore(store, [&] {
//       return PocketTtsSynthesizer::makeSession(voice, 0.7f, 42, PocketTtsLanguage::english);
//   });
//   session->enqueue("Hello there.");
//   session->finish();
//   while (auto frame = session->frames().next()) play(frame->samples);
//
// The generation loop runs on a thread of its own and holds the session while it runs.
#pragma once

#include <any>
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <stop_token>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "kestrune/shared/app_logger.hpp"
#include "kestrune/shared/async_throwing_stream.hpp"
#include "kestrune/tts/pocket_tts/pipeline/pocket_tts_model_store.hpp"
#include "kestrune/tts/pocket_tts/pipeline/pocket_tts_state_engine.hpp"
#include "kestrune/tts/pocket_tts/pipeline/pocket_tts_synthesizer.hpp"

namespace kestrune::tts {

class PocketTtsSession : public std::enable_shared_from_this<PocketTtsSession> {
public:
    using ModelPointer = std::shared_ptr<platform::ml::Model>;
    using FrameStream = PocketTtsSynthesizer::FrameStream;
    using TextStream = AsyncThrowingStream<std::string>;

    // What the construction hands over; the tensor fields are empty in a state session.
    struct Parts {
        ModelPointer condModel, condPrefillModel, stepModel, flowModel, mimiModel;
        bool useCondPrefill = false;
        std::optional<PocketTtsLayerKeys> condLayerKeys, condPrefillLayerKeys, flowlmLayerKeys;
        PocketTtsMimiKeys mimiKeys;
        std::optional<PocketTtsSynthesizer::KVCacheState> voiceKVSnapshot;
        std::shared_ptr<const PocketTtsConstantsBundle> constants;
        platform::ml::MultiArray bosEmb;
        float temperature = 0.7f;
        PocketTtsLanguage language = PocketTtsLanguage::english;
        int64_t maxTokensPerChunk = 0;
        int64_t voiceCachePosition = 0;
        PocketTtsSynthesizer::MimiState mimiState;
        uint64_t seed = 0;
        std::optional<PocketTtsStateModels> stateModels;
        std::optional<PocketTtsVoiceData> stateVoiceData;
        // The caller's stop while a text is cut into chunks: it ends the frames with CancellationError.
        std::stop_token textStop;
    };

    explicit PocketTtsSession(Parts parts);
    ~PocketTtsSession();
    PocketTtsSession(const PocketTtsSession&) = delete;
    PocketTtsSession& operator=(const PocketTtsSession&) = delete;

    // Starts the generation loop; a second call does nothing.
    void start();
    // Dropped silently once the text input is closed.
    void enqueue(std::string text);
    // No more text: the queued text is spoken, then the frames end.
    void finish();
    // Stops generation at its next check and waits for the loop to end; the frames end normally.
    void cancel();

    FrameStream frames() const { return frames_; }
    int64_t maxTokensPerChunk() const { return parts_.maxTokensPerChunk; }
    int64_t voiceCachePosition() const { return parts_.voiceCachePosition; }

private:
    PocketTtsSession(Parts parts, std::pair<TextStream, TextStream::Continuation> text,
                     std::pair<FrameStream, FrameStream::Continuation> frames);
    void generateLoop(std::stop_token stop);
    // The text's chunks, or nothing once the session is stopped.
    std::optional<std::vector<PocketTtsSynthesizer::TextChunk>> chunk(const std::string& text, const std::stop_token& stop);
    void generateChunk(const PocketTtsSynthesizer::TextChunk& chunk, int64_t chunkIndex, int64_t chunkCount,
                       int64_t utteranceIndex, std::stop_token stop);
    void generateChunkStateful(const PocketTtsSynthesizer::TextChunk& chunk, int64_t chunkIndex, int64_t chunkCount,
                               int64_t utteranceIndex, std::stop_token stop);
    PocketTtsStateEngine& stateEngine();
    const PocketTtsStateEngine::Fp16Snapshot& stateVoiceFp16Snapshot(PocketTtsStateEngine& engine);
    void yieldFrame(std::vector<float> samples, int64_t frameIndex, int64_t chunkIndex, int64_t chunkCount,
                    int64_t utteranceIndex);
    // Stops the loop and closes the text input without waiting.
    void stopGenerating();

    Parts parts_;
    SeededRNG rng_;
    PocketTtsSynthesizer::MimiState mimiState_;
    std::unique_ptr<PocketTtsStateEngine> stateEngine_;
    std::optional<PocketTtsStateEngine::Fp16Snapshot> stateVoiceSnapshot_;

    TextStream textStream_;
    TextStream::Continuation textContinuation_;
    FrameStream frames_;
    FrameStream::Continuation frameContinuation_;

    std::mutex lock_;
    std::condition_variable loopEnded_;
    bool started_ = false;
    bool loopRunning_ = false;
    std::stop_source stopSource_;
    std::thread loopThread_;
};

}  // namespace kestrune::tts
