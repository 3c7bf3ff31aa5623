// The acoustic configuration read from the model repository's "tts.json".
#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace kestrune::tts {

struct Supertonic3Config {
    struct AEConfig {
        int64_t sampleRate = 44100;
        int64_t baseChunkSize = 512;
        bool operator==(const AEConfig&) const = default;
    };
    struct TTLConfig {
        int64_t chunkCompressFactor = 6;
        int64_t latentDim = 24;
        bool operator==(const TTLConfig&) const = default;
    };

    AEConfig ae;
    TTLConfig ttl;

    static const Supertonic3Config defaults;

    // Every key required and an integer as written (44100.0 is not); other
    // keys ignored. Throws std::runtime_error naming what is wrong.
    static Supertonic3Config decode(const std::string& json);
    std::string encode() const;

    // Samples per latent frame and channels of the latent tensor.
    int64_t samplesPerLatentFrame() const { return ae.baseChunkSize * ttl.chunkCompressFactor; }
    int64_t latentChannels() const { return ttl.latentDim * ttl.chunkCompressFactor; }

    bool operator==(const Supertonic3Config&) const = default;
};

}  // namespace kestrune::tts
