// Turns one to ten seconds of a speaker's audio into a PocketTTS voice through the Mimi encoder,
// and saves and loads such voices: a headerless run of little-endian floats, 1024 per frame,
// 1 to 125 frames. Stateless; any thread may call it.
//
//   auto voice = PocketTtsVoiceCloner::cloneVoice(PocketTtsVoiceCloner::loadAudio("me.wav"), *encoder, std::nullopt);
//   PocketTtsVoiceCloner::saveVoice(voice, "me.voice");
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <vector>

#include "kestrune/tts/pocket_tts/assets/pocket_tts_voice_data.hpp"
#include "platform/ml/model.hpp"

namespace kestrune::tts {

struct PocketTtsVoiceCloner {
    static constexpr int64_t sampleRate = 24000;
    static constexpr int64_t frameSize = 1920;
    static constexpr int64_t encoderInputSamples = 240000;
    static constexpr int64_t maxVoiceFrames = 125;
    static constexpr double minDurationSeconds = 1.0;
    static constexpr double maxDurationSeconds = 10.0;

    // Maps encoder frames into the space a language pack expects: both 1024 x 32, row-major.
    struct SpeakerProjection {
        std::vector<float> encoderRecoverPinv;
        std::vector<float> targetProj;
    };

    // Mono 24 kHz samples of any audio file; PocketTTSError::processingFailed when it cannot be
    // read or holds nothing.
    static std::vector<float> loadAudio(const std::filesystem::path& file);
    static PocketTtsVoiceData cloneVoice(const std::filesystem::path& audioFile, const platform::ml::Model& encoder,
                                         const std::optional<SpeakerProjection>& projection);
    static PocketTtsVoiceData cloneVoice(const std::vector<float>& samples, const platform::ml::Model& encoder,
                                         const std::optional<SpeakerProjection>& projection);

    static void saveVoice(const PocketTtsVoiceData& voice, const std::filesystem::path& file);
    static PocketTtsVoiceData loadVoice(const std::filesystem::path& file);

    // The first `frames` frames of batch 0 of a [batch, T, D] output, dense and frame-major.
    static std::vector<float> extractConditioning(const platform::ml::MultiArray& output, int64_t frames, int64_t embDim);
    static std::vector<float> reproject(const std::vector<float>& conditioning, int64_t frames,
                                        const SpeakerProjection& projection);
};

}  // namespace kestrune::tts
