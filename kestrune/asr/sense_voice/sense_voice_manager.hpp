// Kestrune's offline recognizer for the multilingual SenseVoice model: one window of at most
// 1,800 feature frames runs the preprocessor and the prompted encoder once each; greedy CTC
// decoding gives the text with the model's markers (language, emotion, event), which come back
// as tags. Longer audio is cut. Calls on one manager run one at a time.
//
//   auto manager = kestrune::asr::SenseVoiceManager::load(kestrune::asr::SenseVoiceEncoderPrecision::int8);
//   auto result = manager->transcribeDetailed(samples);   // result.text, result.language, result.tags
#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <mutex>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "kestrune/asr/sense_voice/sense_voice_models.hpp"

namespace kestrune::asr {

struct SenseVoiceTranscription {
    std::string text;
    std::optional<std::string> language;
    std::vector<std::string> tags;
    bool operator==(const SenseVoiceTranscription&) const = default;
};

class SenseVoiceManager {
public:
    SenseVoiceManager(SenseVoiceModels models, std::int32_t language = SenseVoiceConfig::defaultLanguage,
                      std::int32_t textNorm = SenseVoiceConfig::defaultTextNorm)
        : models_(std::move(models)), language_(language), textNorm_(textNorm) {}

    static std::unique_ptr<SenseVoiceManager> load(SenseVoiceEncoderPrecision precision,
                                                   const DownloadProgressHandler& progressHandler = {});

    std::string transcribe(const std::filesystem::path& audioURL);
    std::string transcribe(std::span<const float> audio);
    SenseVoiceTranscription transcribeDetailed(std::span<const float> audio);

    // Greedy CTC: blanks dropped, runs collapsed (a repeat after a blank is kept).
    static std::vector<std::int64_t> collapse(const std::vector<std::int64_t>& frameIds);
    // Tags, the first known language tag (else the first tag) and the text without tags.
    static SenseVoiceTranscription parse(const std::string& rawText);

private:
    SenseVoiceModels models_;
    std::int32_t language_, textNorm_;
    std::mutex lock_;
};

}  // namespace kestrune::asr
