#include "kestrune/tts/chatterbox/pipeline/chatterbox_speech_decoder.hpp"

#include <algorithm>
#include <cmath>

#include "kestrune/tts/chatterbox/chatterbox_error.hpp"
#include "kestrune/tts/chatterbox/pipeline/chatterbox_ml_support.hpp"
#include "platform/ml/finite_values.hpp"

namespace kestrune::tts::ChatterboxSpeechDecoder {

using platform::ml::MultiArray;
using platform::ml::MultiArrayDataType;

namespace {

constexpr int64_t melBins = 80;
constexpr int64_t harmonics = 9;
constexpr int64_t embeddingSize = 192;
constexpr int64_t samplesPerFrame = 480;
// One float step below the float nearest to pi, as the phases and the fade have always used.
constexpr float pi = 3.1415925f;

MultiArray intScalar(int64_t value) {
    MultiArray array({1}, MultiArrayDataType::Int32);
    array.data<int32_t>()[0] = int32_t(value);
    return array;
}

}  // namespace

MultiArray runFlow(const platform::ml::Model& flow, const ChatterboxTables::Voice& voice,
                   const std::vector<int64_t>& speechTokens, SplitMix64& rng, int64_t tokenBucket) {
    const int64_t P = int64_t(voice.promptTokens.size());
    const int64_t S = int64_t(speechTokens.size());
    const int64_t T = P + S;
    const int64_t frames = 2 * tokenBucket;
    if (T > tokenBucket || int64_t(voice.promptFeat.values.size()) > frames * melBins ||
        int64_t(voice.embedding.size()) != embeddingSize) {
        throw ChatterboxError::processingFailed("flow inputs exceed the model's bucket");
    }

    MultiArray tokens({1, tokenBucket}, MultiArrayDataType::Int32);
    int32_t* slots = tokens.data<int32_t>();
    std::copy(voice.promptTokens.begin(), voice.promptTokens.end(), slots);
    for (int64_t k = 0; k < S; ++k) slots[P + k] = int32_t(speechTokens[size_t(k)]);

    MultiArray promptFeat({1, frames, melBins}, MultiArrayDataType::Float32);
    std::copy(voice.promptFeat.values.begin(), voice.promptFeat.values.end(), promptFeat.data<float>());
    MultiArray embedding({1, embeddingSize}, MultiArrayDataType::Float32);
    std::copy(voice.embedding.begin(), voice.embedding.end(), embedding.data<float>());

    MultiArray z({1, melBins, frames}, MultiArrayDataType::Float32);
    float* noise = z.data<float>();
    for (int64_t c = 0; c < melBins; ++c) {
        for (int64_t t = 0; t < 2 * T; ++t) noise[c * frames + t] = rng.nextGaussian();
    }

    platform::ml::DictionaryFeatureProvider inputs{{"tokens", tokens},           {"token_len", intScalar(T)},
                                                   {"prompt_len", intScalar(P)}, {"prompt_feat", promptFeat},
                                                   {"embedding", embedding},     {"z", z}};
    const auto outputs = flow.prediction(inputs);
    auto mel = ChatterboxMLSupport::outputArray(*outputs, "mel");
    if (!mel) throw ChatterboxError::processingFailed("flow output missing");
    return *mel;
}

std::vector<float> runVocoder(const platform::ml::Model& vocoder, const MultiArray& mel, int64_t melFrames,
                              const ChatterboxTables::Voice& voice, SplitMix64& rng, int64_t tokenBucket) {
    const int64_t M = 2 * tokenBucket;
    const int64_t promptFrames = 2 * int64_t(voice.promptTokens.size());
    const std::vector<float> m = ChatterboxMLSupport::floatBuffer(mel);
    if (melFrames < 0 || promptFrames + melFrames > M) {
        throw ChatterboxError::processingFailed("mel frames exceed the vocoder's bucket");
    }
    if (int64_t(m.size()) < melBins * M) {
        throw ChatterboxError::processingFailed("flow output holds " + std::to_string(m.size()) + " values, " +
                                                std::to_string(melBins * M) + " needed");
    }

    MultiArray vocoderMel({1, melBins, M}, MultiArrayDataType::Float32);
    float* cut = vocoderMel.data<float>();
    for (int64_t c = 0; c < melBins; ++c) {
        std::copy_n(m.begin() + c * M + promptFrames, melFrames, cut + c * M);
    }

    MultiArray phases({1, harmonics, 1}, MultiArrayDataType::Float32);
    float* phase = phases.data<float>();
    for (int64_t k = 1; k < harmonics; ++k) {
        const float u = float(rng.nextUnit());
        phase[k] = (u + u) * pi + (-pi);
    }

    const int64_t noiseLength = harmonics * M * samplesPerFrame;
    MultiArray noise({1, harmonics, M * samplesPerFrame}, MultiArrayDataType::Float32);
    float* values = noise.data<float>();
    for (int64_t k = 0; k < noiseLength; ++k) values[k] = rng.nextGaussian();

    platform::ml::DictionaryFeatureProvider inputs{{"mel", vocoderMel}, {"phase_vec", phases}, {"noise", noise}};
    const auto outputs = vocoder.prediction(inputs);
    const auto audio = ChatterboxMLSupport::outputArray(*outputs, "audio");
    if (!audio) throw ChatterboxError::processingFailed("vocoder output missing");
    std::vector<float> samples = ChatterboxMLSupport::floatBuffer(*audio);
    if (int64_t(samples.size()) > samplesPerFrame * melFrames) samples.resize(size_t(samplesPerFrame * melFrames));
    platform::ml::requireFinite(samples, "audio", [](const std::string& fault) {
        return ChatterboxError::processingFailed("vocoder produced " + fault);
    });
    shapeStart(samples);
    return samples;
}

void shapeStart(std::vector<float>& samples) {
    const size_t count = samples.size();
    std::fill_n(samples.begin(), std::min<size_t>(count, samplesPerFrame), 0.0f);
    for (size_t i = 0; i < size_t(samplesPerFrame) && samplesPerFrame + i < count; ++i) {
        const float w = (std::cos(float(i) * pi / -479.0f + pi) + 1.0f) * 0.5f;
        samples[samplesPerFrame + i] *= w;
    }
}

}  // namespace kestrune::tts::ChatterboxSpeechDecoder
