// Fixed sizes, token ids, limits and sampling values of the Chatterbox Nano engine, and what its
// output capacity selects: the flow model's token width N, the vocoder's mel width 2N, the model
// files and the generation budget. Plain values.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "kestrune/shared/model_options.hpp"

namespace kestrune::tts {

namespace ChatterboxNanoConstants {

inline constexpr int64_t sampleRate = 24000;
inline constexpr int64_t samplesPerMelFrame = 480;
inline constexpr int64_t prefillLength = 512;
inline constexpr int64_t maxContext = 1536;
inline constexpr int64_t hiddenSize = 768;
inline constexpr int64_t layerCount = 12;
inline constexpr int64_t kvHeads = 12;
inline constexpr int64_t headDim = 64;
inline constexpr int64_t textVocabSize = 50276;
inline constexpr int64_t startSpeechToken = 6561;
inline constexpr int64_t stopSpeechToken = 6562;
inline constexpr int64_t speechVocabSize = 6561;
inline constexpr int64_t outputVocabSize = 6563;
inline constexpr int64_t silenceToken = 4299;
inline constexpr int64_t silenceTokenCount = 3;
inline constexpr int64_t flowTokenBucket = 500;
inline constexpr int64_t melFrameBucket = 1000;
inline constexpr int64_t hiftHarmonics = 9;
inline constexpr float temperature = 0.8f;
inline constexpr int64_t topK = 1000;
inline constexpr float topP = 0.95f;
inline constexpr float repetitionPenalty = 1.2f;
inline constexpr int64_t maxNewTokens = 1000;
inline const std::string defaultVoice = "default";

}  // namespace ChatterboxNanoConstants

inline constexpr std::array<ChatterboxNanoOutputCapacity, 2> allChatterboxNanoOutputCapacities = {
    ChatterboxNanoOutputCapacity::standard, ChatterboxNanoOutputCapacity::extended};
// Only the exact raw value matches.
std::optional<ChatterboxNanoOutputCapacity> chatterboxNanoOutputCapacity(std::string_view rawValue);
// 500 or 1000 tokens; the mel width is twice that.
int64_t flowTokenBucket(ChatterboxNanoOutputCapacity capacity);
int64_t melFrameBucket(ChatterboxNanoOutputCapacity capacity);
std::string_view flowModelFile(ChatterboxNanoOutputCapacity capacity);
std::string_view vocoderModelFile(ChatterboxNanoOutputCapacity capacity);
// Speech codes one call may generate: N − prompt codes − 3 silence codes, never below 0.
int64_t generationBudget(ChatterboxNanoOutputCapacity capacity, int64_t promptTokens);

}  // namespace kestrune::tts
