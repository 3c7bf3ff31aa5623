// Fixed numbers of the PocketTTS engine.
#pragma once

#include <cstdint>
#include <string_view>

namespace kestrune::tts::PocketTtsConstants {

inline constexpr int64_t audioSampleRate = 24000;
inline constexpr int64_t samplesPerFrame = 1920;  // 80 ms: 12.5 frames per second
inline constexpr int64_t latentDim = 32;
inline constexpr int64_t transformerDim = 1024;
inline constexpr int64_t vocabSize = 4001;
inline constexpr int64_t embeddingDim = 1024;
inline constexpr int64_t numLsdSteps = 8;
inline constexpr int64_t condPrefillMaxTokens = 256;
inline constexpr float temperature = 0.7f;
inline constexpr float eosThreshold = -4.0f;
inline constexpr int64_t extraFramesAfterDetection = 2;
inline constexpr int64_t shortTextWordThreshold = 5;
inline constexpr int64_t shortTextPadFrames = 3;
inline constexpr int64_t longTextExtraFrames = 1;
inline constexpr int64_t preferredTokensPerChunk = 50;
inline constexpr int64_t maxTokensPerChunk = 512;
inline constexpr int64_t kvCacheMaxLen = 512;
inline constexpr int64_t voicePromptLength = 125;
inline constexpr std::string_view defaultVoice = "alba";
inline constexpr std::string_view defaultModelsSubdirectory = "Models";

}  // namespace kestrune::tts::PocketTtsConstants
