// Kestrune's Cohere Transcribe recognizer: 16 kHz mono samples to text in one of 14 languages.
// Each 35 s window runs the log-mel front end (fitted to 3,500 frames), the encoder, and a greedy
// decoder whose key-value cache lives outside the model (16 arrays in, 16 "_out" arrays back,
// fed to the next step without copying). transcribe() takes the first window; transcribeLong()
// covers any length with windows every 30 s joined at their overlap. The models come from
// folders the caller names and travel with each call; the pipeline keeps nothing between calls,
// so calls may run at once on several threads.
//
//   auto models = CoherePipeline::loadModels(dir, dir, dir, CoherePipeline::DecoderVariant::v2,
//                                            platform::ml::ComputeUnits::all);
//   CoherePipeline pipeline(std::make_shared<CohereMelSpectrogram>(melConfig));
//   auto result = pipeline.transcribe(samples, models, CohereAsrConfig::Language::english, 96, 1.1f, 3);
#pragma once

#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "kestrune/asr/cohere/cohere_asr_config.hpp"
#include "kestrune/asr/cohere/cohere_mel_spectrogram.hpp"
#include "kestrune/shared/app_logger.hpp"
#include "platform/ml/model.hpp"
#include "platform/ml/vocabulary_gaps.hpp"

namespace kestrune::asr {

class CoherePipeline {
public:
    enum class DecoderVariant { v2, v1 };
    static std::string_view compiledFileName(DecoderVariant variant);
    // v2 masks all 108 cache positions at every step; v1's mask grows by one position per step.
    static bool usesStaticSelfMask(DecoderVariant variant) { return variant == DecoderVariant::v2; }
    static std::string_view variantName(DecoderVariant variant) { return variant == DecoderVariant::v2 ? "v2" : "v1"; }

    struct LoadedModels {
        std::shared_ptr<platform::ml::Model> encoder;
        std::shared_ptr<platform::ml::Model> decoder;
        std::map<std::int64_t, std::string> vocabulary;
        // What is said of the decoder's ids the vocabulary lacks, at load and when one is decoded.
        std::shared_ptr<const platform::ml::VocabularyGaps> vocabularyGaps;
        DecoderVariant decoderVariant = DecoderVariant::v2;
    };

    struct TranscriptionResult {
        std::string text;
        std::vector<std::int64_t> tokenIds;  // without prompt and end token
        double encoderSeconds = 0;
        double decoderSeconds = 0;
        double totalSeconds = 0;
    };

    static constexpr std::int64_t fixedMelFrames = 3500;
    static constexpr std::int64_t encoderFramesPerWindow = 438;

    // Throws CohereAsrError for a mel extractor with fewer than the encoder's 128 bins.
    explicit CoherePipeline(std::shared_ptr<const CohereMelSpectrogram> mel);

    // The decoder path is tested before anything loads; load errors pass on.
    static LoadedModels loadModels(const std::filesystem::path& encoderDir, const std::filesystem::path& decoderDir,
                                   const std::filesystem::path& vocabDir, DecoderVariant decoderVariant,
                                   platform::ml::ComputeUnits computeUnits);

    // The first 35 s only.
    TranscriptionResult transcribe(std::span<const float> audio, const LoadedModels& models,
                                   CohereAsrConfig::Language language, int maxNewTokens, float repetitionPenalty,
                                   int noRepeatNgram) const;
    TranscriptionResult transcribeLong(std::span<const float> audio, const LoadedModels& models,
                                       CohereAsrConfig::Language language, int maxNewTokens, float repetitionPenalty,
                                       int noRepeatNgram) const;

    // [start, end) of the windows of transcribeLong.
    static std::vector<std::pair<std::int64_t, std::int64_t>> longWindows(std::int64_t sampleCount);
    static std::int64_t encoderValidFrames(std::int64_t featureLength, std::int64_t encoderSeqLen,
                                           std::int64_t melFrames, std::int64_t encoderFrames);

    // Model set and text.
    static std::map<std::int64_t, std::string> loadVocabulary(const std::filesystem::path& vocabDir);
    static std::string convertTokensToText(const std::vector<std::int64_t>& tokens,
                                           const std::map<std::int64_t, std::string>& vocabulary);
    // convertTokensToText() with the models' vocabulary, saying each id it has no piece for.
    static std::string textOf(const std::vector<std::int64_t>& tokens, const LoadedModels& models);
    static std::optional<std::uint8_t> parseByteFallback(std::string_view piece);

    // The cache-external decoder over one window's encoder output.
    std::vector<std::int64_t> decodeCacheExternal(const platform::ml::MultiArray& encoderHidden,
                                                  std::int64_t encoderValidFrames, CohereAsrConfig::Language language,
                                                  int maxNewTokens, float repetitionPenalty, int noRepeatNgram,
                                                  const platform::ml::Model& decoder, bool useStaticSelfMask) const;
    static platform::ml::MultiArray buildCrossAttentionMask(std::int64_t encoderSeqLen, std::int64_t encoderValid,
                                                            platform::ml::MultiArrayDataType dtype);
    static platform::ml::MultiArray buildSelfAttentionMask(std::int64_t step, bool useStatic,
                                                           platform::ml::MultiArrayDataType dtype);
    static void zeroFill(const platform::ml::MultiArray& array);
    static std::vector<float> copyLogitsFloat32(const platform::ml::MultiArray& array);
    static void applyRepetitionPenalty(std::vector<float>& scores, const std::vector<std::int64_t>& history,
                                       float penalty);
    static void applyNoRepeatNgram(std::vector<float>& scores, const std::vector<std::int64_t>& history, int n);

private:
    // The one log category of the pipeline, whatever part of it writes.
    static const AppLogger& logger();

    struct WindowResult {
        std::vector<std::int64_t> tokens;
        double encoderSeconds = 0, decoderSeconds = 0;
    };
    WindowResult transcribeWindow(std::span<const float> audio, const LoadedModels& models,
                                  CohereAsrConfig::Language language, int maxNewTokens, float repetitionPenalty,
                                  int noRepeatNgram) const;
    std::pair<platform::ml::MultiArray, std::int64_t> runEncoder(const std::vector<std::vector<float>>& paddedMel,
                                                                 std::int64_t featureLength,
                                                                 const platform::ml::Model& encoder) const;

    std::shared_ptr<const CohereMelSpectrogram> melExtractor_;
};

}  // namespace kestrune::asr
