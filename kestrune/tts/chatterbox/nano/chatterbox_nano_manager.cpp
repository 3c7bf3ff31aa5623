#include "kestrune/tts/chatterbox/nano/chatterbox_nano_manager.hpp"

#include "kestrune/shared/app_logger.hpp"
#include "kestrune/tts/chatterbox/chatterbox_manager.hpp"
#include "kestrune/tts/chatterbox/nano/chatterbox_nano_synthesizer.hpp"

namespace kestrune::tts {

namespace {

const AppLogger& chatterboxNanoManagerLogger() {
    static const AppLogger instance("ChatterboxNanoManager");
    return instance;
}

}  // namespace

ChatterboxNanoManager::ChatterboxNanoManager(ChatterboxNanoOutputCapacity outputCapacity,
                                             std::optional<std::filesystem::path> directory)
    : outputCapacity_(outputCapacity), directory_(std::move(directory)) {}

std::shared_ptr<const ChatterboxNanoModels> ChatterboxNanoManager::loadedModels(
    const DownloadProgressHandler& progressHandler) {
    return models_.get(
        [&] { return ChatterboxNanoModels::load(directory_, outputCapacity_, progressHandler); },
        [&] {
            chatterboxNanoManagerLogger().info("Chatterbox Nano models ready (" + std::string(rawValue(outputCapacity_)) + " capacity)");
        });
}

void ChatterboxNanoManager::initialize(const DownloadProgressHandler& progressHandler) {
    loadedModels(progressHandler);
}

ChatterboxNanoManager::Audio ChatterboxNanoManager::synthesize(std::string_view text, float temperature, int64_t topK,
                                                               float topP, float repetitionPenalty, uint64_t seed,
                                                               const std::stop_token& stop) {
    const ChatterboxNanoSynthesizer synthesizer{*loadedModels({})};
    auto result = synthesizer.synthesize(text, temperature, topK, topP, repetitionPenalty, seed, stop);
    chatterboxNanoManagerLogger().info(ChatterboxManager::timingLine(result.samples.size(), result.speechTokenCount, result.prefillSeconds,
                                                result.decodeSeconds, result.decodeSteps, result.flowSeconds,
                                                result.vocoderSeconds));
    return {std::move(result.samples), ChatterboxNanoConstants::sampleRate};
}

}  // namespace kestrune::tts
