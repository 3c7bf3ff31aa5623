// Tiny StyleTTS2 stage folders in the real compiled format, with the stages' feature names and
// shapes and outputs whose values follow their inputs (so noise, style and tokens reach the
// samples): text encoder 4 channels, BERT 8 + 4 channels, style vectors of 256, a duration
// predictor whose logits give every token `framesPerToken` frames, the pitch/energy/harmonic
// stage 300 harmonic samples per frame, the first decoder 512 × 2F and the last decoder 150
// samples per decoder frame, so 300 per frame.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>

namespace kestrune::tts::testing {

struct TinyStyleTTS2Stages {
    int framesPerToken = 2;
    // Ways to break the stages' contract.
    bool thirdDurationOutput = false;       // the duration predictor lists three outputs
    bool flatDurationLogits = false;        // logits of rank 2
    int styleLength = 256;                  // the sampler's style vector
    std::int64_t decoderPreChannels = 512;  // the first decoder's channels
    std::optional<int> waveformSamples;     // a fixed waveform length, whatever the frames
};

// The eight default bundles in `repository`.
void writeStyleTTS2Stages(const std::filesystem::path& repository, const TinyStyleTTS2Stages& stages = {});
// The BERT and sampler bundles of bucket `t`; `encoderLength` replaces the BERT encoder
// output's length (T otherwise) and `encoderChannels` its channels.
void writeStyleTTS2Bucket(const std::filesystem::path& repository, int t,
                          std::optional<int> encoderLength = std::nullopt, int encoderChannels = 4);

}  // namespace kestrune::tts::testing
