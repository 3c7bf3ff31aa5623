#include "kestrune/diarizer/tests/voice_embedding_models.hpp"

#include <cmath>
#include <numbers>

#include "kestrune/diarizer/tests/voice_segmentation_model.hpp"
#include "test_support/ml/model_builder.hpp"

namespace kestrune::diarizer::testing {

namespace {

using namespace test_support::ml;

constexpr std::int64_t embeddingSize = 256;
constexpr std::int64_t rhoSize = 128;

// Rows of voice v's direction: every third row, slightly tilted so no two columns are exactly
// orthogonal.
double embeddingWeight(std::int64_t row, int voice) {
    return (row % 3 == voice ? 1.0 : 0.0) / std::sqrt(85.0) + 0.002 * std::sin(0.7 * static_cast<double>(row) + voice);
}

}  // namespace

std::string addVoiceEnergies(test_support::ml::FunctionBuilder& main, const std::string& audio,
                             std::int64_t audioSamples, const std::string& output) {
    const std::int64_t frameSamples = audioSamples / voiceFeatureFrames;
    std::vector<double> projection;
    for (int voice = 0; voice < 3; ++voice) {
        const double step = 2 * std::numbers::pi * voiceFrequency(voice) / voiceSampleRate;
        for (int phase = 0; phase < 2; ++phase) {
            for (std::int64_t i = 0; i < frameSamples; ++i) {
                const double angle = step * static_cast<double>(i);
                projection.push_back(phase == 0 ? std::cos(angle) : std::sin(angle));
            }
        }
    }
    // A 0.5-amplitude tone projects to a squared magnitude of (0.5 x F / 2)^2.
    const double scale = 1.0 / std::pow(0.25 * static_cast<double>(frameSamples), 2);
    std::vector<double> mix(18, 0.0);
    for (int voice = 0; voice < 3; ++voice) mix[static_cast<std::size_t>(voice * 6 + 2 * voice)] = mix[static_cast<std::size_t>(voice * 6 + 2 * voice + 1)] = scale;

    main.op("reshape", {{"x", var(audio)}, {"shape", i32s({1, voiceFeatureFrames, frameSamples})}},
            {"fp32", {1, voiceFeatureFrames, frameSamples}}, output + "_framed");
    main.weight(output + "_projection", {"fp32", {6, frameSamples}}, projection);
    main.op("linear", {{"x", var(output + "_framed")}, {"weight", var(output + "_projection")}},
            {"fp32", {1, voiceFeatureFrames, 6}}, output + "_projected");
    main.op("square", {{"x", var(output + "_projected")}}, {"fp32", {1, voiceFeatureFrames, 6}}, output + "_squared");
    main.weight(output + "_mix", {"fp32", {3, 6}}, mix);
    return main.op("linear", {{"x", var(output + "_squared")}, {"weight", var(output + "_mix")}},
                   {"fp32", {1, voiceFeatureFrames, 3}}, output);
}

std::shared_ptr<platform::ml::Model> voiceFbankModel(const std::filesystem::path& folder, const FbankModelOptions& options) {
    ModelBuilder builder(options.name);
    auto& main = builder.function("main");
    main.input("audio", {"fp32", {1, 1, options.audioSamples}});
    addVoiceEnergies(main, "audio", options.audioSamples, "fbank_features");
    main.output("fbank_features");
    return platform::ml::Model::load(builder.write(folder));
}

std::string addVoiceEmbeddingProjection(test_support::ml::FunctionBuilder& main, const std::string& pooled,
                                        const std::string& output) {
    main.op("reduce_sum", {{"x", var(pooled)}, {"axes", i32s({-1})}, {"keep_dims", boolean(true)}}, {"fp32", {1, 1, 1}}, "total");
    main.op("add", {{"x", var("total")}, {"y", f32(1e-6)}}, {"fp32", {1, 1, 1}}, "safe");
    main.op("real_div", {{"x", var(pooled)}, {"y", var("safe")}}, {"fp32", {1, 1, 3}}, "normalized");
    std::vector<double> matrix;
    for (std::int64_t r = 0; r < embeddingSize; ++r) {
        for (int voice = 0; voice < 3; ++voice) matrix.push_back(embeddingWeight(r, voice));
    }
    main.weight("matrix", {"fp32", {embeddingSize, 3}}, matrix);
    main.op("linear", {{"x", var("normalized")}, {"weight", var("matrix")}}, {"fp32", {1, 1, embeddingSize}}, "projected");
    return main.op("reshape", {{"x", var("projected")}, {"shape", i32s({1, embeddingSize})}}, {"fp32", {1, embeddingSize}}, output);
}

std::shared_ptr<platform::ml::Model> voiceEmbeddingModel(const std::filesystem::path& folder,
                                                         const EmbeddingModelOptions& options) {
    ModelBuilder builder(options.name);
    auto& main = builder.function("main");
    main.input("fbank_features", {"fp32", {1, options.featureFrames, 3}});
    if (options.hasWeights) {
        const std::int64_t W = options.weightFrames;
        main.input("weights", {"fp32", {1, W}});
        main.op("reshape", {{"x", var("weights")}, {"shape", i32s({1, 1, W})}}, {"fp32", {1, 1, W}}, "row");
        std::string features = "fbank_features";
        if (W != voiceFeatureFrames) {
            features = main.op("slice_by_size", {{"x", var("fbank_features")}, {"begin", i32s({0, 0, 0})}, {"size", i32s({1, W, 3})}},
                               {"fp32", {1, W, 3}}, "first");
        }
        main.op("matmul", {{"x", var("row")}, {"y", var(features)}}, {"fp32", {1, 1, 3}}, "pooled");
    } else {
        main.op("reduce_sum", {{"x", var("fbank_features")}, {"axes", i32s({1})}, {"keep_dims", boolean(true)}},
                {"fp32", {1, 1, 3}}, "pooled");
    }
    addVoiceEmbeddingProjection(main, "pooled", "embedding");
    main.output("embedding");
    return platform::ml::Model::load(builder.write(folder));
}

std::shared_ptr<platform::ml::Model> voicePldaRhoModel(const std::filesystem::path& folder, const std::string& name) {
    // rho[k] = c x e[k]: a pure voice has about 43 of the first 128 rows at 1 / sqrt(85), each
    // voice on rows of its own, so c = 30 x sqrt(85 / 43) gives a norm of about 30.
    const double c = 30.0 * std::sqrt(85.0 / 43.0);
    std::vector<double> weights(static_cast<std::size_t>(rhoSize * embeddingSize), 0.0);
    for (std::int64_t k = 0; k < rhoSize; ++k) weights[static_cast<std::size_t>(k * embeddingSize + k)] = c;
    ModelBuilder builder(name);
    auto& main = builder.function("main");
    main.input("embeddings", {"fp32", {-1, embeddingSize}}, {{1, 32}, {embeddingSize, embeddingSize}});
    main.weight("w", {"fp32", {rhoSize, embeddingSize}}, weights);
    main.op("linear", {{"x", var("embeddings")}, {"weight", var("w")}}, {"fp32", {-1, rhoSize}}, "rho");
    main.output("rho");
    return platform::ml::Model::load(builder.write(folder));
}

std::vector<float> voiceEmbedding(int voice) {
    std::vector<float> values(static_cast<std::size_t>(embeddingSize));
    for (std::int64_t r = 0; r < embeddingSize; ++r) values[static_cast<std::size_t>(r)] = static_cast<float>(embeddingWeight(r, voice));
    return values;
}

OfflineDiarizerModels voiceDiarizerModels(const std::filesystem::path& folder) {
    OfflineDiarizerModels models;
    models.segmentationModel = voiceSegmentationModel(folder);
    models.fbankModel = voiceFbankModel(folder);
    models.embeddingModel = voiceEmbeddingModel(folder);
    models.pldaRhoModel = voicePldaRhoModel(folder);
    models.pldaPsi.assign(static_cast<std::size_t>(rhoSize), 1.0);
    return models;
}

std::vector<float> voiceScript(double totalSeconds, const std::vector<VoiceTurn>& turns) {
    std::vector<float> samples(static_cast<std::size_t>(totalSeconds * voiceSampleRate), 0.0f);
    for (const auto& turn : turns) {
        const auto first = static_cast<std::int64_t>(turn.start * voiceSampleRate);
        const auto count = static_cast<std::int64_t>(turn.end * voiceSampleRate) - first;
        const auto tone = voiceTone(turn.voice, 0.5f, first, count);
        std::copy(tone.begin(), tone.end(), samples.begin() + first);
    }
    return samples;
}

}  // namespace kestrune::diarizer::testing
