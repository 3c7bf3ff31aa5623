// A Supertonic3 repository of tiny real models: a duration predictor giving a fixed number of
// seconds, a text encoder tiling the text mask to [1, 256, 128], ane-int4 vector estimators
// that halve the latent each step, and a vocoder whose samples are each frame's channel mean.
#pragma once

#include <cstdint>
#include <filesystem>
#include <vector>

namespace kestrune::tts {

// Also "tts.json" with the default values and "unicode_indexer.json" (tinySupertonic3Indexer()).
void writeTinySupertonic3Repository(const std::filesystem::path& folder, float durationSeconds = 2.0f);
// "Vocoder.mlmodelc" with `perFrame` samples a latent frame.
void writeTinySupertonic3Vocoder(const std::filesystem::path& folder, int64_t perFrame);
// Code point p has the id p mod 200.
std::vector<int64_t> tinySupertonic3Indexer();

}  // namespace kestrune::tts
