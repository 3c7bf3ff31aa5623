// Where the online diarizer's two models live.
#pragma once

#include <filesystem>

namespace kestrune::diarizer {

struct ModelPaths {
    std::filesystem::path segmentationPath;
    std::filesystem::path embeddingPath;
};

}  // namespace kestrune::diarizer
