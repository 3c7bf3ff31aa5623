#include "kestrune/tts/neu_tts/neu_tts_manager.hpp"

#include <algorithm>
#include <cstdio>

#include "kestrune/shared/app_logger.hpp"
#include "kestrune/tts/neu_tts/neu_tts_synthesizer.hpp"

namespace kestrune::tts {

namespace {

const AppLogger& neuTtsManagerLogger() {
    static const AppLogger instance("NeuTtsManager");
    return instance;
}

}  // namespace

NeuTtsManager::NeuTtsManager(std::optional<std::filesystem::path> directory) : directory_(std::move(directory)) {}

std::shared_ptr<const NeuTtsModels> NeuTtsManager::loadedModels(const DownloadProgressHandler& progressHandler) {
    return models_.get([&] { return NeuTtsModels::load(directory_, progressHandler); },
                       [] { neuTtsManagerLogger().info("NeuTTS-2E models ready"); });
}

void NeuTtsManager::initialize(const DownloadProgressHandler& progressHandler) {
    loadedModels(progressHandler);
}

NeuTtsManager::Audio NeuTtsManager::synthesize(std::string_view text, std::string_view speaker,
                                               std::string_view emotion, float temperature, int64_t topK,
                                               uint64_t seed, const std::stop_token& stop) {
    const NeuTtsSynthesizer synthesizer{*loadedModels({})};
    auto result = synthesizer.synthesize(text, speaker, emotion, temperature, topK, seed, stop);
    neuTtsManagerLogger().info(timingLine(result.samples.size(), result.codeCount, result.prefillSeconds, result.decodeSeconds,
                             result.decodeSteps, result.codecSeconds));
    return {std::move(result.samples), NeuTtsConstants::sampleRate};
}

std::string NeuTtsManager::timingLine(size_t samples, int64_t codes, double prefillSeconds, double decodeSeconds,
                                      int64_t decodeSteps, double codecSeconds) {
    char seconds[32], perToken[32];
    std::snprintf(seconds, sizeof seconds, "%.2f", double(samples) / 24000.0);
    std::snprintf(perToken, sizeof perToken, "%.1f",
                  decodeSeconds * 1000.0 / double(std::max<int64_t>(decodeSteps, 1)));
    return std::string("Synthesized ") + seconds + "s (" + std::to_string(codes) + " codes): prefill " +
           std::to_string(int64_t(prefillSeconds * 1000.0)) + "ms, decode " + perToken + "ms/token, codec " +
           std::to_string(int64_t(codecSeconds * 1000.0)) + "ms";
}

}  // namespace kestrune::tts
