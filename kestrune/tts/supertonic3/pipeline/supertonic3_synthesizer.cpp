#include "kestrune/tts/supertonic3/pipeline/supertonic3_synthesizer.hpp"

#include <algorithm>
#include <limits>

#include "kestrune/tts/shared/synthesis_input.hpp"
#include "kestrune/tts/supertonic3/pipeline/supertonic3_multi_array.hpp"
#include "kestrune/tts/supertonic3/supertonic3_constants.hpp"
#include "kestrune/tts/supertonic3/supertonic3_error.hpp"
#include "platform/ml/finite_values.hpp"

namespace kestrune::tts {

namespace {

using platform::ml::MultiArray;

// Tensor construction failures all read as one "tensor" stage naming the shape and the count.
template <typename T, typename Make>
MultiArray tensor(const std::vector<T>& values, const std::vector<int64_t>& shape, Make make) {
    try {
        return make(values, shape);
    } catch (const std::exception& error) {
        throw Supertonic3Error::invalidTensorShape(
            "tensor", bracketedList(shape), "len=" + std::to_string(values.size()) + " (" + error.what() + ")");
    }
}

MultiArray floats(const std::vector<float>& values, const std::vector<int64_t>& shape) {
    return tensor(values, shape, Supertonic3MultiArray::makeFloat32);
}

std::vector<int64_t> styleShape(const std::vector<int64_t>& dims) {
    std::vector<int64_t> shape{1};
    if (!dims.empty()) shape.insert(shape.end(), dims.begin() + 1, dims.end());
    return shape;
}

MultiArray output(const platform::ml::FeatureProvider& result, const std::string& stage, const std::string& name) {
    const auto value = result.featureValue(name);
    if (!value || !value->multiArrayValue()) throw Supertonic3Error::inferenceFailed(stage, "missing '" + name + "' output");
    return *value->multiArrayValue();
}

}  // namespace

Supertonic3Synthesizer::Supertonic3Synthesizer(std::shared_ptr<Supertonic3ModelStore> store,
                                               Supertonic3UnicodeProcessor processor,
                                               Supertonic3LatentSampler::UniformSource noise)
    : store_(std::move(store)), processor_(std::move(processor)), noise_(std::move(noise)) {}

std::shared_ptr<platform::ml::FeatureProvider> Supertonic3Synthesizer::predict(
    const std::string& stage, const platform::ml::Model& model, const platform::ml::DictionaryFeatureProvider& inputs) {
    try {
        return model.prediction(inputs);
    } catch (const std::exception& error) {
        throw Supertonic3Error::inferenceFailed(stage, error.what());
    }
}

MultiArray Supertonic3Synthesizer::reshape(const MultiArray& array, const std::vector<int64_t>& shape) {
    int64_t expected = 1;
    for (const int64_t dimension : shape) expected *= dimension;
    if (array.count() != expected) {
        throw Supertonic3Error::invalidTensorShape("vector_estimator", bracketedList(shape),
                                                   "count=" + std::to_string(array.count()));
    }
    if (array.shape() == shape && array.dataType() == platform::ml::MultiArrayDataType::Float32) return array;
    return Supertonic3MultiArray::makeFloat32(Supertonic3MultiArray::extractFloats(array), shape);
}

Supertonic3Synthesizer::Result Supertonic3Synthesizer::infer(const std::string& text, const std::string& language,
                                                             const Supertonic3VoiceStyle& style, int totalSteps,
                                                             float speed, bool endsSentence) const {
    // Speeds at or below 0.05 count as 0.05; one that is no number cannot count as anything.
    if (const auto fault = finiteFault("speed", speed)) throw Supertonic3Error::invalidParameter(*fault);
    if (totalSteps < 0 || totalSteps > Supertonic3Constants::maxTotalSteps) {
        throw Supertonic3Error::invalidParameter("totalSteps " + std::to_string(totalSteps) + " is not within 0..." +
                                                 std::to_string(Supertonic3Constants::maxTotalSteps));
    }
    const auto encoded = processor_.encode({text}, {language}, endsSentence);
    if (encoded.ids.empty() || encoded.mask.empty() || encoded.mask.front().empty()) throw Supertonic3Error::emptyText();
    const auto& idRow = encoded.ids.front();
    std::vector<int32_t> ids;
    ids.reserve(idRow.size());
    for (const int64_t id : idRow) {
        ids.push_back(static_cast<int32_t>(std::clamp<int64_t>(id, std::numeric_limits<int32_t>::min(),
                                                               std::numeric_limits<int32_t>::max())));
    }
    const auto width = static_cast<int64_t>(ids.size());
    const MultiArray textIds = tensor(ids, {1, width}, Supertonic3MultiArray::makeInt32);
    const MultiArray textMask = floats(encoded.mask.front().front(), {1, 1, static_cast<int64_t>(encoded.mask.front().front().size())});
    const MultiArray styleTtl = floats(style.ttlValues, styleShape(style.ttlDims));
    const MultiArray styleDp = floats(style.dpValues, styleShape(style.dpDims));

    const auto predictor = store_->durationPredictor();
    const auto durationOut = predict("duration_predictor", *predictor,
                                     {{"text_ids", textIds}, {"text_mask", textMask}, {"style_dp", styleDp}});
    std::vector<float> durations =
        Supertonic3MultiArray::extractFloats(output(*durationOut, "duration_predictor", "duration"));
    if (durations.size() != 1) {
        throw Supertonic3Error::inferenceFailed("duration_predictor",
                                                "expected 1 duration, got " + std::to_string(durations.size()));
    }
    for (float& d : durations) d = std::max(d / std::max(speed, 0.05f), 0.05f);

    const auto encoder = store_->textEncoder();
    const MultiArray textEmb = output(*predict("text_encoder", *encoder,
                                               {{"text_ids", textIds}, {"text_mask", textMask}, {"style_ttl", styleTtl}}),
                                      "text_encoder", "text_emb");

    const Supertonic3Config config = store_->config();
    const auto sample = Supertonic3LatentSampler::sampleNoisyLatent(
        durations, config.ae.sampleRate, config.ae.baseChunkSize, config.ttl.chunkCompressFactor, config.ttl.latentDim,
        noise_ ? noise_ : Supertonic3LatentSampler::systemUniformSource());
    const auto [batch, channels, frames] = sample.dims;

    const auto choice = store_->vectorEstimator(frames);
    const int64_t padded = choice.paddedLength;
    std::vector<float> latent = sample.noisyLatent;
    std::vector<float> latentMask = sample.latentMask;
    if (padded > frames) {
        latent.assign(static_cast<size_t>(channels * padded), 0.0f);
        for (int64_t c = 0; c < channels; ++c) {
            std::copy_n(sample.noisyLatent.begin() + c * frames, frames, latent.begin() + c * padded);
        }
        latentMask.resize(static_cast<size_t>(padded), 0.0f);
    }
    MultiArray noisy = floats(latent, {batch, channels, padded});
    const MultiArray mask = floats(latentMask, {batch, 1, padded});
    const MultiArray total = floats({static_cast<float>(totalSteps)}, {1});
    for (int step = 0; step < totalSteps; ++step) {
        const auto denoised = predict("vector_estimator", *choice.model,
                                      {{"noisy_latent", noisy},
                                       {"text_emb", textEmb},
                                       {"style_ttl", styleTtl},
                                       {"latent_mask", mask},
                                       {"text_mask", textMask},
                                       {"current_step", floats({static_cast<float>(step)}, {1})},
                                       {"total_step", total}});
        noisy = reshape(output(*denoised, "vector_estimator", "denoised_latent"), {batch, channels, padded});
    }
    if (padded != frames) {
        const std::vector<float> values = Supertonic3MultiArray::extractFloats(noisy);
        std::vector<float> cropped(static_cast<size_t>(channels * frames));
        for (int64_t c = 0; c < channels; ++c) {
            std::copy_n(values.begin() + c * padded, frames, cropped.begin() + c * frames);
        }
        noisy = floats(cropped, {batch, channels, frames});
    }

    const auto vocoder = store_->vocoder();
    std::vector<float> samples =
        Supertonic3MultiArray::extractFloats(output(*predict("vocoder", *vocoder, {{"latent", noisy}}), "vocoder", "wav"));
    const float duration = durations.front();
    const auto keep = static_cast<int64_t>(duration * static_cast<float>(config.ae.sampleRate));
    const int64_t count = std::min(static_cast<int64_t>(samples.size()), keep);
    if (count >= 1) samples.resize(static_cast<size_t>(count));
    platform::ml::requireFinite(samples, "wav",
                                [](const std::string& fault) { return Supertonic3Error::inferenceFailed("vocoder", fault); });
    return {std::move(samples), duration};
}

}  // namespace kestrune::tts
