// Download and load of a repository that holds two compiled models side by side (the FSMN
// voice-activity pair, the CAM++ speaker-embedding pair): the same steps, with the names, compute
// units and messages of each pair.
//
//   auto folder = pair.download(false, progress);          // skipped when both files are there
//   auto [preprocessor, scorer] = pair.load(folder);
#pragma once

#include <filesystem>
#include <memory>
#include <span>
#include <string>
#include <utility>

#include "kestrune/shared/app_logger.hpp"
#include "kestrune/shared/download_types.hpp"
#include "kestrune/shared/repo.hpp"
#include "platform/ml/model.hpp"

namespace kestrune {

struct ModelPairFiles {
    Repo repo;
    std::string firstModel;  // name without extension
    platform::ml::ComputeUnits firstComputeUnits;
    std::string secondModel;
    platform::ml::ComputeUnits secondComputeUnits;
    std::string title;          // "FSMN-VAD": "<title> models already present at: ..."
    std::string loadedMessage;  // logged after both loaded
    const AppLogger& logger;

    // The repository folder under the models root.
    std::filesystem::path folder() const;
    bool modelsExist(const std::filesystem::path& folder) const;
    // Without `force`, returns at once when both compiled models are present; with it, removes
    // the folder first. Download errors propagate.
    std::filesystem::path download(bool force, const DownloadProgressHandler& progressHandler) const;
    std::pair<std::shared_ptr<platform::ml::Model>, std::shared_ptr<platform::ml::Model>> load(
        const std::filesystem::path& folder) const;
    // <name>.mlmodelc, else <name>.mlpackage compiled; else ASRError "<title> model not found: <name>".
    std::shared_ptr<platform::ml::Model> loadModel(const std::string& name, const std::filesystem::path& folder,
                                                   const platform::ml::ModelConfiguration& configuration) const;
};

// The [1, n] float32 "waveform" input both pairs' preprocessors take: the samples x 32768.
platform::ml::MultiArray scaledWaveform(std::span<const float> samples);

}  // namespace kestrune
