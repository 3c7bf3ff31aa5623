// One phoneme chunk's token ids to 24 kHz samples: the encoder at its fixed 512 tokens, per-token
// durations from its log durations, the per-token statistics expanded over those frames with
// seeded Gaussian noise, the smallest bucket's synthesizer, then trim, edge fade and clamp.
//
//   VavazuzSynthesizer synthesizer(store, VavazuzVariant::nano);
//   auto samples = synthesizer.synthesize(VavazuzSymbols::intersperse(ids), 0.667f, 1.0f, seed);
//
// Runs on the caller's thread; it takes the models from the store and predicts outside the
// store's lock. Keeps no state between calls.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "kestrune/shared/model_options.hpp"
#include "kestrune/tts/vavazuz/assets/vavazuz_model_store.hpp"

namespace kestrune::tts {

// SplitMix64 feeding a single-precision Box-Muller transform; seed 0 means 0x9E3779B97F4A7C15.
class VavazuzGaussianNoise {
public:
    explicit VavazuzGaussianNoise(std::uint64_t seed);
    float next();

private:
    float uniform();

    std::uint64_t state_;
    std::optional<float> spare_;
};

class VavazuzSynthesizer {
public:
    VavazuzSynthesizer(std::shared_ptr<VavazuzModelStore> store, VavazuzVariant variant);

    // Throws VavazuzError: inputProcessingFailed (token count outside 1...512, speed outside
    // (0, maxSpeed], noise scale not finite, a duration past the integer range, zero total duration),
    // durationOverflow, notInitialized, predictionFailed (also for audio that is not finite),
    // and the store's load errors.
    std::vector<float> synthesize(const std::vector<std::int32_t>& tokens, float noiseScale, float speed,
                                  std::uint64_t noiseSeed) const;

    // Fades min(count / 2, 120) samples in and out; the first and last become 0.
    static void edgeFade(std::vector<float>& samples);

    const std::shared_ptr<VavazuzModelStore>& store() const { return store_; }

private:
    std::shared_ptr<VavazuzModelStore> store_;
    VavazuzVariant variant_;
};

}  // namespace kestrune::tts
