#include <bit>
#include <cmath>
#include <cstring>

#include "kestrune/tts/pocket_tts/pipeline/pocket_tts_synthesizer.hpp"
#include "kestrune/tts/pocket_tts_error.hpp"
#include "platform/ml/feature_provider.hpp"

namespace kestrune::tts {

namespace {

using platform::ml::MultiArray;
using platform::ml::MultiArrayDataType;

MultiArray floatArray(std::vector<int64_t> shape, const std::vector<float>& values) {
    MultiArray array(std::move(shape), MultiArrayDataType::Float32);
    array.assign(values);
    return array;
}

}  // namespace

std::vector<float> PocketTtsSynthesizer::readFloatArray(const MultiArray& array, int64_t count, const std::string& what) {
    // Any element type and strides; a short output is refused rather than read past.
    if (array.count() < count) {
        throw PocketTTSError::processingFailed("PocketTTS " + what + " holds " + std::to_string(array.count()) +
                                               " values, expected at least " + std::to_string(count));
    }
    std::vector<float> out(static_cast<size_t>(std::max<int64_t>(count, 0)));
    for (int64_t k = 0; k < count; ++k) out[size_t(k)] = float(array.value(k));
    return out;
}

std::vector<float> PocketTtsSynthesizer::gaussianNoise(float temperature, SeededRNG& rng, int count) {
    const float twoPi = std::bit_cast<float>(0x40C90FDAu);
    const float smallest = std::bit_cast<float>(0x00000001u);
    const float scale = std::sqrt(temperature);
    std::vector<float> noise(static_cast<size_t>(count));
    for (int i = 0; i < count; ++i) {
        float u1 = float(rng.next(16777217u)) * 0x1p-24f + smallest;
        float u2 = float(rng.next(16777217u)) * 0x1p-24f;
        noise[size_t(i)] = scale * (std::sqrt(-2.f * std::log(u1)) * std::cos(twoPi * u2));
    }
    return noise;
}

std::vector<float> PocketTtsSynthesizer::flowDecode(const MultiArray& transformerOut, float temperature,
                                                    const platform::ml::Model& model, SeededRNG& rng) {
    auto noise = gaussianNoise(temperature, rng);
    platform::ml::DictionaryFeatureProvider inputs;
    inputs.set("transformer_out", reshapeToFlat(transformerOut, 1024));
    inputs.set("latent_init", floatArray({1, 32}, noise));
    auto result = model.prediction(inputs);
    std::string name = "latent_final";
    if (!result->featureValue(name)) {
        auto names = result->featureNames();
        name = names.empty() ? std::string() : *names.begin();
    }
    std::optional<platform::ml::FeatureValue> value;
    if (!name.empty()) value = result->featureValue(name);
    const MultiArray* latent = value ? value->multiArrayValue() : nullptr;
    if (!latent) throw PocketTTSError::processingFailed("Missing fused flow decoder latent_final output");
    return readFloatArray(*latent, 32, "flow decoder output '" + name + "'");
}

MultiArray PocketTtsSynthesizer::reshapeToFlat(const MultiArray& source, int64_t dim) {
    return floatArray({1, dim}, readFloatArray(source, dim, "transformer output"));
}

MultiArray PocketTtsSynthesizer::createSequenceFromLatent(const std::vector<float>& latent) {
    std::vector<float> values(32, 0.f);
    std::copy_n(latent.begin(), std::min<size_t>(latent.size(), 32), values.begin());
    return floatArray({1, 1, 32}, values);
}

MultiArray PocketTtsSynthesizer::createNaNSequence() {
    return floatArray({1, 1, 32}, std::vector<float>(32, std::bit_cast<float>(0x7FC00000u)));
}

}  // namespace kestrune::tts
