#include "kestrune/tts/pocket_tts/pocket_tts_voice_cloner.hpp"

#include <cblas.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <fstream>

#include "kestrune/shared/app_logger.hpp"
#include "kestrune/shared/audio_converter.hpp"
#include "kestrune/tts/pocket_tts/pocket_tts_constants.hpp"
#include "kestrune/tts/pocket_tts_error.hpp"
#include "platform/base/error_description.hpp"
#include "platform/base/file_io.hpp"
#include "platform/base/number_description.hpp"
#include "platform/ml/float16.hpp"

namespace kestrune::tts {

namespace fs = std::filesystem;
using platform::ml::MultiArray;
using platform::ml::MultiArrayDataType;

namespace {

const AppLogger& pocketTtsVoiceClonerLogger() {
    static const AppLogger instance("PocketTtsVoiceCloner");
    return instance;
}

}  // namespace

std::vector<float> PocketTtsVoiceCloner::loadAudio(const fs::path& file) {
    try {
        const AudioConverter converter(static_cast<double>(sampleRate));
        auto samples = converter.resampleAudioFile(file);
        if (samples.empty()) throw PocketTTSError::processingFailed("Audio file contains no samples");
        return samples;
    } catch (...) {
        throw PocketTTSError::processingFailed("Failed to load audio file: " + platform::describe(std::current_exception()));
    }
}

PocketTtsVoiceData PocketTtsVoiceCloner::cloneVoice(const fs::path& audioFile, const platform::ml::Model& encoder,
                                                    const std::optional<SpeakerProjection>& projection) {
    return cloneVoice(loadAudio(audioFile), encoder, projection);
}

PocketTtsVoiceData PocketTtsVoiceCloner::cloneVoice(const std::vector<float>& samples, const platform::ml::Model& encoder,
                                                    const std::optional<SpeakerProjection>& projection) {
    const auto n = int64_t(samples.size());
    const double duration = double(n) / double(sampleRate);
    if (duration < minDurationSeconds) {
        throw PocketTTSError::processingFailed("Audio too short for voice cloning: " +
                                               platform::fixedText(duration, 1) + "s (minimum 1.0s required)");
    }
    const int64_t k = std::min(n, encoderInputSamples);
    MultiArray audio({1, 1, encoderInputSamples}, MultiArrayDataType::Float32);
    std::memcpy(audio.data<float>(), samples.data(), size_t(k) * sizeof(float));
    pocketTtsVoiceClonerLogger().info("Encoding " + std::to_string(n) + " samples (" +
                                      platform::fixedText(duration, 1) + "s) padded/truncated to " +
                                      std::to_string(encoderInputSamples));

    const auto outputs = encoder.prediction(platform::ml::DictionaryFeatureProvider{{"audio", audio}});
    const auto value = outputs->featureValue("conditioning");
    const MultiArray* conditioningArray = value ? value->multiArrayValue() : nullptr;
    if (conditioningArray == nullptr) throw PocketTTSError::processingFailed("Failed to get conditioning output from encoder");
    if (conditioningArray->shape().size() < 3) {
        throw PocketTTSError::processingFailed("Encoder conditioning output has fewer than 3 dimensions");
    }
    const int64_t t = conditioningArray->shape()[1];
    const int64_t d = conditioningArray->shape()[2];
    const int64_t frames = std::min((k + frameSize - 1) / frameSize, t);
    pocketTtsVoiceClonerLogger().info("Encoded to " + std::to_string(t) + " frames, using " + std::to_string(frames));

    auto conditioning = extractConditioning(*conditioningArray, frames, d);
    if (int64_t(conditioning.size()) != frames * d) {
        throw PocketTTSError::processingFailed("Conditioning extraction mismatch: got " + std::to_string(conditioning.size()) +
                                               ", expected " + std::to_string(frames * d));
    }
    if (projection) conditioning = reproject(conditioning, frames, *projection);

    PocketTtsVoiceData voice;
    voice.audioPrompt = std::move(conditioning);
    voice.promptLength = frames;
    return voice;
}

std::vector<float> PocketTtsVoiceCloner::extractConditioning(const MultiArray& output, int64_t frames, int64_t embDim) {
    const auto& strides = output.strides();
    const int64_t frameStride = strides.size() >= 3 ? strides[1] : embDim;
    const int64_t valueStride = strides.size() >= 3 ? strides[2] : 1;
    const bool contiguous = valueStride == 1 && frameStride == embDim;
    const int64_t count = frames * embDim;
    std::vector<float> values(size_t(std::max<int64_t>(count, 0)));
    if (count <= 0) return values;
    // Never read past the array, whatever its strides claim.
    const int64_t farthest = (frames - 1) * frameStride + (embDim - 1) * valueStride;
    if (frames > output.shape()[1] || embDim > output.shape()[2] || farthest >= output.extent()) {
        throw PocketTTSError::processingFailed("Conditioning extraction mismatch: got " + std::to_string(output.count()) +
                                               ", expected " + std::to_string(count));
    }
    if (output.dataType() == MultiArrayDataType::Float16) {
        const auto* half = static_cast<const uint16_t*>(output.dataPointer());
        if (contiguous) {
            platform::ml::convertHalfToFloat(half, values.data(), size_t(count));
        } else {
            for (int64_t f = 0; f < frames; ++f) {
                for (int64_t v = 0; v < embDim; ++v) {
                    values[size_t(f * embDim + v)] = platform::ml::halfBitsToFloat(half[f * frameStride + v * valueStride]);
                }
            }
        }
    } else if (output.dataType() == MultiArrayDataType::Float32) {
        const auto* source = output.data<float>();
        if (contiguous) {
            std::memcpy(values.data(), source, size_t(count) * sizeof(float));
        } else {
            for (int64_t f = 0; f < frames; ++f) {
                for (int64_t v = 0; v < embDim; ++v) values[size_t(f * embDim + v)] = source[f * frameStride + v * valueStride];
            }
        }
    } else {
        // Other element types are converted value by value.
        for (int64_t f = 0; f < frames; ++f) {
            for (int64_t v = 0; v < embDim; ++v) values[size_t(f * embDim + v)] = float(output.valueAt({0, f, v}));
        }
    }
    return values;
}

std::vector<float> PocketTtsVoiceCloner::reproject(const std::vector<float>& conditioning, int64_t frames,
                                                   const SpeakerProjection& projection) {
    const int64_t matrix = PocketTtsConstants::embeddingDim * PocketTtsConstants::latentDim;
    if (int64_t(conditioning.size()) != frames * PocketTtsConstants::embeddingDim || int64_t(projection.encoderRecoverPinv.size()) != matrix ||
        int64_t(projection.targetProj.size()) != matrix) {
        throw PocketTTSError::processingFailed("Speaker projection needs " + std::to_string(frames * PocketTtsConstants::embeddingDim) +
                                               " conditioning values and two matrices of " + std::to_string(matrix));
    }
    std::vector<float> latent(size_t(frames * PocketTtsConstants::latentDim));
    std::vector<float> result(size_t(frames * PocketTtsConstants::embeddingDim));
    if (frames == 0) return result;
    cblas_sgemm(CblasRowMajor, CblasNoTrans, CblasNoTrans, int(frames), int(PocketTtsConstants::latentDim), int(PocketTtsConstants::embeddingDim), 1.f,
                conditioning.data(), int(PocketTtsConstants::embeddingDim), projection.encoderRecoverPinv.data(), int(PocketTtsConstants::latentDim), 0.f,
                latent.data(), int(PocketTtsConstants::latentDim));
    cblas_sgemm(CblasRowMajor, CblasNoTrans, CblasTrans, int(frames), int(PocketTtsConstants::embeddingDim), int(PocketTtsConstants::latentDim), 1.f, latent.data(),
                int(PocketTtsConstants::latentDim), projection.targetProj.data(), int(PocketTtsConstants::latentDim), 0.f, result.data(), int(PocketTtsConstants::embeddingDim));
    return result;
}

void PocketTtsVoiceCloner::saveVoice(const PocketTtsVoiceData& voice, const fs::path& file) {
    std::string bytes;
    bytes.reserve(voice.audioPrompt.size() * 4);
    for (float value : voice.audioPrompt) {
        uint32_t bits;
        std::memcpy(&bits, &value, 4);
        for (int shift = 0; shift < 32; shift += 8) bytes.push_back(char((bits >> shift) & 0xff));
    }
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), std::streamsize(bytes.size()));
    out.close();
    if (!out) {
        throw fs::filesystem_error("Failed to write voice file", file,
                                   std::error_code(errno ? errno : EIO, std::generic_category()));
    }
    pocketTtsVoiceClonerLogger().info("Saved voice to " + file.filename().string() + " (" + std::to_string(bytes.size() / 1024) + " KB)");
}

PocketTtsVoiceData PocketTtsVoiceCloner::loadVoice(const fs::path& file) {
    const std::string bytes = platform::readRegularFile(file);
    const auto size = int64_t(bytes.size());
    const int64_t values = size / 4;
    if (size < 4 || values % PocketTtsConstants::embeddingDim != 0) {
        throw PocketTTSError::processingFailed("Invalid voice file size: " + std::to_string(size) +
                                               " bytes (not divisible by embedding dim 1024)");
    }
    const int64_t frames = values / PocketTtsConstants::embeddingDim;
    if (frames > maxVoiceFrames) {
        throw PocketTTSError::processingFailed("Voice file too large: " + std::to_string(frames) + " frames (max 125)");
    }
    PocketTtsVoiceData voice;
    voice.audioPrompt.resize(size_t(values));
    for (int64_t i = 0; i < values; ++i) {
        uint32_t bits = 0;
        for (int b = 0; b < 4; ++b) bits |= uint32_t(uint8_t(bytes[size_t(i * 4 + b)])) << (8 * b);
        std::memcpy(&voice.audioPrompt[size_t(i)], &bits, 4);
    }
    voice.promptLength = frames;
    pocketTtsVoiceClonerLogger().info("Loaded voice from " + file.filename().string() + ": " + std::to_string(frames) + " frames (" +
                  std::to_string(size / 1024) + " KB)");
    return voice;
}

}  // namespace kestrune::tts
