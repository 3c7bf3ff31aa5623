#include "kestrune/tts/pocket_tts/pocket_tts_manager.hpp"

#include <fstream>

#include "kestrune/tts/pocket_tts/pocket_tts_voice_cloner.hpp"
#include "kestrune/tts/pocket_tts_error.hpp"

namespace kestrune::tts {

namespace fs = std::filesystem;
using Synth = PocketTtsSynthesizer;

PocketTtsManager::PocketTtsManager(std::string defaultVoice, PocketTtsLanguage language, std::optional<fs::path> directory,
                                   PocketTtsPrecision precision, PocketTtsModelPlacement placement,
                                   PocketTtsComputeUnits computeUnits)
    : modelStore_(std::make_shared<PocketTtsModelStore>(language, std::move(directory), precision, placement, computeUnits)),
      language_(language), defaultVoice_(std::move(defaultVoice)) {}

bool PocketTtsManager::isAvailable() const {
    std::lock_guard guard(lock_);
    return isInitialized_;
}

void PocketTtsManager::initialize() {
    modelStore_->loadIfNeeded();
    {
        std::lock_guard guard(lock_);
        isInitialized_ = true;
    }
    logger_.notice("PocketTtsManager initialized");
}

void PocketTtsManager::guard() const {
    std::lock_guard guard(lock_);
    if (!isInitialized_) throw PocketTTSError::modelNotFound("PocketTTS model not initialized");
}

std::string PocketTtsManager::guardedVoice(const std::optional<std::string>& voice) const {
    std::lock_guard guard(lock_);
    if (!isInitialized_) throw PocketTTSError::modelNotFound("PocketTTS model not initialized");
    return voice.value_or(defaultVoice_);
}

std::vector<uint8_t> PocketTtsManager::synthesize(const std::string& text, const std::optional<std::string>& voice,
                                                  float temperature, bool deEss, int64_t maxTokensPerChunk,
                                                  std::stop_token stop) {
    return synthesizeDetailed(text, voice, temperature, deEss, maxTokensPerChunk, stop).audio;
}

std::vector<uint8_t> PocketTtsManager::synthesize(const std::string& text, const PocketTtsVoiceData& voiceData,
                                                  float temperature, bool deEss, int64_t maxTokensPerChunk,
                                                  std::stop_token stop) {
    guard();
    return Synth::withModelStore(modelStore_, [&] {
               return Synth::synthesize(text, voiceData, temperature, std::nullopt, deEss, maxTokensPerChunk, language_,
                                        stop);
           })
        .audio;
}

PocketTtsManager::SynthesisResult PocketTtsManager::synthesizeDetailed(const std::string& text,
                                                                       const std::optional<std::string>& voice,
                                                                       float temperature, bool deEss,
                                                                       int64_t maxTokensPerChunk, std::stop_token stop) {
    const std::string name = guardedVoice(voice);
    return Synth::withModelStore(modelStore_, [&] {
        return Synth::synthesize(text, name, temperature, std::nullopt, deEss, maxTokensPerChunk, language_, stop);
    });
}

PocketTtsManager::FrameStream PocketTtsManager::synthesizeStreaming(const std::string& text,
                                                                    const std::optional<std::string>& voice,
                                                                    float temperature, int64_t maxTokensPerChunk,
                                                                    std::stop_token stop) {
    const std::string name = guardedVoice(voice);
    return Synth::withModelStore(modelStore_, [&] {
        return Synth::synthesizeStreaming(text, name, temperature, std::nullopt, maxTokensPerChunk, language_, stop);
    });
}

PocketTtsManager::FrameStream PocketTtsManager::synthesizeStreaming(const std::string& text,
                                                                    const PocketTtsVoiceData& voiceData, float temperature,
                                                                    int64_t maxTokensPerChunk, std::stop_token stop) {
    guard();
    return Synth::withModelStore(modelStore_, [&] {
        return Synth::synthesizeStreaming(text, voiceData, temperature, std::nullopt, maxTokensPerChunk, language_, stop);
    });
}

std::shared_ptr<PocketTtsSession> PocketTtsManager::makeSession(const std::optional<std::string>& voice, float temperature,
                                                                std::optional<uint64_t> seed) {
    const std::string name = guardedVoice(voice);
    const auto voiceData = modelStore_->voiceData(name);
    return buildSession(voiceData, temperature, seed);
}

std::shared_ptr<PocketTtsSession> PocketTtsManager::makeSession(const PocketTtsVoiceData& voiceData, float temperature,
                                                                std::optional<uint64_t> seed) {
    guard();
    return buildSession(voiceData, temperature, seed);
}

std::shared_ptr<PocketTtsSession> PocketTtsManager::buildSession(const PocketTtsVoiceData& voiceData, float temperature,
                                                                 std::optional<uint64_t> seed) {
    return Synth::withModelStore(modelStore_, [&] { return Synth::makeSession(voiceData, temperature, seed, language_); });
}

void PocketTtsManager::synthesizeToFile(const std::string& text, const fs::path& outputURL,
                                        const std::optional<std::string>& voice, float temperature, bool deEss,
                                        int64_t maxTokensPerChunk) {
    if (fs::exists(fs::symlink_status(outputURL))) fs::remove(outputURL);
    const auto audio = synthesize(text, voice, temperature, deEss, maxTokensPerChunk);
    std::ofstream out(outputURL, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(audio.data()), std::streamsize(audio.size()));
    out.close();
    if (!out) {
        throw fs::filesystem_error("Failed to write synthesized audio", outputURL,
                                   std::error_code(errno ? errno : EIO, std::generic_category()));
    }
    logger_.notice("Saved synthesized audio to: " + outputURL.filename().string());
}

void PocketTtsManager::setDefaultVoice(std::string voice) {
    std::lock_guard guard(lock_);
    defaultVoice_ = std::move(voice);
}

void PocketTtsManager::cleanup() {
    std::lock_guard guard(lock_);
    isInitialized_ = false;
}

bool PocketTtsManager::isVoiceCloningAvailable() const { return modelStore_->isMimiEncoderAvailable(); }

PocketTtsVoiceData PocketTtsManager::cloneVoice(const fs::path& audioFile) {
    modelStore_->loadMimiEncoderIfNeeded();
    return modelStore_->cloneVoice(audioFile);
}

PocketTtsVoiceData PocketTtsManager::cloneVoice(const std::vector<float>& samples) {
    modelStore_->loadMimiEncoderIfNeeded();
    return modelStore_->cloneVoice(samples);
}

void PocketTtsManager::saveClonedVoice(const PocketTtsVoiceData& voice, const fs::path& file) const {
    PocketTtsVoiceCloner::saveVoice(voice, file);
}

PocketTtsVoiceData PocketTtsManager::cloneVoiceToFile(const fs::path& audioFile, const fs::path& file) {
    auto voice = cloneVoice(audioFile);
    PocketTtsVoiceCloner::saveVoice(voice, file);
    return voice;
}

PocketTtsVoiceData PocketTtsManager::loadClonedVoice(const fs::path& file) const { return PocketTtsVoiceCloner::loadVoice(file); }

}  // namespace kestrune::tts
