#include "kestrune/speaker/camp_plus_models.hpp"

#include "kestrune/shared/model_names.hpp"

namespace kestrune {

const ModelPairFiles& CampPlusModels::files() {
    static const AppLogger logger("CampPlusModels");
    static const ModelPairFiles pair{Repo::campPlus,
                                     std::string(ModelNames::CampPlus::preprocessor),
                                     platform::ml::ComputeUnits::cpuOnly,
                                     std::string(ModelNames::CampPlus::model),
                                     platform::ml::ComputeUnits::cpuAndGPU,
                                     "CAM++",
                                     "Loaded CAM++ speaker-embedding models",
                                     logger};
    return pair;
}

std::filesystem::path CampPlusModels::download(bool force, const DownloadProgressHandler& progressHandler) {
    return files().download(force, progressHandler);
}

bool CampPlusModels::modelsExist(const std::filesystem::path& folder) { return files().modelsExist(folder); }

CampPlusModels CampPlusModels::load(const std::filesystem::path& folder) {
    auto [preprocessor, model] = files().load(folder);
    return {std::move(preprocessor), std::move(model)};
}

CampPlusModels CampPlusModels::downloadAndLoad(const DownloadProgressHandler& progressHandler) {
    return load(download(false, progressHandler));
}

}  // namespace kestrune
