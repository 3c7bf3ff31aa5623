// Audio and model geometry shared by Kestrune's speech recognizers.
#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <string_view>

namespace kestrune {

struct ASRConstants {
    static constexpr int sampleRate = 16000;
    static constexpr double maxDurationSeconds = 15.0;       // longest audio one model call takes
    static constexpr int maxModelSamples = 240000;            // the same at 16 kHz
    static constexpr double minimumAudioDurationSeconds = 0.3;
    static constexpr int melHopSize = 160;                    // samples between mel frames (10 ms)
    static constexpr int encoderSubsampling = 8;              // mel frames per encoder frame
    static constexpr int samplesPerEncoderFrame = 1280;
    static constexpr double secondsPerEncoderFrame = 0.08;
    static constexpr int encoderHiddenSize = 1024;
    static constexpr int decoderHiddenSize = 640;
    static constexpr int standardOverlapFrames = 25;          // encoder frames, 2.0 s
    static constexpr int duplicateFrameTolerance = 25;        // encoder frames
    static constexpr double highWERThreshold = 0.15;
    static constexpr float minConfidence = 0.1f;
    static constexpr float maxConfidence = 1.0f;
    static constexpr std::string_view sentencePieceWordBoundary = "\u2581";
    static constexpr std::array<int, 3> punctuationTokens = {7883, 7956, 8020};
    static const std::set<std::string>& sentenceFinalPunctuation();

    // Encoder frames for a sample count, rounded up; none for a count of zero or less.
    static std::int64_t calculateEncoderFrames(std::int64_t sampleCount);
    // The shortest accepted audio at a sample rate, truncated toward zero.
    static int minimumRequiredSamples(int sampleRate);
    // Ids of tokens that are a sentence-final mark, alone or after one word mark or one space.
    static std::set<int> punctuationTokenIds(const std::map<int, std::string>& vocabulary);
};

}  // namespace kestrune
