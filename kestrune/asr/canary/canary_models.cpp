#include "kestrune/asr/canary/canary_models.hpp"

#include <string>

#include "kestrune/asr/shared/model_lookup.hpp"
#include "kestrune/shared/app_logger.hpp"
#include "kestrune/shared/asr_error.hpp"
#include "kestrune/shared/ml_model_configuration_utils.hpp"
#include "kestrune/shared/model_names.hpp"
#include "kestrune/shared/repo.hpp"
#include "platform/ml/vocabulary_gaps.hpp"

namespace kestrune::asr {
namespace {

namespace fs = std::filesystem;
using platform::ml::ComputeUnits;

const AppLogger& canaryModelsLogger() {
    static const AppLogger instance("CanaryModels");
    return instance;
}

std::string encoderName(CanaryPrecision precision) {
    switch (precision) {
    case CanaryPrecision::int4: return std::string(ModelNames::Canary::encoderInt4);
    case CanaryPrecision::fp16: return std::string(ModelNames::Canary::encoder);
    case CanaryPrecision::int8: return std::string(ModelNames::Canary::encoderInt8);
    }
    return {};
}

std::string decoderName(CanaryPrecision precision) {
    switch (precision) {
    case CanaryPrecision::int4: return std::string(ModelNames::Canary::decoderInt4);
    case CanaryPrecision::fp16: return std::string(ModelNames::Canary::decoder);
    case CanaryPrecision::int8: return std::string(ModelNames::Canary::decoderInt8);
    }
    return {};
}

}  // namespace

fs::path CanaryModels::defaultDirectory() { return modelsRootDirectory() / Repo(Repo::canary1bV2).folderName(); }

bool CanaryModels::modelsExist(const fs::path& at, CanaryPrecision precision) {
    for (const auto& name : ModelNames::Canary::requiredModels(precision)) {
        if (!fs::exists(at / name)) return false;
    }
    return true;
}

fs::path CanaryModels::download(CanaryPrecision precision, bool force, const DownloadProgressHandler& progressHandler,
                                std::stop_token stop) {
    return downloadModelSet(Repo::canary1bV2, std::string(rawValue(precision)),
                            force, [&](const fs::path& folder) { return modelsExist(folder, precision); }, "Canary",
                            "Downloading Canary models (" + std::string(rawValue(precision)) + ") from the model hub...", canaryModelsLogger(), progressHandler, stop);
}

CanaryModels CanaryModels::load(const fs::path& from, CanaryPrecision precision) {
    const auto cpuOnly = MLModelConfigurationUtils::defaultConfiguration(ComputeUnits::cpuOnly);
    const auto neural = MLModelConfigurationUtils::defaultConfiguration(ComputeUnits::cpuAndNeuralEngine);
    const auto& encoderDecoder = precision == CanaryPrecision::int8 ? cpuOnly : neural;
    const FolderIdentity identity(from);
    CanaryModels models;
    models.preprocessor = loadRequiredModel(from, std::string(ModelNames::Canary::preprocessor), cpuOnly, "Canary");
    models.encoder = loadRequiredModel(from, encoderName(precision), encoderDecoder, "Canary");
    models.decoder = loadRequiredModel(from, decoderName(precision), encoderDecoder, "Canary");
    models.projection = loadRequiredModel(from, std::string(ModelNames::Canary::projection), neural, "Canary");
    models.tokenizer = std::make_shared<const Tokenizer>(from / ModelNames::Canary::vocabularyFile);
    requireFolderUnreplaced(identity, from);
    // Every id of the projection's logits is one the decoder may pick.
    models.tokenizer->noteCoverage(platform::ml::declaredTokenCount(*models.projection, "logits"));
    canaryModelsLogger().info("Loaded Canary (encoder/decoder: " + std::string(rawValue(precision)) + ")");
    return models;
}

CanaryModels CanaryModels::downloadAndLoad(CanaryPrecision precision, const DownloadProgressHandler& progressHandler,
                                           std::stop_token stop) {
    return load(download(precision, false, progressHandler, stop), precision);
}

}  // namespace kestrune::asr
