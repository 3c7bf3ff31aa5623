// One loaded transducer model set (models shared between copies) with the version's vocabulary,
// and the small static helpers around it: model configurations, prediction options, the cache
// folder and the platform check.
#pragma once

#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <string>

#include "kestrune/asr/parakeet/sliding_window/tdt/asr_model_version.hpp"
#include "kestrune/asr/parakeet/sliding_window/tdt/asr_models_error.hpp"
#include "platform/ml/model.hpp"
#include "platform/ml/model_configuration.hpp"

namespace kestrune::asr {

struct AsrModels {
    std::shared_ptr<platform::ml::Model> encoder;  // null exactly for a fused encoder
    std::shared_ptr<platform::ml::Model> preprocessor;
    std::shared_ptr<platform::ml::Model> decoder;
    std::shared_ptr<platform::ml::Model> joint;
    std::shared_ptr<platform::ml::Model> ctcHead;  // optional
    platform::ml::ModelConfiguration configuration;
    std::map<std::int64_t, std::string> vocabulary;
    AsrModelVersion version = AsrModelVersion::v3;

    // Separate preprocessor and encoder models.
    bool usesSplitFrontend() const { return version != AsrModelVersion::tdtCtc110m; }

    // Low-precision accumulation allowed, CPU and neural engine (ignored on the CPU).
    static platform::ml::ModelConfiguration defaultConfiguration();
    // CPU only when the environment has "CI", else CPU and neural engine.
    static platform::ml::ModelConfiguration optimizedConfiguration(bool enableFP16);
    static platform::ml::PredictionOptions optimizedPredictionOptions();
    static std::filesystem::path defaultCacheDirectory(AsrModelVersion version);
    // No operating-system gate here: the runtime refuses unsupported operations at load time.
    static void checkPlatformSupport(AsrModelVersion version);
    static const ModelNames::NameSet& requiredModelNames();
};

}  // namespace kestrune::asr
