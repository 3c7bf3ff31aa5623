#include "kestrune/tts/vavazuz/pipeline/vavazuz_synthesizer.hpp"

#include <algorithm>
#include <cmath>
#include <limits>
#include <string>

#include "kestrune/tts/shared/synthesis_input.hpp"
#include "kestrune/tts/vavazuz/vavazuz_error.hpp"
#include "platform/ml/finite_values.hpp"

namespace kestrune::tts {
namespace {

using platform::ml::MultiArray;
using platform::ml::MultiArrayDataType;

constexpr int encoderTokens = VavazuzConstants::encoderTokens;
constexpr std::uint64_t golden = 0x9E3779B97F4A7C15ull;

template <class T>
MultiArray filledArray(const std::vector<T>& values, std::vector<std::int64_t> shape) {
    MultiArray array(std::move(shape), platform::ml::DataTypeOf<T>::value);
    std::copy(values.begin(), values.end(), array.data<T>());
    return array;
}

std::shared_ptr<platform::ml::FeatureProvider> predict(const platform::ml::Model& model,
                                                       const std::map<std::string, MultiArray>& inputs) {
    try {
        platform::ml::DictionaryFeatureProvider provider;
        for (const auto& [name, array] : inputs) provider.set(name, array);
        return model.prediction(provider);
    } catch (const std::exception& error) {
        throw VavazuzError::predictionFailed(error.what());
    }
}

// The named output as floats in element order; fp16, fp32 and fp64 only.
std::vector<float> floats(const platform::ml::FeatureProvider& output, const std::string& name) {
    const auto value = output.featureValue(name);
    if (!value || !value->multiArrayValue()) throw VavazuzError::predictionFailed("missing output '" + name + "'");
    const MultiArray& array = *value->multiArrayValue();
    switch (array.dataType()) {
    case MultiArrayDataType::Float16:
    case MultiArrayDataType::Float32:
    case MultiArrayDataType::Float64: return array.toFloats();
    default: throw VavazuzError::predictionFailed("unsupported dtype for '" + name + "'");
    }
}

// A model outside the contract gives fewer values than the expansion reads: refuse, never read past.
void requireValues(const std::vector<float>& values, std::size_t needed, const std::string& name) {
    if (values.size() < needed) {
        throw VavazuzError::predictionFailed("missing output values in '" + name + "' (" + std::to_string(values.size()) +
                                             " of " + std::to_string(needed) + ")");
    }
}

}  // namespace

VavazuzGaussianNoise::VavazuzGaussianNoise(std::uint64_t seed) : state_(seed == 0 ? golden : seed) {}

float VavazuzGaussianNoise::uniform() {
    state_ += golden;
    std::uint64_t z = state_;
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return static_cast<float>((z >> 40) + 1) / 16777216.0f;  // (0, 1]
}

float VavazuzGaussianNoise::next() {
    if (spare_) {
        const float value = *spare_;
        spare_.reset();
        return value;
    }
    const float u1 = uniform();
    const float u2 = uniform();
    const float r = std::sqrt(-2.0f * std::log(u1));
    const float theta = 6.2831855f * u2;
    spare_ = r * std::sin(theta);
    return r * std::cos(theta);
}

VavazuzSynthesizer::VavazuzSynthesizer(std::shared_ptr<VavazuzModelStore> store, VavazuzVariant variant)
    : store_(std::move(store)), variant_(variant) {}

void VavazuzSynthesizer::edgeFade(std::vector<float>& samples) {
    const std::size_t count = samples.size();
    if (count < 2) return;
    const std::size_t length = std::min<std::size_t>(count / 2, 120);
    for (std::size_t k = 0; k < length; ++k) {
        const float gain = static_cast<float>(k) / static_cast<float>(length);
        samples[k] *= gain;
        samples[count - 1 - k] *= gain;
    }
}

std::vector<float> VavazuzSynthesizer::synthesize(const std::vector<std::int32_t>& tokens, float noiseScale,
                                                  float speed, std::uint64_t noiseSeed) const {
    const std::size_t n = tokens.size();
    if (n == 0 || n > std::size_t(encoderTokens)) {
        throw VavazuzError::inputProcessingFailed("token count " + std::to_string(n) + " out of range (1..." +
                                                  std::to_string(encoderTokens) + ")");
    }
    for (const auto& fault : {speedFault(speed), finiteFault("noiseScale", noiseScale)})
        if (fault) throw VavazuzError::inputProcessingFailed(*fault);
    std::vector<std::int32_t> paddedTokens(encoderTokens, 0);
    std::copy(tokens.begin(), tokens.end(), paddedTokens.begin());
    std::vector<float> tokenMask(encoderTokens, 0.0f);
    std::fill_n(tokenMask.begin(), n, 1.0f);

    const auto encoder = store_->encoder();
    const auto encoded = predict(*encoder, {{"tokens", filledArray(paddedTokens, {1, encoderTokens})},
                                            {"x_mask", filledArray(tokenMask, {1, 1, encoderTokens})}});
    const int channels = VavazuzConstants::interChannels(variant_);
    const std::size_t statistics = std::size_t(channels) * encoderTokens;
    const std::vector<float> means = floats(*encoded, "m_p");
    const std::vector<float> logScales = floats(*encoded, "logs_p");
    const std::vector<float> logDurations = floats(*encoded, "logw");
    requireValues(means, statistics, "m_p");
    requireValues(logScales, statistics, "logs_p");
    requireValues(logDurations, n, "logw");

    std::vector<std::int64_t> durations(n, 0);
    std::int64_t totalFrames = 0;
    for (std::size_t i = 0; i < n; ++i) {
        const float scaled = std::ceil((1.0f / speed) * std::exp(logDurations[i]));
        if (scaled < 0) continue;
        if (!(scaled <= float(std::numeric_limits<std::int32_t>::max()))) {
            throw VavazuzError::inputProcessingFailed("predicted duration of token " + std::to_string(i) +
                                                      " is not a finite frame count");
        }
        durations[i] = static_cast<std::int64_t>(scaled);
        totalFrames += durations[i];
    }
    if (totalFrames < 1) throw VavazuzError::inputProcessingFailed("predicted zero total duration");
    if (totalFrames > VavazuzConstants::maxFrames) {
        throw VavazuzError::durationOverflow(totalFrames, VavazuzConstants::maxFrames);
    }

    const auto [synthesizer, bucket] = store_->synthesizer(totalFrames);
    std::vector<float> latent(std::size_t(channels) * std::size_t(bucket), 0.0f);
    std::vector<float> frameMask(std::size_t(bucket), 0.0f);
    std::fill_n(frameMask.begin(), totalFrames, 1.0f);
    VavazuzGaussianNoise noise(noiseSeed);
    std::int64_t frame = 0;
    for (std::size_t i = 0; i < n; ++i) {
        for (std::int64_t repeat = 0; repeat < durations[i]; ++repeat, ++frame) {
            for (int c = 0; c < channels; ++c) {
                const std::size_t statistic = std::size_t(c) * encoderTokens + i;
                const float e = noise.next();
                latent[std::size_t(c) * std::size_t(bucket) + std::size_t(frame)] =
                    means[statistic] + noiseScale * (e * std::exp(logScales[statistic]));
            }
        }
    }

    const auto output = predict(*synthesizer, {{"z_p", filledArray(latent, {1, channels, bucket})},
                                               {"y_mask", filledArray(frameMask, {1, 1, bucket})}});
    std::vector<float> audio = floats(*output, "audio");
    const std::size_t wanted = std::size_t(totalFrames) * VavazuzConstants::hopLength;
    if (audio.size() > wanted) audio.resize(wanted);
    // The clamp below would pass NaN on and turn an infinity into a full-scale sample.
    platform::ml::requireFinite(audio, "audio",
                                [](const std::string& fault) { return VavazuzError::predictionFailed(fault); });
    edgeFade(audio);
    for (float& sample : audio) sample = std::clamp(sample, -1.0f, 1.0f);
    return audio;
}

}  // namespace kestrune::tts
