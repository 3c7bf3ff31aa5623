// The offline diarizer's model set: four compiled models, the PLDA psi parameters and the time
// it took to get them. The application builds one from its own resources; load() gets one
// through the model hub, downloading the diarizer's repository when the cache lacks it.
//
//   auto models = OfflineDiarizerModels::load();  // the default models root
#pragma once

#include <filesystem>
#include <memory>
#include <optional>
#include <stop_token>
#include <vector>

#include "kestrune/shared/download_types.hpp"
#include "platform/ml/model.hpp"

namespace kestrune::diarizer {

struct OfflineDiarizerModels {
    std::shared_ptr<platform::ml::Model> segmentationModel;
    std::shared_ptr<platform::ml::Model> fbankModel;
    std::shared_ptr<platform::ml::Model> embeddingModel;
    std::shared_ptr<platform::ml::Model> pldaRhoModel;
    std::vector<double> pldaPsi;       // the PLDA parameter vector
    double compilationDuration = 0;    // seconds spent loading the models

    // The package's models root (no repository folder).
    static std::filesystem::path defaultModelsDirectory();

    // From the "speaker-diarization" folder below `from` (the default root when absent): the
    // three main models with the configuration's compute units (all when absent), the
    // filter bank on the CPU only, each load repaired once by a fresh download, then psi from
    // "plda-parameters.json". Model hub errors pass through.
    static OfflineDiarizerModels load(const std::optional<std::filesystem::path>& from = std::nullopt,
                                      const std::optional<platform::ml::ModelConfiguration>& configuration = std::nullopt,
                                      const DownloadProgressHandler& progressHandler = {}, std::stop_token stop = {});

    // The psi parameters from the first "plda-parameters.json" found at the root or in one of
    // the repository folders below it.
    static std::vector<double> loadPLDAPsi(const std::filesystem::path& root);
};

}  // namespace kestrune::diarizer
