#include "kestrune/asr/parakeet/sliding_window/tdt/asr_models.hpp"

#include <cstdlib>

#include "kestrune/shared/ml_model_configuration_utils.hpp"
#include "kestrune/shared/model_names.hpp"

namespace kestrune::asr {

platform::ml::ModelConfiguration AsrModels::defaultConfiguration() {
    platform::ml::ModelConfiguration configuration;
    configuration.allowLowPrecisionAccumulationOnGPU = true;
    configuration.computeUnits = platform::ml::ComputeUnits::cpuAndNeuralEngine;
    return configuration;
}

platform::ml::ModelConfiguration AsrModels::optimizedConfiguration(bool enableFP16) {
    platform::ml::ModelConfiguration configuration;
    configuration.computeUnits = std::getenv("CI") != nullptr ? platform::ml::ComputeUnits::cpuOnly
                                                               : platform::ml::ComputeUnits::cpuAndNeuralEngine;
    configuration.allowLowPrecisionAccumulationOnGPU = enableFP16;
    return configuration;
}

platform::ml::PredictionOptions AsrModels::optimizedPredictionOptions() { return {}; }

std::filesystem::path AsrModels::defaultCacheDirectory(AsrModelVersion version) {
    return MLModelConfigurationUtils::defaultModelsDirectory(repo(version));
}

void AsrModels::checkPlatformSupport(AsrModelVersion) {}

const ModelNames::NameSet& AsrModels::requiredModelNames() { return ModelNames::ASR::requiredModels(); }

}  // namespace kestrune::asr
