#include "kestrune/tts/pocket_tts/pipeline/pocket_tts_session.hpp"

#include <algorithm>
#include <cmath>

#include "kestrune/tts/pocket_tts/pocket_tts_constants.hpp"
#include "kestrune/tts/pocket_tts_error.hpp"
#include "tarvenic/hub/url_error.hpp"
#include "platform/base/system_version.hpp"
#include "platform/unicode/whitespace.hpp"

namespace kestrune::tts {

namespace {

using Synth = PocketTtsSynthesizer;

const AppLogger& pocketTtsSessionLogger() {
    static const AppLogger instance("PocketTtsSession");
    return instance;
}

std::vector<float> flatEmbeddings(const std::vector<std::vector<float>>& embeddings) {
    std::vector<float> flat;
    flat.reserve(embeddings.size() * 1024);
    for (const auto& e : embeddings) flat.insert(flat.end(), e.begin(), e.end());
    return flat;
}

}  // namespace

PocketTtsSession::PocketTtsSession(Parts parts) : PocketTtsSession(std::move(parts), TextStream::make(), FrameStream::make()) {}

PocketTtsSession::PocketTtsSession(Parts parts, std::pair<TextStream, TextStream::Continuation> text,
                                   std::pair<FrameStream, FrameStream::Continuation> frames)
    : parts_(std::move(parts)), rng_(parts_.seed), mimiState_(parts_.mimiState), textStream_(std::move(text.first)),
      textContinuation_(std::move(text.second)), frames_(std::move(frames.first)),
      frameContinuation_(std::move(frames.second)) {}

PocketTtsSession::~PocketTtsSession() {
    if (!loopThread_.joinable()) return;
    // The loop's own last reference may end the session on the loop's thread.
    if (loopThread_.get_id() == std::this_thread::get_id()) {
        loopThread_.detach();
    } else {
        loopThread_.join();
    }
}

void PocketTtsSession::start() {
    std::lock_guard guard(lock_);
    if (started_) return;
    started_ = true;
    loopRunning_ = true;
    std::weak_ptr<PocketTtsSession> weak = weak_from_this();
    frameContinuation_.onTermination([weak] {
        if (auto session = weak.lock()) session->stopGenerating();
    });
    // The loop holds the session from the start, so a session dropped right after start()
    // still speaks its text and ends its frames.
    loopThread_ = std::thread([session = shared_from_this(), stop = stopSource_.get_token()] {
        session->generateLoop(stop);
        {
            std::lock_guard ended(session->lock_);
            session->loopRunning_ = false;
        }
        session->loopEnded_.notify_all();
    });
}

void PocketTtsSession::enqueue(std::string text) { textContinuation_.yield(std::move(text)); }

void PocketTtsSession::finish() { textContinuation_.finish(); }

void PocketTtsSession::stopGenerating() {
    stopSource_.request_stop();
    textContinuation_.finish();
}

void PocketTtsSession::cancel() {
    stopGenerating();
    if (loopThread_.joinable() && loopThread_.get_id() == std::this_thread::get_id()) return;
    std::unique_lock guard(lock_);
    loopEnded_.wait(guard, [&] { return !loopRunning_; });
}

void PocketTtsSession::generateLoop(std::stop_token stop) {
    int64_t utterance = 0;
    try {
        while (auto piece = textStream_.next()) {
            if (stop.stop_requested()) break;
            const std::string text(platform::unicode::trimmingAscii(*piece));
            if (text.empty()) continue;
            const auto chunks = chunk(text, stop);
            if (!chunks) break;
            pocketTtsSessionLogger().info("Session enqueued '" + text + "', " + std::to_string(chunks->size()) + " chunk(s)");
            for (size_t i = 0; i < chunks->size(); ++i) {
                if (stop.stop_requested()) break;
                generateChunk((*chunks)[i], int64_t(i), int64_t(chunks->size()), utterance, stop);
            }
            ++utterance;
        }
    } catch (...) {
        stopSource_.request_stop();
        textContinuation_.finish();
        frameContinuation_.finish(std::current_exception());
        return;
    }
    frameContinuation_.finish();
}

std::optional<std::vector<Synth::TextChunk>> PocketTtsSession::chunk(const std::string& text, const std::stop_token& stop) {
    // The session's own stop ends the cut as it ends generation, with the frames ending
    // normally; the caller's ends it with the cancellation error.
    std::stop_source either;
    const std::stop_callback own(stop, [&either] { either.request_stop(); });
    const std::stop_callback caller(parts_.textStop, [&either] { either.request_stop(); });
    const int64_t limit = parts_.maxTokensPerChunk;
    try {
        return Synth::chunkTextWithMetadata(text, parts_.constants->tokenizer, limit,
                                            std::min<int64_t>(limit, PocketTtsConstants::preferredTokensPerChunk),
                                            parts_.voiceCachePosition, parts_.language, either.get_token());
    } catch (const tarvenic::hub::CancellationError&) {
        if (parts_.textStop.stop_requested()) throw;
        return std::nullopt;
    }
}

void PocketTtsSession::yieldFrame(std::vector<float> samples, int64_t frameIndex, int64_t chunkIndex, int64_t chunkCount,
                                  int64_t utteranceIndex) {
    frameContinuation_.yield({std::move(samples), frameIndex, chunkIndex, chunkCount, utteranceIndex});
}

void PocketTtsSession::generateChunk(const Synth::TextChunk& chunk, int64_t chunkIndex, int64_t chunkCount,
                                     int64_t utteranceIndex, std::stop_token stop) {
    if (parts_.stateModels) {
        if (platform::SystemVersion::major() < 15) {
            throw PocketTTSError::processingFailed("PocketTTS `.aneState` placement requires macOS 15+/iOS 18+");
        }
        generateChunkStateful(chunk, chunkIndex, chunkCount, utteranceIndex, stop);
        return;
    }
    if (!parts_.condModel || !parts_.stepModel || !parts_.flowModel || !parts_.condLayerKeys || !parts_.flowlmLayerKeys ||
        !parts_.voiceKVSnapshot) {
        throw PocketTTSError::processingFailed("PocketTTS session misconfigured: IO models missing");
    }
    const auto normalized = Synth::normalizeText(chunk.text, chunk.isMidSentence, parts_.language);
    pocketTtsSessionLogger().info("Session chunk " + std::to_string(chunkIndex) + ": '" + normalized.text + "'");
    const auto& constants = *parts_.constants;
    const auto embeddings = Synth::embedTokens(constants.tokenizer.encode(normalized.text), constants);

    auto state = Synth::cloneKVCacheState(*parts_.voiceKVSnapshot);
    const platform::ml::Model* prefillModel = parts_.condPrefillModel ? parts_.condPrefillModel.get() : parts_.condModel.get();
    Synth::conditionText(state, embeddings, *parts_.condModel, *parts_.condLayerKeys, prefillModel, parts_.condPrefillLayerKeys,
                         parts_.useCondPrefill);
    const auto budget = Synth::FrameBudget::forChunk(Synth::kvCachePosition(state), chunk.text, normalized.framesAfterEos);

    auto sequence = parts_.flowlmLayerKeys->vCacheKeys ? Synth::createSequenceFromLatent(constants.bosEmbedding)
                                                       : Synth::createNaNSequence();
    Synth::FlowLMStepResult current;
    Synth::runFrameLoop(
        budget, stop,
        [&](int64_t) {
            current = Synth::runFlowLMStep(sequence, parts_.bosEmb, state, *parts_.stepModel, *parts_.flowlmLayerKeys);
            return current.eosLogit;
        },
        [&](int64_t step) {
            SeededRNG rng = rng_;
            const auto latent = Synth::flowDecode(current.transformerOut, parts_.temperature, *parts_.flowModel, rng);
            rng_ = rng;
            auto mimi = mimiState_;
            auto samples = Synth::runMimiDecoder(latent, mimi, *parts_.mimiModel, parts_.mimiKeys);
            mimiState_ = std::move(mimi);
            yieldFrame(std::move(samples), step, chunkIndex, chunkCount, utteranceIndex);
            sequence = Synth::createSequenceFromLatent(latent);
        },
        [&](int64_t step) {
            pocketTtsSessionLogger().info("Session chunk " + std::to_string(chunkIndex) + " EOS at step " + std::to_string(step));
        });
}

PocketTtsStateEngine& PocketTtsSession::stateEngine() {
    if (stateEngine_) return *stateEngine_;
    if (!parts_.stateModels) throw PocketTTSError::processingFailed("PocketTTS state session missing multifunction models");
    stateEngine_ = std::make_unique<PocketTtsStateEngine>(*parts_.stateModels, transformerLayers(parts_.language));
    return *stateEngine_;
}

const PocketTtsStateEngine::Fp16Snapshot& PocketTtsSession::stateVoiceFp16Snapshot(PocketTtsStateEngine& engine) {
    if (stateVoiceSnapshot_) return *stateVoiceSnapshot_;
    if (!parts_.stateVoiceData) throw PocketTTSError::processingFailed("PocketTTS state session missing voice data");
    const auto& voice = *parts_.stateVoiceData;
    PocketTtsStateEngine::Fp16Snapshot snapshot;
    if (voice.cacheSnapshot) {
        snapshot = PocketTtsStateEngine::fp16Snapshot(*voice.cacheSnapshot, transformerLayers(parts_.language));
    } else if (voice.promptLength < 1) {
        engine.resetToZero();
        snapshot = engine.captureSnapshot();
    } else {
        const auto& bos = parts_.constants->bosBeforeVoice;
        if (!bos) {
            throw PocketTTSError::processingFailed(
                "PocketTTS cloned-voice prefill requires bos_before_voice constant. Re-download the language pack.");
        }
        const int64_t n = voice.promptLength;
        // A prompt shorter than its frame count would be read past its end.
        if (int64_t(voice.audioPrompt.size()) < n * 1024) {
            throw PocketTTSError::processingFailed("PocketTTS voice prompt holds " + std::to_string(voice.audioPrompt.size()) +
                                                   " floats, expected " + std::to_string(n * 1024));
        }
        std::vector<float> flat;
        flat.reserve(size_t((n + 1) * 1024));
        flat.insert(flat.end(), bos->begin(), bos->end());
        flat.insert(flat.end(), voice.audioPrompt.begin(), voice.audioPrompt.begin() + n * 1024);
        engine.resetToZero();
        engine.prefill(flat, n + 1);
        snapshot = engine.captureSnapshot();
    }
    stateVoiceSnapshot_ = std::move(snapshot);
    pocketTtsSessionLogger().info("Session state voice snapshot ready at position " + std::to_string(int64_t(stateVoiceSnapshot_->position)));
    return *stateVoiceSnapshot_;
}

void PocketTtsSession::generateChunkStateful(const Synth::TextChunk& chunk, int64_t chunkIndex, int64_t chunkCount,
                                             int64_t utteranceIndex, std::stop_token stop) {
    auto& engine = stateEngine();
    const auto& voice = stateVoiceFp16Snapshot(engine);
    const auto normalized = Synth::normalizeText(chunk.text, chunk.isMidSentence, parts_.language);
    pocketTtsSessionLogger().info("Session chunk " + std::to_string(chunkIndex) + " (state): '" + normalized.text + "'");
    const auto& constants = *parts_.constants;
    const auto embeddings = Synth::embedTokens(constants.tokenizer.encode(normalized.text), constants);
    engine.reset(voice);
    engine.prefill(flatEmbeddings(embeddings), int64_t(embeddings.size()));
    const float position = engine.position();
    pocketTtsSessionLogger().info("State KV prefilled to position " + std::to_string(int64_t(position)));
    const auto budget = Synth::FrameBudget::forChunk(int64_t(position), chunk.text, normalized.framesAfterEos);

    std::vector<float> sequence = constants.bosEmbedding;
    PocketTtsStateEngine::Frame current;
    Synth::runFrameLoop(
        budget, stop,
        [&](int64_t) {
            const auto noise = Synth::gaussianNoise(parts_.temperature, rng_);
            current = engine.generateFrame(sequence, noise);
            return current.eosLogit;
        },
        [&](int64_t step) {
            auto mimi = mimiState_;
            auto samples = Synth::runMimiDecoder(current.latent, mimi, *parts_.mimiModel, parts_.mimiKeys);
            mimiState_ = std::move(mimi);
            yieldFrame(std::move(samples), step, chunkIndex, chunkCount, utteranceIndex);
            sequence = current.latent;
        },
        [&](int64_t step) {
            pocketTtsSessionLogger().info("Session chunk " + std::to_string(chunkIndex) + " (state) EOS at step " + std::to_string(step));
        });
}

}  // namespace kestrune::tts
