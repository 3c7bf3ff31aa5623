#include "osmilune/core/whisper_ml_model.hpp"

namespace osmilune {

void WhisperMLModel::loadModel(const std::filesystem::path& location, platform::ml::ComputeUnits computeUnits,
                               bool prewarmMode) {
    platform::ml::ModelConfiguration configuration;
    configuration.computeUnits = computeUnits;
    auto loaded = platform::ml::Model::load(location, configuration);
    if (prewarmMode) {
        loaded->prewarm();
        setModel(nullptr);
    } else {
        setModel(std::move(loaded));
    }
}

}  // namespace osmilune
