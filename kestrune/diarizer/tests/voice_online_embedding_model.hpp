// The online diarizer's embedding test model in the real compiled format: "waveform" [3, 160000]
// and "mask" [3, 625] in, "embedding" [1, 256] out. Row 0 of the waveform is cut into 625 frames
// of 256 samples and turned into the three voices' energies (1.0 for a 0.5-amplitude tone);
// row 0 of the mask weights them, the pooled energies are scaled to sum 1 and multiplied by the
// voice embedding matrix, so a pure voice v gives voiceEmbedding(v).
#pragma once

#include <filesystem>
#include <memory>
#include <string>

#include "platform/ml/model.hpp"

namespace kestrune::diarizer::testing {

constexpr std::int64_t onlineMaskFrames = 625;

std::shared_ptr<platform::ml::Model> voiceOnlineEmbeddingModel(const std::filesystem::path& folder,
                                                               const std::string& name = "OnlineEmbedding");

}  // namespace kestrune::diarizer::testing
