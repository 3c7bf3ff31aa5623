// What a synthesizer hands back: the samples and the rate they play at, by default the
// model's own.
#pragma once

#include <cstdint>
#include <vector>

namespace kestrune::tts {

template <int64_t ModelRate>
struct SynthesizedAudio {
    std::vector<float> samples;
    int64_t sampleRate = ModelRate;
};

}  // namespace kestrune::tts
