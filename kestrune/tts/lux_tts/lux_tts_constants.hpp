// The LuxTts engine's fixed numbers and the value every synthesis returns.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

namespace kestrune::tts {

namespace LuxTtsConstants {
inline constexpr int melSampleRate = 24000;
inline constexpr int outputSampleRate = 48000;
inline constexpr int nFFT = 1024;
inline constexpr int hopLength = 256;  // one feature frame per 256 samples at 24 kHz
inline constexpr int nMels = 100;
inline constexpr float logMelFloor = 1e-7f;
inline constexpr float featScale = 0.1f;  // log-mel to model features; generated features are × 10
inline constexpr int maxTokens = 256;     // prompt tokens + text tokens + one pad slot
inline constexpr int maxFrames = 1024;
inline constexpr int featDim = 100;
inline constexpr int numSteps = 4;
inline constexpr double tShift = 0.5;
inline constexpr float guidanceScale = 3.0f;
inline constexpr float defaultSpeed = 1.0f;
inline constexpr float targetRms = 0.1f;
inline constexpr double maxPromptSeconds = 5.0;
inline constexpr int maxPromptSamples = 120000;
inline constexpr std::array<int, 2> vocoderBuckets = {282, 555};
inline constexpr int hop48k = 512;
inline constexpr std::uint64_t defaultSeed = 42;
inline constexpr int continuationSpanTokens = 102;
inline constexpr int minimumSpanTokens = 8;
inline constexpr double maxPromptFramesPerToken = 12.0;
inline constexpr int spuriousPauseRetries = 3;
inline constexpr float pauseFloorDb = -45.0f;
inline constexpr double pauseMinimumSeconds = 0.08;
inline constexpr std::uint64_t continuationSeedStride = 64;
inline constexpr int continuationSpanFrameBudget = 468;
inline constexpr double continuationCrossfadeSeconds = 0.03;

static_assert(maxPromptSamples == static_cast<int>(maxPromptSeconds * melSampleRate));
static_assert(hop48k == hopLength * outputSampleRate / melSampleRate);
}  // namespace LuxTtsConstants

struct LuxTtsSynthesisResult {
    std::vector<float> samples;  // mono, nominally -1 ... 1
    int sampleRate = LuxTtsConstants::outputSampleRate;
    int promptFrames = 0;     // of the first span in a long-text synthesis
    int generatedFrames = 0;  // summed over all spans
    int featuresLength = 0;   // promptFrames + generatedFrames
    int redraws = 0;
    int residualPauses = 0;
};

}  // namespace kestrune::tts
