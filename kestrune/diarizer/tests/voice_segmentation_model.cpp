#include "kestrune/diarizer/tests/voice_segmentation_model.hpp"

#include <cmath>
#include <numbers>

#include "test_support/ml/model_builder.hpp"

namespace kestrune::diarizer::testing {

namespace {

using namespace test_support::ml;

// audio [n, 1, W] -> frames [n, W / F, F] -> projections [n, W / F, P] -> (squared) -> logits.
std::shared_ptr<platform::ml::Model> framedModel(const std::filesystem::path& folder, const std::string& name,
                                                 std::int64_t windowSamples, std::int64_t frameSamples,
                                                 const std::vector<std::vector<double>>& projection, bool square,
                                                 const std::vector<std::vector<double>>& mix,
                                                 const std::vector<double>& bias, const std::string& outputName,
                                                 int outputRank, bool float16Output = false) {
    const std::int64_t frames = windowSamples / frameSamples;
    const auto P = static_cast<std::int64_t>(projection.size());
    const auto C = static_cast<std::int64_t>(mix.size());
    ModelBuilder builder(name);
    auto& main = builder.function("main");
    main.input("audio", {"fp32", {-1, 1, windowSamples}}, {{1, 32}, {1, 1}, {windowSamples, windowSamples}});
    main.op("reshape", {{"x", var("audio")}, {"shape", i32s({-1, frames, frameSamples})}},
            {"fp32", {-1, frames, frameSamples}}, "framed");
    std::vector<double> p, m;
    for (const auto& row : projection) p.insert(p.end(), row.begin(), row.end());
    for (const auto& row : mix) m.insert(m.end(), row.begin(), row.end());
    main.weight("projection", {"fp32", {P, frameSamples}}, p);
    main.op("linear", {{"x", var("framed")}, {"weight", var("projection")}}, {"fp32", {-1, frames, P}}, "projected");
    std::string features = "projected";
    if (square) features = main.op("square", {{"x", var("projected")}}, {"fp32", {-1, frames, P}}, "energies");
    main.weight("mix", {"fp32", {C, P}}, m);
    main.weight("bias", {"fp32", {C}}, bias);
    const std::string logits = outputRank == 3 && !float16Output ? outputName : "logits";
    main.op("linear", {{"x", var(features)}, {"weight", var("mix")}, {"bias", var("bias")}}, {"fp32", {-1, frames, C}},
            logits);
    if (outputRank == 2) {
        main.op("reshape", {{"x", var(logits)}, {"shape", i32s({-1, C})}}, {"fp32", {-1, C}}, outputName);
    } else if (float16Output) {
        main.op("cast", {{"x", var(logits)}, {"dtype", str("fp16")}}, {"fp16", {-1, frames, C}}, outputName);
    } else if (outputRank == 4) {
        main.op("reshape", {{"x", var(logits)}, {"shape", i32s({-1, frames, C, 1})}}, {"fp32", {-1, frames, C, 1}},
                outputName);
    }
    main.output(outputName);
    return platform::ml::Model::load(builder.write(folder));
}

}  // namespace

std::shared_ptr<platform::ml::Model> voiceSegmentationModel(const std::filesystem::path& folder,
                                                            const VoiceModelOptions& options) {
    constexpr std::int64_t frameSamples = 256;
    std::vector<std::vector<double>> projection;
    for (int voice = 0; voice < 3; ++voice) {
        const double step = 2 * std::numbers::pi * voiceFrequency(voice) / voiceSampleRate;
        std::vector<double> cosine(frameSamples), sine(frameSamples);
        for (std::int64_t i = 0; i < frameSamples; ++i) {
            cosine[i] = std::cos(step * static_cast<double>(i));
            sine[i] = std::sin(step * static_cast<double>(i));
        }
        projection.push_back(cosine);
        projection.push_back(sine);
    }
    // A 0.5-amplitude tone projects to a squared magnitude of (0.5 x 128)^2 = 4096 on its voice.
    const double scale = 10.0 / 4096.0;
    std::vector<std::vector<double>> mix(static_cast<std::size_t>(options.classes), std::vector<double>(6, 0.0));
    std::vector<double> bias(static_cast<std::size_t>(options.classes), -100.0);
    bias[0] = options.silenceLogit;
    for (int voice = 0; voice < 3; ++voice) {
        const auto target = static_cast<std::size_t>(options.voiceClasses[static_cast<std::size_t>(voice)]);
        mix[target][2 * voice] = mix[target][2 * voice + 1] = scale;
        bias[target] = 0.0;
    }
    return framedModel(folder, options.name, 160000, frameSamples, projection, true, mix, bias, options.outputName,
                       options.outputRank, options.float16Output);
}

std::shared_ptr<platform::ml::Model> echoSegmentationModel(const std::filesystem::path& folder,
                                                           std::int64_t windowSamples, std::int64_t frameSamples) {
    std::vector<std::vector<double>> projection(7, std::vector<double>(static_cast<std::size_t>(frameSamples)));
    for (std::size_t r = 0; r < projection.size(); ++r) {
        for (std::size_t i = 0; i < projection[r].size(); ++i) projection[r][i] = std::sin(1.0 + 0.7 * r + 0.31 * i);
    }
    std::vector<std::vector<double>> identity(7, std::vector<double>(7, 0.0));
    for (std::size_t r = 0; r < 7; ++r) identity[r][r] = 1.0;
    return framedModel(folder, "Echo", windowSamples, frameSamples, projection, false, identity,
                       std::vector<double>(7, 0.0), "segments", 3);
}

std::vector<float> voiceTone(int voice, float amplitude, std::int64_t first, std::int64_t count) {
    std::vector<float> samples(static_cast<std::size_t>(count));
    const double step = 2 * std::numbers::pi * voiceFrequency(voice) / voiceSampleRate;
    for (std::int64_t i = 0; i < count; ++i) {
        samples[static_cast<std::size_t>(i)] = amplitude * static_cast<float>(std::cos(step * static_cast<double>(first + i)));
    }
    return samples;
}

}  // namespace kestrune::diarizer::testing
