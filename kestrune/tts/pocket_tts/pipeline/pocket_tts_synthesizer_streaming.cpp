#include <algorithm>
#include <cmath>
#include <thread>

#include "kestrune/shared/app_logger.hpp"
#include "kestrune/tts/shared/synthesis_input.hpp"
#include "kestrune/tts/pocket_tts/pipeline/pocket_tts_model_store.hpp"
#include "kestrune/tts/pocket_tts/pipeline/pocket_tts_session.hpp"
#include "kestrune/tts/pocket_tts/pipeline/pocket_tts_synthesizer.hpp"
#include "kestrune/tts/pocket_tts/pocket_tts_constants.hpp"
#include "kestrune/tts/pocket_tts_error.hpp"
#include "kestrune/tts/shared/stop_request.hpp"
#include "platform/base/system_version.hpp"

namespace kestrune::tts {

namespace {

using Synth = PocketTtsSynthesizer;
using ModelPointer = std::shared_ptr<platform::ml::Model>;

constexpr int64_t sessionTokenRequest = PocketTtsConstants::maxTokensPerChunk;

// The noise is scaled by its square root: below 0 or past the floats that is no number.
void requireTemperature(float temperature) {
    if (const auto fault = nonNegativeFault("PocketTTS temperature", temperature))
        throw PocketTTSError::processingFailed(*fault);
}

// What every tensor-cache generator takes from the store, read in the store's order.
struct TensorModels {
    std::shared_ptr<const PocketTtsConstantsBundle> constants;
    ModelPointer condModel, condPrefillModel, stepModel, flowModel, mimiModel;
    bool useCondPrefill = false;
    PocketTtsLayerKeys condLayerKeys;
    std::optional<PocketTtsLayerKeys> condPrefillLayerKeys;
    PocketTtsLayerKeys flowlmLayerKeys;
    PocketTtsMimiKeys mimiKeys;
    std::filesystem::path repoDir;
};

TensorModels tensorModels(PocketTtsModelStore& store, std::shared_ptr<const PocketTtsConstantsBundle> constants) {
    TensorModels m;
    m.constants = std::move(constants);
    m.condModel = store.condStep();
    const bool hasCondPrefill = store.hasCondPrefill();
    m.stepModel = store.flowlmStep();
    m.flowModel = store.flowDecoder();
    m.mimiModel = store.mimiDecoder();
    m.condLayerKeys = store.condStepLayerKeys();
    m.condPrefillLayerKeys = store.condPrefillStepLayerKeys();
    m.useCondPrefill = hasCondPrefill && m.condPrefillLayerKeys.has_value();
    // The store may have changed since the first look.
    m.condPrefillModel = m.useCondPrefill ? store.condPrefill() : m.condModel;
    m.flowlmLayerKeys = store.flowLMStepLayerKeys();
    m.mimiKeys = store.mimiDecoderKeys();
    m.repoDir = store.repoDir();
    return m;
}

// Generates a text's chunks into a frame stream, on a thread of its own.
struct StreamingGenerator {
    TensorModels models;
    PocketTtsVoiceData voiceData;
    std::vector<Synth::TextChunk> chunks;
    Synth::MimiState mimiState;
    platform::ml::MultiArray bosEmb;
    SeededRNG rng;
    float temperature;
    PocketTtsLanguage language;

    void generate(const Synth::FrameStream::Continuation& continuation, std::stop_token stop) {
        try {
            const auto count = int64_t(chunks.size());
            const auto& constants = *models.constants;
            for (int64_t i = 0; i < count; ++i) {
                const auto& chunk = chunks[size_t(i)];
                const auto normalized = Synth::normalizeText(chunk.text, chunk.isMidSentence, language);
                pocketTtsSynthesizerLogger().info("Stream chunk " + std::to_string(i + 1) + "/" + std::to_string(count) + ": '" +
                              normalized.text + "'");
                const auto embeddings = Synth::embedTokens(constants.tokenizer.encode(normalized.text), constants);
                auto state = Synth::prefillKVCache(voiceData, embeddings, constants.bosBeforeVoice, *models.condModel,
                                                   models.condLayerKeys, models.condPrefillModel.get(),
                                                   models.condPrefillLayerKeys, models.useCondPrefill);
                const auto budget =
                    Synth::FrameBudget::forChunk(Synth::kvCachePosition(state), chunk.text, normalized.framesAfterEos);
                auto sequence = models.flowlmLayerKeys.vCacheKeys ? Synth::createSequenceFromLatent(constants.bosEmbedding)
                                                                  : Synth::createNaNSequence();
                Synth::FlowLMStepResult current;
                const bool finished = Synth::runFrameLoop(
                    budget, stop,
                    [&](int64_t) {
                        current = Synth::runFlowLMStep(sequence, bosEmb, state, *models.stepModel, models.flowlmLayerKeys);
                        return current.eosLogit;
                    },
                    [&](int64_t step) {
                        SeededRNG advanced = rng;
                        const auto latent = Synth::flowDecode(current.transformerOut, temperature, *models.flowModel, advanced);
                        rng = advanced;
                        auto mimi = mimiState;
                        auto samples = Synth::runMimiDecoder(latent, mimi, *models.mimiModel, models.mimiKeys);
                        mimiState = std::move(mimi);
                        continuation.yield({std::move(samples), step, i, count, std::nullopt});
                        sequence = Synth::createSequenceFromLatent(latent);
                    },
                    [&](int64_t step) {
                        pocketTtsSynthesizerLogger().info("Stream chunk " + std::to_string(i + 1) + " EOS at step " + std::to_string(step));
                    });
                if (!finished) break;
            }
            continuation.finish();
        } catch (...) {
            continuation.finish(std::current_exception());
        }
    }
};

Synth::FrameStream makeStream(std::shared_ptr<StreamingGenerator> generator) {
    auto [stream, continuation] = Synth::FrameStream::make();
    auto stop = std::make_shared<std::stop_source>();
    continuation.onTermination([stop] { stop->request_stop(); });
    std::thread([generator = std::move(generator), continuation = continuation, stop] {
        generator->generate(continuation, stop->get_token());
    }).detach();
    return stream;
}

// A prompt shorter than its frame count would be read past its end.
void requireWholePrompt(const PocketTtsVoiceData& voice) {
    if (!voice.cacheSnapshot && voice.promptLength >= 1 &&
        int64_t(voice.audioPrompt.size()) < voice.promptLength * PocketTtsConstants::embeddingDim) {
        throw PocketTTSError::processingFailed("PocketTTS voice prompt holds " + std::to_string(voice.audioPrompt.size()) +
                                               " floats, expected " +
                                               std::to_string(voice.promptLength * PocketTtsConstants::embeddingDim));
    }
}

}  // namespace

Synth::FrameStream PocketTtsSynthesizer::synthesizeStreaming(const std::string& text, const std::string& voice, float temperature,
                                                             std::optional<uint64_t> seed, int64_t maxTokensPerChunk,
                                                             PocketTtsLanguage language, const std::stop_token& stop) {
    const auto voiceData = requireModelStore()->voiceData(voice);
    return synthesizeStreaming(text, voiceData, temperature, seed, maxTokensPerChunk, language, stop);
}

Synth::FrameStream PocketTtsSynthesizer::synthesizeStreaming(const std::string& text, const PocketTtsVoiceData& voiceData,
                                                             float temperature, std::optional<uint64_t> seed,
                                                             int64_t maxTokensPerChunk, PocketTtsLanguage language,
                                                             const std::stop_token& stop) {
    const auto store = requireModelStore();
    pocketTtsSynthesizerLogger().info("PocketTTS streaming synthesis with custom voice: '" + text + "'");
    if (!hasSpeakableText(text)) throw PocketTTSError::processingFailed("PocketTTS: " + std::string(nothingToSpeak));
    requireTemperature(temperature);
    const int64_t voicePosition = voiceCachePosition(voiceData);
    const int64_t limit = effectiveMaxTokensPerChunk(maxTokensPerChunk, voicePosition);
    if (store->placement() == PocketTtsModelPlacement::aneState) {
        // Asked before: no session is started, as the tensor path cuts nothing.
        throwIfStopRequested(stop);
        const auto session = makeStateSession(voiceData, temperature, seed, language, limit, stop);
        session->enqueue(text);
        session->finish();
        return session->frames();
    }
    auto constants = store->constants();
    auto chunks = chunkTextWithMetadata(text, constants->tokenizer, limit,
                                        std::min<int64_t>(limit, PocketTtsConstants::preferredTokensPerChunk), voicePosition,
                                        language, stop);
    auto models = tensorModels(*store, std::move(constants));
    requireWholePrompt(voiceData);
    auto mimiState = loadMimiInitialState(models.repoDir, models.mimiKeys);
    auto bos = createBosEmbedding(models.constants->bosEmbedding);
    const uint64_t generatorSeed = seed ? *seed : randomSeed();
    auto generator = std::make_shared<StreamingGenerator>(StreamingGenerator{
        std::move(models), voiceData, std::move(chunks), std::move(mimiState), std::move(bos), SeededRNG(generatorSeed),
        temperature, language});
    return makeStream(std::move(generator));
}

std::shared_ptr<PocketTtsSession> PocketTtsSynthesizer::makeSession(const PocketTtsVoiceData& voiceData, float temperature,
                                                                    std::optional<uint64_t> seed, PocketTtsLanguage language) {
    const auto store = requireModelStore();
    requireTemperature(temperature);
    if (store->placement() == PocketTtsModelPlacement::aneState) {
        return makeStateSession(voiceData, temperature, seed, language, sessionTokenRequest);
    }
    auto models = tensorModels(*store, store->constants());
    PocketTtsSession::Parts parts;
    parts.mimiState = loadMimiInitialState(models.repoDir, models.mimiKeys);
    parts.bosEmb = createBosEmbedding(models.constants->bosEmbedding);
    parts.seed = seed ? *seed : randomSeed();
    requireWholePrompt(voiceData);
    auto voiceState = conditionVoice(voiceData, models.constants->bosBeforeVoice, *models.condModel, models.condLayerKeys,
                                     models.condPrefillModel.get(), models.condPrefillLayerKeys, models.useCondPrefill);
    const int64_t position = kvCachePosition(voiceState);
    pocketTtsSynthesizerLogger().info("Session voice prefill at position " + std::to_string(position));
    parts.maxTokensPerChunk = effectiveMaxTokensPerChunk(sessionTokenRequest, position);
    parts.voiceCachePosition = position;
    parts.condModel = models.condModel;
    parts.condPrefillModel = models.condPrefillModel;
    parts.useCondPrefill = models.useCondPrefill;
    parts.stepModel = models.stepModel;
    parts.flowModel = models.flowModel;
    parts.mimiModel = models.mimiModel;
    parts.condLayerKeys = models.condLayerKeys;
    parts.condPrefillLayerKeys = models.condPrefillLayerKeys;
    parts.flowlmLayerKeys = models.flowlmLayerKeys;
    parts.mimiKeys = models.mimiKeys;
    parts.voiceKVSnapshot = std::move(voiceState);
    parts.constants = models.constants;
    parts.temperature = temperature;
    parts.language = language;
    auto session = std::make_shared<PocketTtsSession>(std::move(parts));
    session->start();
    return session;
}

std::shared_ptr<PocketTtsSession> PocketTtsSynthesizer::makeStateSession(const PocketTtsVoiceData& voiceData, float temperature,
                                                                         std::optional<uint64_t> seed,
                                                                         PocketTtsLanguage language,
                                                                         int64_t maxTokensPerChunk,
                                                                         std::stop_token textStop) {
    const auto store = requireModelStore();
    requireTemperature(temperature);
    if (platform::SystemVersion::major() < 15) {
        throw PocketTTSError::processingFailed(
            "PocketTTS `.aneState` placement requires macOS 15+/iOS 18+ (MLState and multifunction CoreML models).");
    }
    PocketTtsSession::Parts parts;
    parts.constants = store->constants();
    parts.stateModels = store->stateModels();
    parts.mimiModel = store->mimiDecoder();
    parts.mimiKeys = store->mimiDecoderKeys();
    const auto repoDir = store->repoDir();
    parts.mimiState = loadMimiInitialState(repoDir, parts.mimiKeys);
    parts.bosEmb = createBosEmbedding(parts.constants->bosEmbedding);
    parts.seed = seed ? *seed : randomSeed();
    requireWholePrompt(voiceData);
    parts.voiceCachePosition = voiceCachePosition(voiceData);
    parts.maxTokensPerChunk = effectiveMaxTokensPerChunk(maxTokensPerChunk, parts.voiceCachePosition);
    parts.temperature = temperature;
    parts.language = language;
    parts.stateVoiceData = voiceData;
    parts.textStop = std::move(textStop);
    auto session = std::make_shared<PocketTtsSession>(std::move(parts));
    session->start();
    return session;
}

}  // namespace kestrune::tts
