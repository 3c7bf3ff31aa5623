#include "kestrune/asr/parakeet/unified/unified_model_loading.hpp"

#include "kestrune/asr/shared/encoder_step.hpp"
#include "kestrune/asr/shared/model_lookup.hpp"
#include "kestrune/asr/shared/transducer_mel_front_end.hpp"
#include "kestrune/shared/asr_error.hpp"
#include "kestrune/shared/download/model_hub.hpp"
#include "kestrune/shared/model_names.hpp"
#include "kestrune/shared/repo.hpp"
#include "platform/ml/finite_values.hpp"

namespace kestrune::asr {

namespace fs = std::filesystem;
namespace UnifiedNames = ModelNames::ParakeetUnified;
using platform::ml::ComputeUnits;
using platform::ml::ModelConfiguration;

namespace {

// The compiled model first, then the package; with neither, the loader's own missing-file error.
std::shared_ptr<platform::ml::Model> loadModelFile(const fs::path& folder, std::string_view file,
                                                   const ModelConfiguration& configuration) {
    std::string stem(file);
    if (stem.ends_with(".mlmodelc")) stem.resize(stem.size() - 9);
    if (auto model = loadCompiledOrPackage(folder, stem, configuration)) return model;
    return platform::ml::Model::load(folder / file, configuration);
}

}  // namespace

ModelConfiguration unifiedDefaultConfiguration() {
    ModelConfiguration configuration;
    configuration.allowLowPrecisionAccumulationOnGPU = true;
    configuration.computeUnits = ComputeUnits::cpuAndNeuralEngine;
    return configuration;
}

fs::path unifiedModelsRoot(const std::optional<fs::path>& modelsRoot) {
    return modelsRoot ? *modelsRoot : modelsRootDirectory();
}

fs::path unifiedModelFolder(const std::optional<fs::path>& modelsRoot) {
    return unifiedModelsRoot(modelsRoot) / Repo(Repo::parakeetUnified).folderName();
}

void loadUnifiedModelsWithRecovery(const std::optional<fs::path>& modelsRoot, const std::string& encoderFile,
                                   const std::optional<std::string>& variant,
                                   const DownloadProgressHandler& progressHandler,
                                   const std::function<void(const fs::path&)>& loadFrom) {
    const ModelNames::NameSet required = ModelNames::names(
        {encoderFile, UnifiedNames::decoderFile, UnifiedNames::jointDecisionFile, UnifiedNames::vocab});
    const auto folder = unifiedModelFolder(modelsRoot);
    ModelHub::loadWithRecovery(Repo::parakeetUnified, unifiedModelsRoot(modelsRoot), required, variant,
                               DownloadConfig::defaultConfig(), progressHandler, [&] { loadFrom(folder); });
}

UnifiedModels loadUnifiedModels(const fs::path& folder, const std::string& encoderFile,
                                UnifiedEncoderPrecision precision, const ModelConfiguration& configuration,
                                const UnifiedConfig& config, std::int64_t windowSamples, const AppLogger& logger) {
    ModelConfiguration cpuOnly;
    cpuOnly.computeUnits = ComputeUnits::cpuOnly;
    ModelConfiguration encoderConfiguration = configuration;
    if (precision == UnifiedEncoderPrecision::int8 && configuration.computeUnits == ComputeUnits::all) {
        encoderConfiguration = ModelConfiguration{};
        encoderConfiguration.computeUnits = ComputeUnits::cpuAndNeuralEngine;
    }
    const FolderIdentity identity(folder);
    std::shared_ptr<platform::ml::Model> encoder;
    try {
        encoder = loadModelFile(folder, encoderFile, encoderConfiguration);
    } catch (const std::exception& error) {
        if (precision == UnifiedEncoderPrecision::int8)
            logger.error(
                "int8 unified encoder failed to load. On some A-series chips (A16 verified) it cannot build an "
                "execution plan on any compute unit even from an intact download \u2014 retry with encoderPrecision: "
                ".fp16. Underlying error: " + std::string(error.what()));
        throw;
    }
    const auto decoder = loadModelFile(folder, UnifiedNames::decoderFile, cpuOnly);
    const auto jointDecision = loadModelFile(folder, UnifiedNames::jointDecisionFile, cpuOnly);
    auto tokenizer = std::make_shared<Tokenizer>(folder / UnifiedNames::vocab);
    requireFolderUnreplaced(identity, folder);
    tokenizer->noteCoverage(config.blankIdx);
    return {std::move(encoder), std::make_unique<UnifiedRnntDecoder>(decoder, jointDecision, config),
            std::move(tokenizer),
            UnifiedMelExtractor(makeTransducerMelFrontEnd(config.melFeatures), windowSamples)};
}

UnifiedEncoding encodeUnifiedWindow(const platform::ml::Model& encoder, const UnifiedMelExtractor& extractor,
                                    const std::vector<float>& window, std::int64_t validCount) {
    const auto features = extractor.features(window, validCount);
    const auto output = platform::ml::finitePrediction(encoder, UnifiedEncoderFeatureProvider(features.mel, features.length));
    const auto encodedValue = output->featureValue("encoder");
    const auto lengthValue = output->featureValue("encoder_length");
    if (!encodedValue || !encodedValue->multiArrayValue() || !lengthValue || !lengthValue->multiArrayValue())
        throw ASRError::processingFailed("Unified encoder failed to produce output");
    // Both recognizers count the frames on its third axis.
    requireFrames(*encodedValue->multiArrayValue(), "Unified encoder output");
    return {*encodedValue->multiArrayValue(), std::int64_t(lengthValue->multiArrayValue()->value(0))};
}

}  // namespace kestrune::asr
