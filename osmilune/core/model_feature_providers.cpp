#include "osmilune/core/model_feature_providers.hpp"

#include "osmilune/core/whisper_error.hpp"

namespace osmilune {

using platform::ml::FeatureValue;
using platform::ml::MultiArray;
using platform::ml::MultiArrayDataType;

namespace {

template <typename T>
MultiArray toMultiArray(const ShapedArray<T>& shaped) {
    MultiArray array(shaped.shape, std::is_same_v<T, float> ? MultiArrayDataType::Float32 : MultiArrayDataType::Int32);
    if (array.count() != static_cast<std::int64_t>(shaped.scalars.size()))
        throw std::invalid_argument("Shaped array values do not fill its shape");
    std::copy(shaped.scalars.begin(), shaped.scalars.end(), array.data<T>());
    return array;
}

std::optional<FeatureValue> valueIf(const std::string& name, const std::string& wanted, const MultiArray& array) {
    if (name != wanted) return std::nullopt;
    return FeatureValue(array);
}

std::shared_ptr<const platform::ml::FeatureProvider> dictionary(
    std::initializer_list<std::pair<const std::string, MultiArray>> arrays) {
    return std::make_shared<platform::ml::DictionaryFeatureProvider>(arrays);
}

}  // namespace

MelSpectrogramInput::MelSpectrogramInput(const ShapedArray<float>& audio) : audio(toMultiArray(audio)) {}

std::optional<FeatureValue> MelSpectrogramInput::featureValue(const std::string& name) const {
    return valueIf(name, "audio", audio);
}

AudioEncoderInput::AudioEncoderInput(const ShapedArray<float>& melspectrogram_features)
    : melspectrogram_features(toMultiArray(melspectrogram_features)) {}

std::optional<FeatureValue> AudioEncoderInput::featureValue(const std::string& name) const {
    return valueIf(name, "melspectrogram_features", melspectrogram_features);
}

TextDecoderInput::TextDecoderInput(MultiArray input_ids, MultiArray cache_length, MultiArray key_cache,
                                   MultiArray value_cache, MultiArray kv_cache_update_mask,
                                   MultiArray encoder_output_embeds, MultiArray decoder_key_padding_mask)
    : input_ids(std::move(input_ids)),
      cache_length(std::move(cache_length)),
      key_cache(std::move(key_cache)),
      value_cache(std::move(value_cache)),
      kv_cache_update_mask(std::move(kv_cache_update_mask)),
      encoder_output_embeds(std::move(encoder_output_embeds)),
      decoder_key_padding_mask(std::move(decoder_key_padding_mask)) {}

TextDecoderInput::TextDecoderInput(const ShapedArray<std::int32_t>& input_ids,
                                   const ShapedArray<std::int32_t>& cache_length, const ShapedArray<float>& key_cache,
                                   const ShapedArray<float>& value_cache, const ShapedArray<float>& kv_cache_update_mask,
                                   const ShapedArray<float>& encoder_output_embeds,
                                   const ShapedArray<float>& decoder_key_padding_mask)
    : TextDecoderInput(toMultiArray(input_ids), toMultiArray(cache_length), toMultiArray(key_cache),
                       toMultiArray(value_cache), toMultiArray(kv_cache_update_mask),
                       toMultiArray(encoder_output_embeds), toMultiArray(decoder_key_padding_mask)) {}

std::set<std::string> TextDecoderInput::featureNames() const {
    return {"input_ids",       "cache_length",          "key_cache", "value_cache", "kv_cache_update_mask",
            "encoder_output_embeds", "decoder_key_padding_mask"};
}

std::optional<FeatureValue> TextDecoderInput::featureValue(const std::string& name) const {
    if (name == "input_ids") return FeatureValue(input_ids);
    if (name == "cache_length") return FeatureValue(cache_length);
    if (name == "key_cache") return FeatureValue(key_cache);
    if (name == "value_cache") return FeatureValue(value_cache);
    if (name == "kv_cache_update_mask") return FeatureValue(kv_cache_update_mask);
    if (name == "encoder_output_embeds") return FeatureValue(encoder_output_embeds);
    if (name == "decoder_key_padding_mask") return FeatureValue(decoder_key_padding_mask);
    return std::nullopt;
}

MultiArray ModelOutput::required(const std::string& name) const {
    if (auto array = optional(name)) return *array;
    throw WhisperError(WhisperError::Kind::modelsUnavailable,
                       "The model output has no array named \"" + name + "\"; the model does not match the engine");
}

std::optional<MultiArray> ModelOutput::optional(const std::string& name) const {
    auto value = provider->featureValue(name);
    if (!value || !value->multiArrayValue()) return std::nullopt;
    return *value->multiArrayValue();
}

ShapedArray<platform::ml::Float16> float16Shaped(const MultiArray& array) {
    ShapedArray<platform::ml::Float16> shaped{array.shape(), {}};
    for (float value : array.toFloats()) shaped.scalars.emplace_back(value);
    return shaped;
}

MelSpectrogramOutput::MelSpectrogramOutput(MultiArray melspectrogram_features)
    : ModelOutput(dictionary({{"melspectrogram_features", std::move(melspectrogram_features)}})) {}

AudioEncoderOutput::AudioEncoderOutput(MultiArray encoder_output_embeds)
    : ModelOutput(dictionary({{"encoder_output_embeds", std::move(encoder_output_embeds)}})) {}

TextDecoderOutput::TextDecoderOutput(MultiArray logits, MultiArray key_cache_updates, MultiArray value_cache_updates)
    : ModelOutput(dictionary({{"logits", std::move(logits)},
                              {"key_cache_updates", std::move(key_cache_updates)},
                              {"value_cache_updates", std::move(value_cache_updates)}})) {}

std::optional<ShapedArray<platform::ml::Float16>> TextDecoderOutput::alignment_heads_weightsShapedArray() const {
    auto weights = alignment_heads_weights();
    if (!weights) return std::nullopt;
    return float16Shaped(*weights);
}

}  // namespace osmilune
