#include "kestrune/tts/neu_tts/neu_tts_models.hpp"

#include <algorithm>

#include "kestrune/shared/app_logger.hpp"
#include "kestrune/shared/download/model_hub.hpp"
#include "kestrune/shared/item_exists.hpp"
#include "kestrune/shared/model_names.hpp"
#include "kestrune/tts/chatterbox/assets/chatterbox_asset_set.hpp"
#include "kestrune/tts/neu_tts/neu_tts_constants.hpp"
#include "kestrune/tts/shared/tts_cache_directory.hpp"

namespace kestrune::tts {

NeuTtsModels NeuTtsModels::load(const std::optional<std::filesystem::path>& directory,
                                const DownloadProgressHandler& progressHandler) {
    namespace Names = ModelNames::NeuTts;
    static const AppLogger logger("NeuTtsModels");
    const std::filesystem::path root = directory ? *directory : defaultCacheRoot();
    NeuTtsModels models;
    models.repoDir = root / Repo(Repo::neuTts).folderName();

    std::vector<std::string> references;
    for (auto speaker : NeuTtsConstants::speakers) references.push_back("samples/" + std::string(speaker) + ".json");
    std::vector<std::string> needed(Names::requiredModels().begin(), Names::requiredModels().end());
    needed.emplace_back(Names::tokenizerFile);
    needed.insert(needed.end(), references.begin(), references.end());
    const bool found = std::all_of(needed.begin(), needed.end(),
                                   [&](const std::string& name) { return itemExists(models.repoDir / name); });
    if (found) {
        logger.info("NeuTTS-2E assets found in cache at " + models.repoDir.string());
    } else {
        logger.info("Downloading NeuTTS-2E CoreML assets from the model hub\u2026");
        ModelHub::download(Repo::neuTts, root, std::nullopt, {}, DownloadConfig::defaultConfig(), progressHandler);
        std::filesystem::create_directories(models.repoDir / "samples");
        fetchMissingHubFiles(Repo::neuTts, models.repoDir, references, "neutts", logger);
    }

    const auto load = [&](std::string_view name, platform::ml::ComputeUnits units) {
        platform::ml::ModelConfiguration configuration;
        configuration.computeUnits = units;
        return platform::ml::Model::load(models.repoDir / name, configuration);
    };
    models.prefill = load(Names::prefillFile, platform::ml::ComputeUnits::all);
    models.decode = load(Names::decodeFile, platform::ml::ComputeUnits::cpuAndGPU);
    models.codec = load(Names::codecFile, platform::ml::ComputeUnits::cpuAndNeuralEngine);
    models.tokenizer = std::make_shared<const NeuTtsBpeTokenizer>(models.repoDir / Names::tokenizerFile);
    return models;
}

}  // namespace kestrune::tts
