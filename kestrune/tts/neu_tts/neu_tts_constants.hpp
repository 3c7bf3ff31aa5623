// Fixed numbers, standard sampling values, speakers and emotions of the NeuTts synthesizer.
#pragma once

#include <array>
#include <cstdint>
#include <string_view>

namespace kestrune::tts::NeuTtsConstants {

inline constexpr int64_t sampleRate = 24000;
inline constexpr int64_t hopLength = 480;  // samples per codec code
inline constexpr int64_t codebookSize = 65536;
inline constexpr int64_t prefillLength = 768;
inline constexpr int64_t maxContext = 2048;  // generation stops at position 2047
inline constexpr int64_t maxCodecCodes = 2000;
inline constexpr float temperature = 1.0f;
inline constexpr int64_t topK = 50;
inline constexpr int64_t minNewTokens = 50;
inline constexpr std::array<std::string_view, 4> speakers{"emily", "paul", "sophie", "steven"};
inline constexpr std::array<std::string_view, 7> emotions{"angry",   "disgusted", "fearful",  "happy",
                                                          "neutral", "sad",       "surprised"};
inline constexpr std::string_view defaultSpeaker = "emily";
inline constexpr std::string_view defaultEmotion = "neutral";
inline constexpr int64_t layerCount = 28;
inline constexpr int64_t kvHeads = 4;
inline constexpr int64_t headDim = 128;
inline constexpr int64_t layerElements = kvHeads * maxContext * headDim;  // 1,048,576

}  // namespace kestrune::tts::NeuTtsConstants
