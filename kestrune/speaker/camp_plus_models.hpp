// The CAM++ speaker-embedding model pair: a preprocessor (waveform x 32768 -> features) and the
// embedding model (features -> a 192-value embedding), downloaded into <models root>/campplus.
#pragma once

#include <filesystem>
#include <memory>

#include "kestrune/shared/download_types.hpp"
#include "kestrune/vad/fsmn/model_pair_files.hpp"
#include "platform/ml/model.hpp"

namespace kestrune {

struct CampPlusModels {
    std::shared_ptr<platform::ml::Model> preprocessor;
    std::shared_ptr<platform::ml::Model> model;

    static std::filesystem::path download(bool force = false, const DownloadProgressHandler& progressHandler = {});
    static bool modelsExist(const std::filesystem::path& folder);
    // Loads "CamPlusPreprocessor" (CPU only) and "CamPlusPlus" (CPU and GPU), compiling a package
    // when only that is there. Throws ASRError when a model is missing.
    static CampPlusModels load(const std::filesystem::path& folder);
    static CampPlusModels downloadAndLoad(const DownloadProgressHandler& progressHandler = {});

    static const ModelPairFiles& files();
};

}  // namespace kestrune
