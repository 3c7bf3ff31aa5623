// The public face of the PocketTTS engine: owns the model store of one configuration, makes
// the language pack ready (initialize()), then speaks text as WAV bytes, a detailed result, a
// stream of frames, a WAV file or a session fed piece by piece, and clones voices.
//
//   PocketTtsManager manager("alba", PocketTtsLanguage::english);
//   manager.initialize();
//   auto wav = manager.synthesize("Hello world.");
//
// Thread-safe: the manager's own fields change under one lock, held only for the guard and
// field reads; synthesis runs outside it, so several calls may run at once on one store.
#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <mutex>
#include <optional>
#include <stop_token>
#include <string>
#include <vector>

#include "kestrune/shared/app_logger.hpp"
#include "kestrune/tts/pocket_tts/pipeline/pocket_tts_model_store.hpp"
#include "kestrune/tts/pocket_tts/pipeline/pocket_tts_session.hpp"
#include "kestrune/tts/pocket_tts/pipeline/pocket_tts_synthesizer.hpp"
#include "kestrune/tts/pocket_tts/pocket_tts_constants.hpp"

namespace kestrune::tts {

class PocketTtsManager {
public:
    using SynthesisResult = PocketTtsSynthesizer::SynthesisResult;
    using FrameStream = PocketTtsSynthesizer::FrameStream;

    explicit PocketTtsManager(std::string defaultVoice = std::string(PocketTtsConstants::defaultVoice),
                              PocketTtsLanguage language = PocketTtsLanguage::english,
                              std::optional<std::filesystem::path> directory = std::nullopt,
                              PocketTtsPrecision precision = PocketTtsPrecision::fp16,
                              PocketTtsModelPlacement placement = PocketTtsModelPlacement::gpu,
                              PocketTtsComputeUnits computeUnits = {});

    bool isAvailable() const;
    PocketTtsLanguage language() const { return language_; }
    // Downloads and loads the pack when needed; every success logs "PocketTtsManager initialized".
    void initialize();

    // Each of these throws modelNotFound "PocketTTS model not initialized" before initialize().
    // A stop request while the text is cut into chunks ends the first three with
    // CancellationError; once speech is generated it keeps the frames so far.
    std::vector<uint8_t> synthesize(const std::string& text, const std::optional<std::string>& voice = std::nullopt,
                                    float temperature = PocketTtsConstants::temperature, bool deEss = true,
                                    int64_t maxTokensPerChunk = PocketTtsConstants::maxTokensPerChunk,
                                    std::stop_token stop = {});
    std::vector<uint8_t> synthesize(const std::string& text, const PocketTtsVoiceData& voiceData,
                                    float temperature = PocketTtsConstants::temperature, bool deEss = true,
                                    int64_t maxTokensPerChunk = PocketTtsConstants::maxTokensPerChunk,
                                    std::stop_token stop = {});
    SynthesisResult synthesizeDetailed(const std::string& text, const std::optional<std::string>& voice = std::nullopt,
                                       float temperature = PocketTtsConstants::temperature, bool deEss = true,
                                       int64_t maxTokensPerChunk = PocketTtsConstants::maxTokensPerChunk,
                                       std::stop_token stop = {});
    // A stop request while the text is cut into chunks ends these with CancellationError (with the
    // aneState placement, the stream); the frames are then stopped by cancelling the stream.
    FrameStream synthesizeStreaming(const std::string& text, const std::optional<std::string>& voice = std::nullopt,
                                    float temperature = PocketTtsConstants::temperature,
                                    int64_t maxTokensPerChunk = PocketTtsConstants::maxTokensPerChunk,
                                    std::stop_token stop = {});
    FrameStream synthesizeStreaming(const std::string& text, const PocketTtsVoiceData& voiceData,
                                    float temperature = PocketTtsConstants::temperature,
                                    int64_t maxTokensPerChunk = PocketTtsConstants::maxTokensPerChunk,
                                    std::stop_token stop = {});
    std::shared_ptr<PocketTtsSession> makeSession(const std::optional<std::string>& voice = std::nullopt,
                                                  float temperature = PocketTtsConstants::temperature,
                                                  std::optional<uint64_t> seed = std::nullopt);
    std::shared_ptr<PocketTtsSession> makeSession(const PocketTtsVoiceData& voiceData,
                                                  float temperature = PocketTtsConstants::temperature,
                                                  std::optional<uint64_t> seed = std::nullopt);
    // Removes an existing file first; the new one is written plainly.
    void synthesizeToFile(const std::string& text, const std::filesystem::path& outputURL,
                          const std::optional<std::string>& voice = std::nullopt,
                          float temperature = PocketTtsConstants::temperature, bool deEss = true,
                          int64_t maxTokensPerChunk = PocketTtsConstants::maxTokensPerChunk);

    void setDefaultVoice(std::string voice);
    // Marks the manager uninitialized; models, voices, streams and sessions stay.
    void cleanup();

    // Voice cloning works without initialize().
    bool isVoiceCloningAvailable() const;
    PocketTtsVoiceData cloneVoice(const std::filesystem::path& audioFile);
    PocketTtsVoiceData cloneVoice(const std::vector<float>& samples);
    void saveClonedVoice(const PocketTtsVoiceData& voice, const std::filesystem::path& file) const;
    PocketTtsVoiceData cloneVoiceToFile(const std::filesystem::path& audioFile, const std::filesystem::path& file);
    PocketTtsVoiceData loadClonedVoice(const std::filesystem::path& file) const;

    const std::shared_ptr<PocketTtsModelStore>& modelStore() const { return modelStore_; }

private:
    // The guard: throws when not initialized; else the voice to use (given or default).
    std::string guardedVoice(const std::optional<std::string>& voice) const;
    void guard() const;
    std::shared_ptr<PocketTtsSession> buildSession(const PocketTtsVoiceData& voiceData, float temperature,
                                                   std::optional<uint64_t> seed);

    AppLogger logger_{"PocketTtsManager"};
    std::shared_ptr<PocketTtsModelStore> modelStore_;
    const PocketTtsLanguage language_;
    mutable std::mutex lock_;
    std::string defaultVoice_;
    bool isInitialized_ = false;
};

}  // namespace kestrune::tts
