#include "kestrune/tts/chatterbox/chatterbox_manager.hpp"

#include <algorithm>
#include <cstdio>

#include "kestrune/shared/app_logger.hpp"
#include "kestrune/tts/chatterbox/pipeline/chatterbox_synthesizer.hpp"

namespace kestrune::tts {

namespace {

const AppLogger& chatterboxManagerLogger() {
    static const AppLogger instance("ChatterboxManager");
    return instance;
}

}  // namespace

ChatterboxManager::ChatterboxManager(std::optional<std::filesystem::path> directory)
    : directory_(std::move(directory)) {}

std::shared_ptr<const ChatterboxModels> ChatterboxManager::loadedModels(
    const DownloadProgressHandler& progressHandler) {
    return models_.get([&] { return ChatterboxModels::load(directory_, progressHandler); },
                       [&] { chatterboxManagerLogger().info("Chatterbox Multilingual models ready"); });
}

void ChatterboxManager::initialize(const DownloadProgressHandler& progressHandler) {
    loadedModels(progressHandler);
}

ChatterboxManager::Audio ChatterboxManager::synthesize(std::string_view text, std::string_view language,
                                                       float cfgWeight, float temperature, float repetitionPenalty,
                                                       float minP, float topP, uint64_t seed,
                                                       const std::stop_token& stop) {
    const ChatterboxSynthesizer synthesizer{*loadedModels({})};
    auto result =
        synthesizer.synthesize(text, language, cfgWeight, temperature, repetitionPenalty, minP, topP, seed, stop);
    chatterboxManagerLogger().info(timingLine(result.samples.size(), result.speechTokenCount, result.prefillSeconds,
                             result.decodeSeconds, result.decodeSteps, result.flowSeconds, result.vocoderSeconds));
    return {std::move(result.samples), ChatterboxConstants::sampleRate};
}

std::string ChatterboxManager::timingLine(size_t samples, int64_t tokens, double prefillSeconds, double decodeSeconds,
                                          int64_t decodeSteps, double flowSeconds, double vocoderSeconds) {
    char seconds[32], perToken[32];
    std::snprintf(seconds, sizeof seconds, "%.2f", double(samples) / 24000.0);
    std::snprintf(perToken, sizeof perToken, "%.1f",
                  decodeSeconds * 1000.0 / double(std::max<int64_t>(decodeSteps, 1)));
    const auto ms = [](double s) { return std::to_string(int64_t(s * 1000.0)); };
    return std::string("Synthesized ") + seconds + "s (" + std::to_string(tokens) + " tokens): prefill " +
           ms(prefillSeconds) + "ms, decode " + perToken + "ms/token, flow " + ms(flowSeconds) + "ms, vocoder " +
           ms(vocoderSeconds) + "ms";
}

}  // namespace kestrune::tts
