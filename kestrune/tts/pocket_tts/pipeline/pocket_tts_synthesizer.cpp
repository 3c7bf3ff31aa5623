#include "kestrune/tts/pocket_tts/pipeline/pocket_tts_synthesizer.hpp"

#include <sys/random.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <system_error>

#include "kestrune/shared/app_logger.hpp"
#include "kestrune/shared/audio_converter.hpp"
#include "kestrune/shared/elapsed_time.hpp"
#include "kestrune/tts/pocket_tts/pipeline/pocket_tts_model_store.hpp"
#include "kestrune/tts/pocket_tts/pocket_tts_constants.hpp"
#include "kestrune/tts/pocket_tts_error.hpp"
#include "kestrune/tts/shared/audio_post_processor.hpp"
#include "platform/base/number_description.hpp"

namespace kestrune::tts {

const AppLogger& pocketTtsSynthesizerLogger() {
    static const AppLogger instance("PocketTtsSynthesizer");
    return instance;
}

namespace {

thread_local std::shared_ptr<PocketTtsModelStore> boundStore;

}  // namespace

PocketTtsSynthesizer::StoreBinding::StoreBinding(std::shared_ptr<PocketTtsModelStore> store)
    : previous_(std::exchange(boundStore, std::move(store))) {}

PocketTtsSynthesizer::StoreBinding::~StoreBinding() { boundStore = std::move(previous_); }

std::shared_ptr<PocketTtsModelStore> PocketTtsSynthesizer::requireModelStore() {
    if (!boundStore) throw PocketTTSError::processingFailed("PocketTtsSynthesizer requires a model store context.");
    return boundStore;
}

uint64_t PocketTtsSynthesizer::randomSeed() {
    uint64_t seed = 0;
    auto* bytes = reinterpret_cast<unsigned char*>(&seed);
    size_t filled = 0;
    while (filled < sizeof seed) {
        const ssize_t got = ::getrandom(bytes + filled, sizeof seed - filled, 0);
        if (got < 0) {
            if (errno == EINTR) continue;
            throw std::system_error(errno, std::generic_category(), "getrandom");
        }
        filled += size_t(got);
    }
    return seed;
}

PocketTtsSynthesizer::SynthesisResult PocketTtsSynthesizer::synthesize(const std::string& text, const std::string& voice,
                                                                       float temperature, std::optional<uint64_t> seed,
                                                                       bool deEss, int64_t maxTokensPerChunk,
                                                                       PocketTtsLanguage language, std::stop_token stop) {
    const auto voiceData = requireModelStore()->voiceData(voice);
    return synthesize(text, voiceData, temperature, seed, deEss, maxTokensPerChunk, language, stop);
}

PocketTtsSynthesizer::SynthesisResult PocketTtsSynthesizer::synthesize(const std::string& text,
                                                                       const PocketTtsVoiceData& voiceData, float temperature,
                                                                       std::optional<uint64_t> seed, bool deEss,
                                                                       int64_t maxTokensPerChunk, PocketTtsLanguage language,
                                                                       std::stop_token stop) {
    pocketTtsSynthesizerLogger().info("PocketTTS synthesizing with custom voice: '" + text + "'");
    const auto start = std::chrono::steady_clock::now();
    const auto stream = synthesizeStreaming(text, voiceData, temperature, seed, maxTokensPerChunk, language, stop);
    return drain(stream, deEss, stop, start);
}

PocketTtsSynthesizer::SynthesisResult PocketTtsSynthesizer::drain(const FrameStream& stream, bool deEss, std::stop_token stop,
                                                                  std::optional<std::chrono::steady_clock::time_point> start) {
    const auto began = start.value_or(std::chrono::steady_clock::now());
    // A stopped caller ends the stream normally; what came so far is the result.
    const std::stop_callback onStop(stop, [&stream] { stream.cancel(); });
    SynthesisResult result;
    while (auto frame = stream.next()) {
        result.samples.insert(result.samples.end(), frame->samples.begin(), frame->samples.end());
        result.frameCount += 1;
    }
    const double elapsed = secondsSince(began);
    pocketTtsSynthesizerLogger().info("Generated " + std::to_string(result.frameCount) + " frames in " +
                                      platform::fixedText(elapsed, 2) + "s");
    const auto rate = float(PocketTtsConstants::audioSampleRate);
    if (deEss) AudioPostProcessor::applyTtsPostProcessing(result.samples, rate, -3.f, false);
    result.audio = AudioWAV::data(result.samples, double(rate), true);
    pocketTtsSynthesizerLogger().info("Audio duration: " +
                                      platform::fixedText(double(result.samples.size()) / 24000.0, 2) + "s");
    return result;
}

PocketTtsSynthesizer::FrameBudget PocketTtsSynthesizer::FrameBudget::forChunk(int64_t position, std::string_view chunkText,
                                                                              int64_t framesAfterEos) {
    FrameBudget budget;
    budget.position = position;
    budget.room = std::max<int64_t>(PocketTtsConstants::kvCacheMaxLen - position, 0);
    budget.budget = std::min(budget.room, estimateMaxFrames(chunkText));
    budget.tail = framesAfterEos + PocketTtsConstants::extraFramesAfterDetection;
    return budget;
}

bool PocketTtsSynthesizer::runFrameLoop(const FrameBudget& budget, std::stop_token stop,
                                        const std::function<float(int64_t)>& step, const std::function<void(int64_t)>& emit,
                                        const std::function<void(int64_t)>& endOfSpeech) {
    std::optional<int64_t> eos;
    for (int64_t s = 0; s < budget.budget; ++s) {
        if (stop.stop_requested()) return false;
        const float logit = step(s);
        // Strictly above: a NaN logit never ends speech.
        if (!eos && logit > PocketTtsConstants::eosThreshold) {
            eos = s;
            endOfSpeech(s);
        }
        if (eos && s >= *eos + budget.tail) break;
        emit(s);
    }
    if (stop.stop_requested()) return false;
    if (budget.budget == budget.room && (!eos || budget.room < *eos + budget.tail)) {
        throw PocketTTSError::processingFailed(
            "PocketTTS generation exhausted the KV cache before completing the text: conditioning ended at position " +
            std::to_string(budget.position) + ", capacity " + std::to_string(PocketTtsConstants::kvCacheMaxLen));
    }
    return true;
}

}  // namespace kestrune::tts
