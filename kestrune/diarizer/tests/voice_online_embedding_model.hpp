// The online diarizer's test models in the real compiled format, on its frame grid: windows of
// 991 samples every 270 (589 frames in 160,000 samples), each projected onto every voice's
// cos/sin kernel by a strided convolution and squared into the voice's energy (1.0 for a
// 0.5-amplitude tone).
// - Segmentation: "audio" [1, 1, 160000] to "segments" [1, 589, 7]: silence logit 5, 10 x the
//   energy of voice v for class v + 1, -100 for the pair classes; with `pairClasses`, a pair
//   class gets 10 x the sum of its two voices' energies - 5, so two voices at once decode as
//   their pair and one voice alone as itself.
// - Embedding: "waveform" [3, 160000] and "mask" [3, 589] to "embedding" [1, 256]: row 0's
//   energies weighted by row 0 of the mask, scaled to sum 1, times the voice embedding matrix,
//   so a pure voice v gives voiceEmbedding(v).
#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>

#include "platform/ml/model.hpp"

namespace kestrune::diarizer::testing {

constexpr std::int64_t onlineMaskFrames = 589;

std::shared_ptr<platform::ml::Model> voiceOnlineSegmentationModel(const std::filesystem::path& folder,
                                                                  const std::string& name = "OnlineSegmentation",
                                                                  bool pairClasses = false);
std::shared_ptr<platform::ml::Model> voiceOnlineEmbeddingModel(const std::filesystem::path& folder,
                                                               const std::string& name = "OnlineEmbedding");

}  // namespace kestrune::diarizer::testing
