#include "kestrune/tts/tests/tiny_vavazuz_models.hpp"

#include "kestrune/shared/model_options.hpp"
#include "test_support/ml/model_builder.hpp"

namespace kestrune::tts::testing {

using namespace test_support::ml;

double tinyVavazuzMeanScale(int channel) { return 0.0001 * double(channel % 7 + 1); }

std::vector<double> tinyVavazuzKernel(int channels) { return randomValues(std::size_t(channels) * 256, 11, 0.05); }

void writeVavazuzEncoder(const std::filesystem::path& repository, const TinyVavazuzEncoder& encoder) {
    const std::int64_t c = encoder.channels, length = encoder.statisticsLength;
    ModelBuilder builder("encoder");
    auto& f = builder.function("main");
    f.input("tokens", {"int32", {1, 512}});
    f.input("x_mask", {"fp32", {1, 1, 512}});
    f.op("cast", {{"x", var("tokens")}, {"dtype", str("fp32")}}, {"fp32", {1, 512}}, "ids");
    f.op("slice_by_size", {{"x", var("ids")}, {"begin", i32s({0, 0})}, {"size", i32s({1, length})}},
         {"fp32", {1, length}}, "used");
    f.op("expand_dims", {{"x", var("used")}, {"axes", i32s({1})}}, {"fp32", {1, 1, length}}, "row");
    std::vector<double> channelScale(static_cast<std::size_t>(c));
    for (std::size_t i = 0; i < channelScale.size(); ++i) channelScale[i] = tinyVavazuzMeanScale(int(i));
    f.constant("scale", {"fp32", {1, c, 1}}, channelScale);
    f.op("mul", {{"x", var("row")}, {"y", var("scale")}}, {"fp32", {1, c, length}}, "means");
    if (encoder.meansType == "fp32") {
        f.op("identity", {{"x", var("means")}}, {"fp32", {1, c, length}}, "m_p");
    } else {
        f.op("cast", {{"x", var("means")}, {"dtype", str(encoder.meansType)}}, {encoder.meansType, {1, c, length}}, "m_p");
    }
    f.op("mul", {{"x", var("means")}, {"y", f32(0)}}, {"fp32", {1, c, length}}, "zeros");
    f.op("add", {{"x", var("zeros")}, {"y", f32(encoder.logScale)}}, {"fp32", {1, c, length}}, "logs_p");
    f.op("mul", {{"x", var("x_mask")}, {"y", f32(0)}}, {"fp32", {1, 1, 512}}, "flat");
    f.op("add", {{"x", var("flat")}, {"y", f32(encoder.logDuration)}}, {"fp32", {1, 1, 512}}, encoder.durationName);
    f.output("m_p").output("logs_p").output(encoder.durationName);
    builder.write(repository);
}

void writeVavazuzModels(const std::filesystem::path& repository, int channels) {
    TinyVavazuzEncoder encoder;
    encoder.channels = channels;
    writeVavazuzEncoder(repository, encoder);
    const std::vector<double> kernel = tinyVavazuzKernel(channels);
    for (int bucket : VavazuzConstants::frameBuckets) {
        ModelBuilder builder("synthesizer_f" + std::to_string(bucket));
        auto& f = builder.function("main");
        f.input("z_p", {"fp32", {1, channels, bucket}});
        f.input("y_mask", {"fp32", {1, 1, bucket}});
        f.weight("kernel", {"fp32", {channels, 1, 256}}, kernel);
        f.op("conv_transpose",
             {{"x", var("z_p")}, {"weight", var("kernel")}, {"strides", i32s({256})}, {"pad_type", str("valid")},
              {"pad", i32s({0, 0})}, {"dilations", i32s({1})}, {"groups", i32(1)}},
             {"fp32", {1, 1, std::int64_t(bucket) * 256}}, "audio");
        f.output("audio");
        builder.write(repository);
    }
}

}  // namespace kestrune::tts::testing
