// The numeric glue between the StyleTTS2 stages, on flat row-major float arrays: durations from
// the duration logits, the token-to-frame alignment and its product, transposition, the
// one-frame shift before the decoder and the style blend.
#pragma once

#include <cstdint>
#include <utility>
#include <vector>

#include "platform/ml/multi_array.hpp"

namespace kestrune::tts::StyleTTS2GlueOps {

// One duration per token of [1, T, C] logits: the rounded sum of their sigmoids, at least 1.
// Throws StyleTTS2Error::invalidTensorShape for another rank and inferenceFailed for a sum that
// is not finite.
std::vector<std::int64_t> roundDurations(const platform::ml::MultiArray& logits);
// N × totalFrames, row i holding 1 over token i's frames.
std::pair<std::vector<float>, std::int64_t> buildAlignmentMatrix(const std::vector<std::int64_t>& durations);
// (channels × realN) · (realN × totalFrames).
std::vector<float> matmulAligned(const std::vector<float>& features, std::int64_t channels, std::int64_t realN,
                                 const std::vector<float>& alignment, std::int64_t totalFrames);
std::vector<float> transposeLast2D(const std::vector<float>& values, std::int64_t rows, std::int64_t cols);
// Each channel one frame later: the first frame repeated, the last dropped.
std::vector<float> hifiganShift(const std::vector<float>& values, std::int64_t channels, std::int64_t frames);
// (ref128, s128): alpha blends the acoustic half, beta the prosodic half.
std::pair<std::vector<float>, std::vector<float>> blendStyle(const std::vector<float>& sPred256,
                                                             const std::vector<float>& refS256, float alpha,
                                                             float beta);

}  // namespace kestrune::tts::StyleTTS2GlueOps
