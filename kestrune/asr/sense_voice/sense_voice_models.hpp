// The SenseVoice recognizer's fixed numbers, its encoder precision and its loaded model set
// (waveform preprocessor, an encoder that emits CTC logits, the vocabulary), with its folder in
// the models root, its download with the model hub's one-time recovery and its loading rules.
#pragma once

#include <array>
#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <stop_token>
#include <string>
#include <string_view>

#include "kestrune/shared/download_types.hpp"
#include "platform/ml/model.hpp"
#include "platform/ml/vocabulary_gaps.hpp"

namespace kestrune::asr {

struct SenseVoiceConfig {
    static constexpr int featureDim = 560;
    static constexpr std::array<int, 5> buckets = {128, 256, 512, 1024, 1800};
    static constexpr int numQueryTokens = 4;  // prompt frames the encoder adds to its output
    static constexpr int blankId = 0;
    static constexpr std::int32_t defaultLanguage = 0;
    static constexpr std::int32_t defaultTextNorm = 15;
    static constexpr int sampleRate = 16000;
    static constexpr float waveformScale = 32768.0f;
    static constexpr int maxFrames = 1800;  // longer input is cut

    // The first bucket at least `frames` long; 1800 when none is.
    static int pickBucket(int frames);
};

enum class SenseVoiceEncoderPrecision { fp16, int8, fp32 };
std::string_view rawValue(SenseVoiceEncoderPrecision precision);  // "fp16", "int8", "fp32"
// Only the exact raw value matches.
std::optional<SenseVoiceEncoderPrecision> senseVoiceEncoderPrecision(std::string_view rawValue);

struct SenseVoiceModels {
    std::shared_ptr<platform::ml::Model> preprocessor;
    std::shared_ptr<platform::ml::Model> encoder;
    std::map<std::int64_t, std::string> vocabulary;
    // What is said of the encoder's ids the vocabulary lacks, at load and when one is decoded.
    std::shared_ptr<const platform::ml::VocabularyGaps> vocabularyGaps;

    static SenseVoiceModels downloadAndLoad(SenseVoiceEncoderPrecision precision,
                                            const DownloadProgressHandler& progressHandler = {},
                                            std::stop_token stop = {});
    static std::filesystem::path download(SenseVoiceEncoderPrecision precision, bool force = false,
                                          const DownloadProgressHandler& progressHandler = {}, std::stop_token stop = {});
    // Throws ASRError "SenseVoice model not found: <name>" for a model missing in both forms.
    static SenseVoiceModels load(const std::filesystem::path& from, SenseVoiceEncoderPrecision precision);
    static bool modelsExist(const std::filesystem::path& at, SenseVoiceEncoderPrecision precision);
    static std::set<std::string> requiredFiles(SenseVoiceEncoderPrecision precision);
    static std::filesystem::path defaultDirectory();
};

}  // namespace kestrune::asr
