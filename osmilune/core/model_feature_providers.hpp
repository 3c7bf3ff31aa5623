// The named inputs and outputs of the three Whisper models (mel spectrogram, audio encoder,
// text decoder). Inputs hold the engine's arrays by reference; outputs wrap a prediction.
// An output missing a required feature means the model does not fit the engine: reading it
// throws WhisperError (modelsUnavailable) instead of handing out an empty array.
#pragma once

#include "platform/ml/feature_provider.hpp"
#include "platform/ml/float16.hpp"
#include "platform/ml/multi_array.hpp"

#include <cstdint>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace osmilune {

// Values with a shape, row-major.
template <typename T>
struct ShapedArray {
    std::vector<std::int64_t> shape;
    std::vector<T> scalars;
};

class MelSpectrogramInput : public platform::ml::FeatureProvider {
public:
    explicit MelSpectrogramInput(platform::ml::MultiArray audio) : audio(std::move(audio)) {}
    explicit MelSpectrogramInput(const ShapedArray<float>& audio);

    std::set<std::string> featureNames() const override { return {"audio"}; }
    std::optional<platform::ml::FeatureValue> featureValue(const std::string& name) const override;

    platform::ml::MultiArray audio;
};

class AudioEncoderInput : public platform::ml::FeatureProvider {
public:
    explicit AudioEncoderInput(platform::ml::MultiArray melspectrogram_features)
        : melspectrogram_features(std::move(melspectrogram_features)) {}
    explicit AudioEncoderInput(const ShapedArray<float>& melspectrogram_features);

    std::set<std::string> featureNames() const override { return {"melspectrogram_features"}; }
    std::optional<platform::ml::FeatureValue> featureValue(const std::string& name) const override;

    platform::ml::MultiArray melspectrogram_features;
};

class TextDecoderInput : public platform::ml::FeatureProvider {
public:
    TextDecoderInput(platform::ml::MultiArray input_ids, platform::ml::MultiArray cache_length,
                     platform::ml::MultiArray key_cache, platform::ml::MultiArray value_cache,
                     platform::ml::MultiArray kv_cache_update_mask, platform::ml::MultiArray encoder_output_embeds,
                     platform::ml::MultiArray decoder_key_padding_mask);
    TextDecoderInput(const ShapedArray<std::int32_t>& input_ids, const ShapedArray<std::int32_t>& cache_length,
                     const ShapedArray<float>& key_cache, const ShapedArray<float>& value_cache,
                     const ShapedArray<float>& kv_cache_update_mask, const ShapedArray<float>& encoder_output_embeds,
                     const ShapedArray<float>& decoder_key_padding_mask);

    std::set<std::string> featureNames() const override;
    std::optional<platform::ml::FeatureValue> featureValue(const std::string& name) const override;

    platform::ml::MultiArray input_ids;
    platform::ml::MultiArray cache_length;
    platform::ml::MultiArray key_cache;
    platform::ml::MultiArray value_cache;
    platform::ml::MultiArray kv_cache_update_mask;
    platform::ml::MultiArray encoder_output_embeds;
    platform::ml::MultiArray decoder_key_padding_mask;
};

// Common part of the outputs: forwards to the prediction's provider.
class ModelOutput : public platform::ml::FeatureProvider {
public:
    explicit ModelOutput(std::shared_ptr<const platform::ml::FeatureProvider> features)
        : provider(std::move(features)) {}
    std::set<std::string> featureNames() const override { return provider->featureNames(); }
    std::optional<platform::ml::FeatureValue> featureValue(const std::string& name) const override {
        return provider->featureValue(name);
    }

    const std::shared_ptr<const platform::ml::FeatureProvider> provider;

    // The named array, absent when the prediction has none.
    std::optional<platform::ml::MultiArray> optional(const std::string& name) const;

protected:
    platform::ml::MultiArray required(const std::string& name) const;
};

// The values of an array as 16-bit floats.
ShapedArray<platform::ml::Float16> float16Shaped(const platform::ml::MultiArray& array);

class MelSpectrogramOutput : public ModelOutput {
public:
    using ModelOutput::ModelOutput;
    explicit MelSpectrogramOutput(platform::ml::MultiArray melspectrogram_features);

    platform::ml::MultiArray melspectrogramFeatures() const { return required("melspectrogram_features"); }
    ShapedArray<platform::ml::Float16> melspectrogram_featuresShapedArray() const {
        return float16Shaped(melspectrogramFeatures());
    }
};

class AudioEncoderOutput : public ModelOutput {
public:
    using ModelOutput::ModelOutput;
    explicit AudioEncoderOutput(platform::ml::MultiArray encoder_output_embeds);

    platform::ml::MultiArray encoder_output_embeds() const { return required("encoder_output_embeds"); }
    ShapedArray<platform::ml::Float16> encoder_output_embedsShapedArray() const {
        return float16Shaped(encoder_output_embeds());
    }
};

class TextDecoderOutput : public ModelOutput {
public:
    using ModelOutput::ModelOutput;
    TextDecoderOutput(platform::ml::MultiArray logits, platform::ml::MultiArray key_cache_updates,
                      platform::ml::MultiArray value_cache_updates);

    platform::ml::MultiArray logits() const { return required("logits"); }
    ShapedArray<platform::ml::Float16> logitsShapedArray() const { return float16Shaped(logits()); }
    platform::ml::MultiArray key_cache_updates() const { return required("key_cache_updates"); }
    ShapedArray<platform::ml::Float16> key_cache_updatesShapedArray() const {
        return float16Shaped(key_cache_updates());
    }
    platform::ml::MultiArray value_cache_updates() const { return required("value_cache_updates"); }
    ShapedArray<platform::ml::Float16> value_cache_updatesShapedArray() const {
        return float16Shaped(value_cache_updates());
    }
    // Absent when the model gives no alignment weights.
    std::optional<platform::ml::MultiArray> alignment_heads_weights() const {
        return optional("alignment_heads_weights");
    }
    std::optional<ShapedArray<platform::ml::Float16>> alignment_heads_weightsShapedArray() const;
};

}  // namespace osmilune
