#include "osmilune/core/audio_encoder.hpp"

#include "osmilune/core/model_feature_providers.hpp"
#include "osmilune/core/model_prediction.hpp"
#include "osmilune/core/whisper_error.hpp"
#include "tarvenic/core/model_utilities.hpp"

namespace osmilune {

std::optional<std::int64_t> AudioEncoder::embedSize() const {
    return tarvenic::ModelUtilities::getModelOutputDimension(model(), "encoder_output_embeds", 1);
}

std::optional<std::int64_t> AudioEncoder::sequenceLength() const {
    return tarvenic::ModelUtilities::getModelOutputDimension(model(), "encoder_output_embeds", 3);
}

std::optional<platform::ml::MultiArray> AudioEncoder::encodeFeatures(const platform::ml::MultiArray& features,
                                                                     std::stop_token stopToken) {
    if (!features.valid()) throw WhisperError::audioProcessingFailed("AudioEncoder input must be MLMultiArray");
    const auto loaded = model();
    if (!loaded) throw WhisperError::modelsUnavailable("Models are unavailable");
    const AudioEncoderInput input(features);
    const auto output =
        predictWithinInterval(*loaded, input, "EncodeAudio", Signposts::AudioEncoding::signposter(), stopToken);
    return AudioEncoderOutput(output).optional("encoder_output_embeds");
}

}  // namespace osmilune
