#include "kestrune/asr/paraformer/paraformer_models.hpp"

#include "kestrune/asr/shared/id_vocabulary.hpp"
#include "kestrune/asr/shared/model_lookup.hpp"
#include "kestrune/shared/app_logger.hpp"
#include "kestrune/shared/asr_error.hpp"
#include "kestrune/shared/download/model_cache.hpp"
#include "kestrune/shared/download/model_hub.hpp"
#include "kestrune/shared/ml_model_configuration_utils.hpp"
#include "kestrune/shared/model_names.hpp"
#include "kestrune/shared/repo.hpp"

namespace kestrune::asr {
namespace {

namespace fs = std::filesystem;
namespace ParaformerNames = ModelNames::ParaformerZh;
using platform::ml::ComputeUnits;

const AppLogger& paraformerModelsLogger() {
    static const AppLogger instance("ParaformerModels");
    return instance;
}

}  // namespace

fs::path ParaformerModels::defaultDirectory() {
    return modelsRootDirectory() / Repo(Repo::paraformerLargeZh).folderName();
}

std::set<std::string> ParaformerModels::requiredFiles(ParaformerPrecision precision) {
    const bool fp16 = precision == ParaformerPrecision::fp16;
    return ModelNames::names({ParaformerNames::preprocessorFile, fp16 ? ParaformerNames::encoderFile : ParaformerNames::encoderInt8File,
                              ParaformerNames::cifAlphasFile, fp16 ? ParaformerNames::decoderFile : ParaformerNames::decoderInt8File,
                              ParaformerNames::vocabularyFile});
}

bool ParaformerModels::modelsExist(const fs::path& at, ParaformerPrecision precision) {
    return ModelCache::incompleteFiles(at, requiredFiles(precision)).empty();
}

ParaformerModels ParaformerModels::downloadAndLoad(ParaformerPrecision precision,
                                                   const DownloadProgressHandler& progressHandler, std::stop_token stop) {
    const auto folder = defaultDirectory();
    return ModelHub::loadWithRecovery(
        Repo::paraformerLargeZh, modelsRootDirectory(), requiredFiles(precision), std::nullopt,
        DownloadConfig::defaultConfig(), progressHandler, [&] { return load(folder, precision); }, stop);
}

fs::path ParaformerModels::download(ParaformerPrecision precision, bool force,
                                    const DownloadProgressHandler& progressHandler, std::stop_token stop) {
    return downloadModelSet(Repo::paraformerLargeZh, std::nullopt,
                            force, [&](const fs::path& folder) { return modelsExist(folder, precision); }, "Paraformer",
                            "Downloading Paraformer models from the model hub...", paraformerModelsLogger(), progressHandler, stop);
}

ParaformerModels ParaformerModels::load(const fs::path& from, ParaformerPrecision precision) {
    const auto cpuOnly = MLModelConfigurationUtils::defaultConfiguration(ComputeUnits::cpuOnly);
    const auto neural = MLModelConfigurationUtils::defaultConfiguration(ComputeUnits::cpuAndNeuralEngine);
    const bool fp16 = precision == ParaformerPrecision::fp16;
    const FolderIdentity identity(from);
    ParaformerModels models;
    models.preprocessor = loadRequiredModel(from, std::string(ParaformerNames::preprocessor), cpuOnly, "Paraformer");
    models.encoder =
        loadRequiredModel(from, std::string(fp16 ? ParaformerNames::encoder : ParaformerNames::encoderInt8), neural, "Paraformer");
    models.cifAlphas = loadRequiredModel(from, std::string(ParaformerNames::cifAlphas), neural, "Paraformer");
    models.decoder =
        loadRequiredModel(from, std::string(fp16 ? ParaformerNames::decoder : ParaformerNames::decoderInt8), neural, "Paraformer");
    models.vocabulary = readIdVocabulary(from / ParaformerNames::vocabularyFile);
    requireFolderUnreplaced(identity, from);
    models.vocabularyGaps = std::make_shared<const platform::ml::VocabularyGaps>(
        std::string(ParaformerNames::vocabularyFile), [](const std::string& text) { paraformerModelsLogger().warning(text); });
    models.vocabularyGaps->noteCoverage(platform::ml::declaredTokenCount(*models.decoder, "logits"), models.vocabulary);
    paraformerModelsLogger().info("Loaded Paraformer (encoder/decoder: " + std::string(rawValue(precision)) +
                  ", vocab: " + std::to_string(models.vocabulary.size()) + ")");
    return models;
}

}  // namespace kestrune::asr
