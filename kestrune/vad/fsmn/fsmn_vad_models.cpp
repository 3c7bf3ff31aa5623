#include "kestrune/vad/fsmn/fsmn_vad_models.hpp"

#include "kestrune/shared/model_names.hpp"

namespace kestrune {

const ModelPairFiles& FsmnVadModels::files() {
    static const AppLogger logger("FsmnVadModels");
    static const ModelPairFiles pair{Repo::fsmnVad,
                                     std::string(ModelNames::FsmnVad::preprocessor),
                                     platform::ml::ComputeUnits::cpuOnly,
                                     std::string(ModelNames::FsmnVad::scorer),
                                     platform::ml::ComputeUnits::cpuAndNeuralEngine,
                                     "FSMN-VAD",
                                     "Loaded FSMN-VAD models",
                                     logger};
    return pair;
}

std::filesystem::path FsmnVadModels::download(bool force, const DownloadProgressHandler& progressHandler) {
    return files().download(force, progressHandler);
}

bool FsmnVadModels::modelsExist(const std::filesystem::path& folder) { return files().modelsExist(folder); }

FsmnVadModels FsmnVadModels::load(const std::filesystem::path& folder) {
    auto [preprocessor, scorer] = files().load(folder);
    return {std::move(preprocessor), std::move(scorer)};
}

FsmnVadModels FsmnVadModels::downloadAndLoad(const DownloadProgressHandler& progressHandler) {
    return load(download(false, progressHandler));
}

}  // namespace kestrune
