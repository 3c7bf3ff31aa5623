// The starting noise of the Supertonic3 denoising loop and its frame mask, sized from the
// predicted durations. Stateless; any thread may call it.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace kestrune::tts {

namespace Supertonic3LatentSampler {

struct Dims {
    int64_t bsz = 0;
    int64_t channels = 0;
    int64_t length = 0;
};

struct Sample {
    std::vector<float> noisyLatent;  // bsz × channels × length, row-major
    std::vector<float> latentMask;   // bsz × length
    Dims dims;
};

// Uniform values in [0, 1).
using UniformSource = std::function<float()>;

// A fresh generator seeded from std::random_device: two sources give different noise.
UniformSource systemUniformSource();

// Standard normal noise (Box-Muller, u1 drawn first), zero beyond each item's own length.
// Every duration must be finite with duration × sampleRate below 2^31; otherwise throws
// Supertonic3Error::inferenceFailed for "duration_predictor".
Sample sampleNoisyLatent(const std::vector<float>& durations, int64_t sampleRate, int64_t baseChunkSize,
                         int64_t chunkCompress, int64_t latentDim, const UniformSource& rng = systemUniformSource());

// Samples covered by `seconds`, truncated toward zero (none for a negative time). A time that is
// not finite or reaches 2^31 samples throws inferenceFailed for `stage`, "unusable duration <s>".
int64_t sampleCount(float seconds, int64_t sampleRate, const std::string& stage);

// lengths.size() × maxLen values: row i is 1 for its first min(length, maxLen) positions, else 0.
std::vector<float> mask(const std::vector<int64_t>& lengths, int64_t maxLen);

}  // namespace Supertonic3LatentSampler

}  // namespace kestrune::tts
