// Fixed values of the Supertonic3 synthesizer: audio and latent geometry,
// style tensor shapes, text width, defaults and the languages it speaks.
#pragma once

#include <array>
#include <cstdint>
#include <string_view>

namespace kestrune::tts {

namespace Supertonic3Constants {

inline constexpr int64_t sampleRate = 44100;
inline constexpr int64_t baseChunkSize = 512;
inline constexpr int64_t chunkCompressFactor = 6;
inline constexpr int64_t latentDim = 24;
inline constexpr int64_t ttlStyleTokens = 50;
inline constexpr int64_t ttlStyleDim = 256;
inline constexpr int64_t dpStyleTokens = 8;
inline constexpr int64_t dpStyleDim = 16;
inline constexpr int64_t textEmbDim = 256;
inline constexpr int64_t textTFixed = 128;
inline constexpr int64_t defaultTotalSteps = 8;
// Far past where more steps change the sound; each step is a model run that cannot be stopped.
inline constexpr int64_t maxTotalSteps = 100;
inline constexpr float defaultSpeed = 1.05f;
inline constexpr float defaultSilenceDuration = 0.05f;
inline constexpr int64_t maxChunkLengthLatin = 70;
inline constexpr int64_t maxChunkLengthCJK = 57;

// In the order the unsupported-language message lists them.
inline constexpr std::array<std::string_view, 32> availableLanguages = {
    "en", "ko", "ja", "ar", "bg", "cs", "da", "de", "el", "es", "et", "fi", "fr", "hi", "hr", "hu",
    "id", "it", "lt", "lv", "nl", "pl", "pt", "ro", "ru", "sk", "sl", "sv", "tr", "uk", "vi", "na"};

inline constexpr std::array<std::string_view, 2> cjkLanguages = {"ko", "ja"};

// Exact, case-sensitive membership.
bool isAvailableLanguage(std::string_view code);
bool isCjkLanguage(std::string_view code);

}  // namespace Supertonic3Constants

}  // namespace kestrune::tts
