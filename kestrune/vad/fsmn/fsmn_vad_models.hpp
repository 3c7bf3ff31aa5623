// The FSMN voice-activity model pair: a preprocessor (waveform x 32768 -> 400-value feature
// frames every 160 samples) and a scorer (frames -> per-frame class scores, class 0 silence),
// downloaded into <models root>/fsmn-vad.
//
//   auto models = kestrune::FsmnVadModels::downloadAndLoad();
#pragma once

#include <filesystem>
#include <memory>

#include "kestrune/shared/download_types.hpp"
#include "kestrune/vad/fsmn/model_pair_files.hpp"
#include "platform/ml/model.hpp"

namespace kestrune {

struct FsmnVadModels {
    std::shared_ptr<platform::ml::Model> preprocessor;
    std::shared_ptr<platform::ml::Model> scorer;

    // The repository folder; the download is skipped when both models are there (unless forced).
    static std::filesystem::path download(bool force = false, const DownloadProgressHandler& progressHandler = {});
    static bool modelsExist(const std::filesystem::path& folder);
    // Loads "FsmnVadPreprocessor" (CPU only) and "FsmnVad" from the folder, compiling a package
    // when only that is there. Throws ASRError when a model is missing.
    static FsmnVadModels load(const std::filesystem::path& folder);
    static FsmnVadModels downloadAndLoad(const DownloadProgressHandler& progressHandler = {});

    static const ModelPairFiles& files();
};

}  // namespace kestrune
