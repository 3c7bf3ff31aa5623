// The fixed numbers of the StyleTTS2 pipeline.
#pragma once

#include <array>

namespace kestrune::tts {

struct StyleTTS2Constants {
    static constexpr int sampleRate = 24000;
    static constexpr int hopSamples = 300;
    static constexpr int tailTrimSamples = 50;
    static constexpr int defaultBertTokens = 57;
    static constexpr int melFilterSampleRate = 16000;
    static constexpr int melNFFT = 2048;
    static constexpr int melWinLength = 1200;
    static constexpr int melHopLength = 300;
    static constexpr int melNMels = 80;
    static constexpr float melLogEpsilon = 1e-5f;
    static constexpr float melLogMean = -4.0f;
    static constexpr float melLogStd = 4.0f;
    static constexpr int diffusionSteps = 5;
    static constexpr double sigmaMin = 0.0001;
    static constexpr double sigmaMax = 3.0;
    static constexpr double rhoSchedule = 9.0;
    static constexpr float defaultAlpha = 0.3f;
    static constexpr float defaultBeta = 0.7f;
    static constexpr int styleDim = 256;
    static constexpr int refSplit = 128;
    static constexpr bool applyHifiganAsrShift = true;
    // Padded token lengths of the bucket models, ascending.
    static constexpr std::array<int, 3> bucketTokenSizes = {64, 128, 256};
    // The largest bucket less the leading pad token.
    static constexpr int maxPhonemeChunkChars = bucketTokenSizes.back() - 1;
};

}  // namespace kestrune::tts
