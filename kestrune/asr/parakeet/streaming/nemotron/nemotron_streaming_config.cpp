#include "kestrune/asr/parakeet/streaming/nemotron/nemotron_streaming_config.hpp"

#include <cmath>
#include <cstdint>

#include <nlohmann/json.hpp>

#include "kestrune/shared/asr_error.hpp"
#include "kestrune/shared/json_file.hpp"
#include "platform/base/file_io.hpp"
#include "platform/ml/tensor.hpp"

namespace kestrune::asr {

namespace {

// An integral JSON number, however it is written (2240 or 2240.0).
std::optional<std::int64_t> integral(const nlohmann::json& value) {
    if (value.is_number_integer()) {
        // 2^63 and past would wrap to a negative count.
        if (value.is_number_unsigned() && value.get<std::uint64_t>() > std::uint64_t(INT64_MAX)) return std::nullopt;
        return value.get<std::int64_t>();
    }
    if (value.is_number_float()) {
        const double number = value.get<double>();
        if (std::isfinite(number) && std::floor(number) == number && std::abs(number) < 9.0e18)
            return std::int64_t(number);
    }
    return std::nullopt;
}

}  // namespace

NemotronStreamingConfig NemotronStreamingConfig::read(const std::filesystem::path& metadataFile) {
    const auto json = readJsonFile(metadataFile);
    if (!json.is_object()) throw ASRError::processingFailed("Invalid metadata.json format");
    NemotronStreamingConfig config;
    const auto number = [&](const char* key, std::int64_t fallback) {
        const auto found = json.find(key);
        if (found == json.end()) return fallback;
        return integral(*found).value_or(fallback);
    };
    const auto shape = [&](const char* key, const std::vector<std::int64_t>& fallback) {
        const auto found = json.find(key);
        if (found == json.end() || !found->is_array()) return fallback;
        std::vector<std::int64_t> dimensions;
        for (const auto& element : *found) {
            const auto value = integral(element);
            if (!value) return fallback;
            dimensions.push_back(*value);
        }
        return dimensions;
    };
    config.sampleRate = number("sample_rate", 16000);
    config.melFeatures = number("mel_features", 128);
    config.chunkMelFrames = number("chunk_mel_frames", 112);
    // A chunk of at least one frame, whose samples are countable.
    if (config.chunkMelFrames < 1 || config.chunkMelFrames > INT64_MAX / 160) throw ASRError::processingFailed("Invalid metadata.json format");
    config.chunkMs = number("chunk_ms", 1120);
    config.preEncodeCache = number("pre_encode_cache", 9);
    config.totalMelFrames = number("total_mel_frames", 121);
    config.vocabSize = number("vocab_size", 1024);
    config.blankIdx = number("blank_idx", 1024);
    config.encoderDim = number("encoder_dim", 1024);
    config.decoderHidden = number("decoder_hidden", 640);
    config.decoderLayers = number("decoder_layers", 2);
    config.cacheChannelShape = shape("cache_channel_shape", {1, 24, 70, 1024});
    config.cacheTimeShape = shape("cache_time_shape", {1, 24, 1024, 8});
    requireUsableNemotronSizes("Invalid metadata.json format", config.melFeatures, config.chunkMelFrames,
                               config.totalMelFrames, config.preEncodeCache, config.encoderDim, config.decoderHidden,
                               config.decoderLayers);
    return config;
}

void requireNemotronInputShape(const platform::ml::Model& model, const std::string& modelName, const std::string& input,
                               const std::vector<std::int64_t>& shape, const std::string& stated,
                               const std::filesystem::path& metadata) {
    const auto* feature = model.modelDescription().input(input);
    if (!feature || !feature->multiArrayConstraint || feature->multiArrayConstraint->accepts(shape)) return;
    throw ASRError::processingFailed(metadata.string() + ": " + stated + " gives " + platform::ml::shapeText(shape) +
                                     ", which the " + modelName + "'s \"" + input + "\" input does not take");
}

void requireNemotronChunkFits(std::int64_t chunkMelFrames, std::int64_t totalMelFrames, std::int64_t preEncodeCache,
                              const std::filesystem::path& metadata) {
    if (chunkMelFrames <= totalMelFrames - preEncodeCache) return;
    throw ASRError::processingFailed(metadata.string() + ": \"chunk_mel_frames\" " + std::to_string(chunkMelFrames) +
                                     " does not fit in \"total_mel_frames\" " + std::to_string(totalMelFrames) +
                                     " after \"pre_encode_cache\" " + std::to_string(preEncodeCache));
}

void requireUsableNemotronSizes(const std::string& format, std::int64_t melFeatures, std::int64_t chunkMelFrames,
                                std::int64_t totalMelFrames, std::int64_t preEncodeCache, std::int64_t encoderDim,
                                std::int64_t decoderHidden, std::int64_t decoderLayers) {
    const auto require = [&](bool holds, const char* key, std::int64_t value) {
        if (!holds)
            throw ASRError::processingFailed(format + ": \"" + key + "\" " + std::to_string(value) + " is out of range");
    };
    require(melFeatures >= 1, "mel_features", melFeatures);
    require(chunkMelFrames >= 1, "chunk_mel_frames", chunkMelFrames);
    require(totalMelFrames >= 1, "total_mel_frames", totalMelFrames);
    require(preEncodeCache >= 0 && preEncodeCache <= totalMelFrames, "pre_encode_cache", preEncodeCache);
    require(encoderDim >= 1, "encoder_dim", encoderDim);
    require(decoderHidden >= 1, "decoder_hidden", decoderHidden);
    require(decoderLayers >= 1, "decoder_layers", decoderLayers);
}

}  // namespace kestrune::asr
