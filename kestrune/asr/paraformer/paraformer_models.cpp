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
namespace Names = ModelNames::ParaformerZh;
using platform::ml::ComputeUnits;

const AppLogger& logger() {
    static const AppLogger instance("ParaformerModels");
    return instance;
}

std::shared_ptr<platform::ml::Model> loadModel(std::string_view name, const fs::path& from,
                                               const platform::ml::ModelConfiguration& configuration) {
    auto model = loadCompiledOrPackage(from, std::string(name), configuration);
    if (!model) throw ASRError::processingFailed("Paraformer model not found: " + std::string(name));
    return model;
}

}  // namespace

fs::path ParaformerModels::defaultDirectory() {
    return modelsRootDirectory() / Repo(Repo::paraformerLargeZh).folderName();
}

std::set<std::string> ParaformerModels::requiredFiles(ParaformerPrecision precision) {
    const bool fp16 = precision == ParaformerPrecision::fp16;
    return ModelNames::names({Names::preprocessorFile, fp16 ? Names::encoderFile : Names::encoderInt8File,
                              Names::cifAlphasFile, fp16 ? Names::decoderFile : Names::decoderInt8File,
                              Names::vocabularyFile});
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
                            "Downloading Paraformer models from the model hub...", logger(), progressHandler, stop);
}

ParaformerModels ParaformerModels::load(const fs::path& from, ParaformerPrecision precision) {
    const auto cpuOnly = MLModelConfigurationUtils::defaultConfiguration(ComputeUnits::cpuOnly);
    const auto neural = MLModelConfigurationUtils::defaultConfiguration(ComputeUnits::cpuAndNeuralEngine);
    const bool fp16 = precision == ParaformerPrecision::fp16;
    ParaformerModels models;
    models.preprocessor = loadModel(Names::preprocessor, from, cpuOnly);
    models.encoder = loadModel(fp16 ? Names::encoder : Names::encoderInt8, from, neural);
    models.cifAlphas = loadModel(Names::cifAlphas, from, neural);
    models.decoder = loadModel(fp16 ? Names::decoder : Names::decoderInt8, from, neural);
    models.vocabulary = readIdVocabulary(from / Names::vocabularyFile);
    logger().info("Loaded Paraformer (encoder/decoder: " + std::string(rawValue(precision)) +
                  ", vocab: " + std::to_string(models.vocabulary.size()) + ")");
    return models;
}

}  // namespace kestrune::asr
