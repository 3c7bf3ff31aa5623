#include "kestrune/diarizer/tests/voice_online_embedding_model.hpp"

#include <cmath>
#include <numbers>

#include "kestrune/diarizer/tests/voice_embedding_models.hpp"
#include "kestrune/diarizer/tests/voice_segmentation_model.hpp"
#include "test_support/ml/model_builder.hpp"

namespace kestrune::diarizer::testing {

using namespace test_support::ml;

namespace {

constexpr std::int64_t samples = 160000;
constexpr std::int64_t width = 991;
constexpr std::int64_t stride = 270;
constexpr std::int64_t F = onlineMaskFrames;

// `audio` [1, 1, 160000] to `output` [1, 3, 589]: each voice's energy per frame.
void addFrameEnergies(FunctionBuilder& main, const std::string& audio, const std::string& output) {
    std::vector<double> kernels;
    for (int voice = 0; voice < 3; ++voice) {
        const double step = 2 * std::numbers::pi * voiceFrequency(voice) / voiceSampleRate;
        for (int phase = 0; phase < 2; ++phase)
            for (std::int64_t i = 0; i < width; ++i)
                kernels.push_back(phase == 0 ? std::cos(step * static_cast<double>(i)) : std::sin(step * static_cast<double>(i)));
    }
    main.weight(output + "_kernels", {"fp32", {6, 1, width}}, kernels);
    main.op("conv", {{"x", var(audio)}, {"weight", var(output + "_kernels")}, {"strides", i32s({stride})},
                     {"pad_type", str("valid")}},
            {"fp32", {1, 6, F}}, output + "_projected");
    main.op("square", {{"x", var(output + "_projected")}}, {"fp32", {1, 6, F}}, output + "_squared");
    // A 0.5-amplitude tone projects to a squared magnitude of about (0.5 x width / 2)^2.
    const double scale = 1.0 / std::pow(0.25 * static_cast<double>(width), 2);
    std::vector<double> mix(18, 0.0);
    for (int voice = 0; voice < 3; ++voice) mix[static_cast<std::size_t>(voice * 6 + 2 * voice)] = mix[static_cast<std::size_t>(voice * 6 + 2 * voice + 1)] = scale;
    main.weight(output + "_mix", {"fp32", {1, 3, 6}}, mix);
    main.op("matmul", {{"x", var(output + "_mix")}, {"y", var(output + "_squared")}}, {"fp32", {1, 3, F}}, output);
}

}  // namespace

std::shared_ptr<platform::ml::Model> voiceOnlineSegmentationModel(const std::filesystem::path& folder,
                                                                  const std::string& name, bool pairClasses) {
    ModelBuilder builder(name);
    auto& main = builder.function("main");
    main.input("audio", {"fp32", {1, 1, samples}});
    addFrameEnergies(main, "audio", "energies");
    std::vector<double> mix(3 * 7, 0.0);  // [3, 7]: voice v raises class v + 1
    for (int voice = 0; voice < 3; ++voice) mix[static_cast<std::size_t>(voice * 7 + voice + 1)] = 10.0;
    std::vector<double> bias(7, -100.0);
    bias[0] = 5.0;
    for (int c = 1; c < 4; ++c) bias[static_cast<std::size_t>(c)] = 0.0;
    if (pairClasses) {
        // Classes 4, 5, 6: voices {0, 1}, {0, 2}, {1, 2}.
        const int pairs[3][2] = {{0, 1}, {0, 2}, {1, 2}};
        for (int c = 0; c < 3; ++c) {
            for (int voice : pairs[c]) mix[static_cast<std::size_t>(voice * 7 + 4 + c)] = 10.0;
            bias[static_cast<std::size_t>(4 + c)] = -5.0;
        }
    }
    main.weight("class_mix", {"fp32", {1, 3, 7}}, mix);
    main.weight("class_bias", {"fp32", {7}}, bias);
    main.op("matmul", {{"x", var("energies")}, {"y", var("class_mix")}, {"transpose_x", boolean(true)}},
            {"fp32", {1, F, 7}}, "logits");
    main.op("add", {{"x", var("logits")}, {"y", var("class_bias")}}, {"fp32", {1, F, 7}}, "segments");
    main.output("segments");
    return platform::ml::Model::load(builder.write(folder));
}

std::shared_ptr<platform::ml::Model> voiceOnlineEmbeddingModel(const std::filesystem::path& folder,
                                                               const std::string& name) {
    ModelBuilder builder(name);
    auto& main = builder.function("main");
    main.input("waveform", {"fp32", {3, samples}});
    main.input("mask", {"fp32", {3, F}});
    main.op("slice_by_size", {{"x", var("waveform")}, {"begin", i32s({0, 0})}, {"size", i32s({1, samples})}},
            {"fp32", {1, samples}}, "first_row");
    main.op("reshape", {{"x", var("first_row")}, {"shape", i32s({1, 1, samples})}}, {"fp32", {1, 1, samples}}, "audio");
    addFrameEnergies(main, "audio", "energies");
    main.op("slice_by_size", {{"x", var("mask")}, {"begin", i32s({0, 0})}, {"size", i32s({1, F})}},
            {"fp32", {1, F}}, "first_mask");
    main.op("reshape", {{"x", var("first_mask")}, {"shape", i32s({1, F, 1})}}, {"fp32", {1, F, 1}}, "weights");
    main.op("matmul", {{"x", var("energies")}, {"y", var("weights")}}, {"fp32", {1, 3, 1}}, "pooled_column");
    main.op("reshape", {{"x", var("pooled_column")}, {"shape", i32s({1, 1, 3})}}, {"fp32", {1, 1, 3}}, "pooled");
    addVoiceEmbeddingProjection(main, "pooled", "embedding");
    main.output("embedding");
    return platform::ml::Model::load(builder.write(folder));
}

}  // namespace kestrune::diarizer::testing
