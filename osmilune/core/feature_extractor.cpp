#include "osmilune/core/feature_extractor.hpp"

#include "osmilune/core/model_feature_providers.hpp"
#include "osmilune/core/model_prediction.hpp"
#include "osmilune/core/whisper_error.hpp"
#include "osmilune/utilities/signposts.hpp"
#include "tarvenic/core/model_utilities.hpp"

namespace osmilune {

std::optional<std::int64_t> FeatureExtractor::melCount() const {
    return tarvenic::ModelUtilities::getModelOutputDimension(model(), "melspectrogram_features", 1);
}

std::optional<std::int64_t> FeatureExtractor::windowSamples() const {
    return tarvenic::ModelUtilities::getModelInputDimension(model(), "audio", 0);
}

std::optional<platform::ml::MultiArray> FeatureExtractor::logMelSpectrogram(const platform::ml::MultiArray& audio,
                                                                            std::stop_token stopToken) {
    if (!audio.valid()) throw WhisperError::audioProcessingFailed("FeatureExtractor input must be MLMultiArray");
    const auto loaded = model();
    if (!loaded) throw WhisperError::modelsUnavailable("Models are unavailable");
    const MelSpectrogramInput input(audio);
    const auto output = predictWithinInterval(*loaded, input, "ExtractAudioFeatures",
                                              Signposts::FeatureExtractor::signposter(), stopToken);
    return MelSpectrogramOutput(output).optional("melspectrogram_features");
}

}  // namespace osmilune
