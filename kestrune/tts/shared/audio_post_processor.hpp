// Small in-place filters for synthesized mono speech at any sample rate: a first-order
// high-pass against rumble, a high-shelf de-esser, a first-order low-pass, and the chain of the
// three with fixed corners. Single-precision arithmetic throughout; each call starts from a
// fresh filter state. Pure; any thread may call them on its own buffer.
//
//   AudioPostProcessor::removeRumble(samples, 24000, 80);
#pragma once

#include <vector>

namespace kestrune::tts {

struct AudioPostProcessor {
    // Buffers shorter than 2 samples (3 for deEss) come back unchanged; arguments are not checked.
    static void removeRumble(std::vector<float>& samples, float sampleRate, float cutoffHz);
    static void smoothHighFrequencies(std::vector<float>& samples, float sampleRate, float cutoffHz);
    // A negative gain cuts above about the corner, 0 passes, a positive one boosts.
    static void deEss(std::vector<float>& samples, float sampleRate, float cutoffHz, float reductionDb);
    // Rumble at 80 Hz; de-essing at 6 kHz when deEssAmount < 0; smoothing at 10 kHz when asked.
    static void applyTtsPostProcessing(std::vector<float>& samples, float sampleRate, float deEssAmount, bool smoothing);
};

}  // namespace kestrune::tts
