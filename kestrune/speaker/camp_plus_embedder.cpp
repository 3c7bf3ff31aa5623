#include "kestrune/speaker/camp_plus_embedder.hpp"

#include <algorithm>
#include <cmath>

#include "kestrune/shared/asr_error.hpp"
#include "kestrune/shared/audio_converter.hpp"
#include "kestrune/shared/ml_model_configuration_utils.hpp"
#include "platform/ml/feature_provider.hpp"

namespace kestrune {

using platform::ml::MultiArray;
using platform::ml::MultiArrayDataType;

CampPlusEmbedder::CampPlusEmbedder(CampPlusModels models) : models_(std::move(models)) {}

std::unique_ptr<CampPlusEmbedder> CampPlusEmbedder::load(const DownloadProgressHandler& progressHandler) {
    return std::make_unique<CampPlusEmbedder>(CampPlusModels::downloadAndLoad(progressHandler));
}

std::vector<float> CampPlusEmbedder::embed(const std::filesystem::path& audioURL) {
    const std::vector<float> samples = AudioConverter().resampleAudioFile(audioURL);
    return embed(samples);
}

std::vector<float> CampPlusEmbedder::embed(std::span<const float> audio) {
    std::lock_guard guard(lock_);
    const auto preprocessed = compatPrediction(*models_.preprocessor,
                                               platform::ml::DictionaryFeatureProvider{{"waveform", scaledWaveform(audio)}});
    const auto features = preprocessed->featureValue("features");
    if (!features || !features->multiArrayValue())
        throw ASRError::processingFailed("CAM++ preprocessor produced no `features`");

    const auto embedded =
        compatPrediction(*models_.model, platform::ml::DictionaryFeatureProvider{{"feats", *features->multiArrayValue()}});
    const auto output = embedded->featureValue("embedding");
    if (!output || !output->multiArrayValue()) throw ASRError::processingFailed("CAM++ produced no `embedding`");
    const MultiArray& array = *output->multiArrayValue();

    std::vector<float> embedding(static_cast<std::size_t>(array.count()));
    if (array.dataType() == MultiArrayDataType::Float32 && array.isContiguous()) {
        std::copy_n(array.data<float>(), embedding.size(), embedding.begin());
    } else {
        for (std::size_t i = 0; i < embedding.size(); ++i) embedding[i] = float(array.value(std::int64_t(i)));
    }
    if (embedding.empty()) return embedding;
    float sum = 0;
    for (float value : embedding) sum += value * value;
    const float norm = std::max(std::sqrt(sum), 1e-9f);
    for (float& value : embedding) value /= norm;
    return embedding;
}

float CampPlusEmbedder::cosine(std::span<const float> a, std::span<const float> b) {
    const std::size_t n = std::min(a.size(), b.size());
    float sum = 0;
    for (std::size_t i = 0; i < n; ++i) sum += a[i] * b[i];
    return sum;
}

}  // namespace kestrune
