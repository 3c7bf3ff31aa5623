// Fixed sizes, token ids, sampling defaults and languages of the multilingual Chatterbox
// model set. The Nano engine shares the error type and array support, not these values.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "kestrune/tts/chatterbox/chatterbox_languages.hpp"

namespace kestrune::tts::ChatterboxConstants {

inline constexpr int64_t sampleRate = 24000;
inline constexpr int64_t samplesPerMelFrame = 480;  // 50 mel frames per second
inline constexpr int64_t prefillLength = 256;
inline constexpr int64_t maxContext = 1024;
inline constexpr int64_t hiddenSize = 1024;
inline constexpr int64_t layerCount = 30;
inline constexpr int64_t kvHeads = 16;
inline constexpr int64_t headDim = 64;
inline constexpr int64_t condLength = 34;
inline constexpr int64_t textVocabSize = 2454;
inline constexpr int64_t startTextToken = 255;
inline constexpr int64_t stopTextToken = 0;
inline constexpr int64_t startSpeechToken = 6561;
inline constexpr int64_t stopSpeechToken = 6562;
inline constexpr int64_t speechVocabSize = 6561;
inline constexpr int64_t outputVocabSize = 8194;
inline constexpr int64_t flowTokenBucket = 500;
inline constexpr int64_t melFrameBucket = 1000;
inline constexpr int64_t hiftHarmonics = 9;
inline constexpr float cfgWeight = 0.5f;
inline constexpr float temperature = 0.8f;
inline constexpr float repetitionPenalty = 2.0f;
inline constexpr float minP = 0.05f;
inline constexpr float topP = 1.0f;
inline constexpr int64_t maxNewTokens = 1000;
inline const std::string defaultLanguage = "en";
inline const std::string defaultVoice = "default";

// The requested code lower-cased, which the tokenizer then receives; throws
// ChatterboxError::unsupportedLanguage with that code when it is not supported.
std::string checkedLanguage(std::string_view code);

}  // namespace kestrune::tts::ChatterboxConstants
