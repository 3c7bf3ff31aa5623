#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "kestrune/tts/style_tts2/pipeline/sampler/style_tts2_diffusion_schedule.hpp"
#include "kestrune/tts/style_tts2/pipeline/sampler/style_tts2_noise_source.hpp"
#include "kestrune/tts/style_tts2/pipeline/synthesize/style_tts2_glue_ops.hpp"
#include "kestrune/tts/style_tts2/pipeline/synthesize/style_tts2_multi_array.hpp"
#include "kestrune/tts/style_tts2/style_tts2_error.hpp"

namespace kestrune::tts {
namespace {

using platform::ml::MultiArray;
using platform::ml::MultiArrayDataType;

TEST(StyleTTS2DiffusionSchedule, KarrasSigmasDescendToZero) {
    const auto sigmas = StyleTTS2DiffusionSchedule::karrasSigmas(5, 0.0001, 3.0, 9.0);
    const double expected[] = {3.0, 0.557915, 0.0703622, 0.00475782, 0.0001};
    ASSERT_EQ(sigmas.size(), 6u);
    for (int i = 0; i < 5; ++i) EXPECT_NEAR(sigmas[i], expected[i], expected[i] * 1e-5) << i;
    EXPECT_EQ(sigmas[5], 0.0);
}

TEST(StyleTTS2NoiseSource, IsOneContinuousSeededStream) {
    StyleTTS2NoiseSource zero(0), remapped(0xDEADBEEFCAFEBABEull);
    EXPECT_EQ(zero.nextGaussianArray(32), remapped.nextGaussianArray(32));
    StyleTTS2NoiseSource split(9), whole(9);
    auto first = split.nextGaussianArray(256);
    const auto second = split.nextGaussianArray(1024);
    first.insert(first.end(), second.begin(), second.end());
    EXPECT_EQ(first, whole.nextGaussianArray(1280));
    EXPECT_TRUE(whole.nextGaussianArray(0).empty());
    // Two uniforms per value.
    StyleTTS2NoiseSource counted(5);
    counted.nextGaussian();
    EXPECT_EQ(counted.state(), 5 + 0x3C6EF372FE94F82Aull);
}

MultiArray logits(std::vector<std::int64_t> shape, const std::vector<float>& values) {
    MultiArray array(std::move(shape), MultiArrayDataType::Float32);
    array.assign(values);
    return array;
}

TEST(StyleTTS2GlueOps, DurationsAreRoundedSigmoidSums) {
    // Token 0: sigmoid(logit(0.2)) × 2 = 0.4 → at least 1; token 1: 1 + 1 + 0.5 = 2.5 → 3.
    const float low = std::log(0.2f / 0.8f), high = 40.0f;
    const auto durations = StyleTTS2GlueOps::roundDurations(logits({1, 2, 3}, {low, low, -40.0f, high, high, 0.0f}));
    EXPECT_EQ(durations, (std::vector<std::int64_t>{1, 3}));

    const std::pair<MultiArray, std::string> failures[] = {
        {logits({2, 3}, std::vector<float>(6, 0.0f)),
         "StyleTTS2 duration_logits tensor shape mismatch: expected [1, T, C], got [2, 3]"},
        {logits({1, 1, 2}, {std::numeric_limits<float>::quiet_NaN(), 0.0f}),
         "StyleTTS2 duration_predictor inference failed: duration of token 0 is not finite"},
    };
    for (const auto& [array, text] : failures) {
        try {
            StyleTTS2GlueOps::roundDurations(array);
            ADD_FAILURE() << text;
        } catch (const StyleTTS2Error& error) {
            EXPECT_STREQ(error.what(), text.c_str());
        }
    }
}

TEST(StyleTTS2GlueOps, AlignsTokensToFramesAndShifts) {
    const auto [matrix, frames] = StyleTTS2GlueOps::buildAlignmentMatrix({2, 1});
    EXPECT_EQ(frames, 3);
    EXPECT_EQ(matrix, (std::vector<float>{1, 1, 0, 0, 0, 1}));
    const auto [empty, none] = StyleTTS2GlueOps::buildAlignmentMatrix({});
    EXPECT_TRUE(empty.empty());
    EXPECT_EQ(none, 0);

    // Two channels over two tokens: each token's column is copied to its frames.
    const std::vector<float> features = {1, 2, 10, 20};
    EXPECT_EQ(StyleTTS2GlueOps::matmulAligned(features, 2, 2, matrix, 3), (std::vector<float>{1, 1, 2, 10, 10, 20}));
    EXPECT_EQ(StyleTTS2GlueOps::transposeLast2D({1, 2, 3, 4, 5, 6}, 2, 3), (std::vector<float>{1, 4, 2, 5, 3, 6}));
    EXPECT_EQ(StyleTTS2GlueOps::hifiganShift({1, 2, 3, 7, 8, 9}, 2, 3), (std::vector<float>{1, 1, 2, 7, 7, 8}));
    EXPECT_EQ(StyleTTS2GlueOps::hifiganShift({4}, 1, 1), (std::vector<float>{4}));

    const auto [ref128, s128] = StyleTTS2GlueOps::blendStyle(std::vector<float>(256, 1), std::vector<float>(256, 0), 0.3f, 0.7f);
    EXPECT_EQ(ref128, std::vector<float>(128, 0.3f));
    EXPECT_EQ(s128, std::vector<float>(128, 0.7f));
}

TEST(StyleTTS2MultiArray, MovesFlatValuesInAndOutOfEachType) {
    const auto floats = StyleTTS2MultiArray::makeFloat32({1, 2, 3, 4, 5, 6}, {1, 2, 3});
    EXPECT_EQ(StyleTTS2MultiArray::shape(floats), (std::vector<std::int64_t>{1, 2, 3}));
    EXPECT_EQ(floats.valueAt({0, 1, 0}), 4.0);
    EXPECT_EQ(StyleTTS2MultiArray::extractFloats(floats), (std::vector<float>{1, 2, 3, 4, 5, 6}));

    const auto ids = StyleTTS2MultiArray::makeInt32({7, -2}, {1, 2});
    EXPECT_EQ(ids.dataType(), MultiArrayDataType::Int32);
    EXPECT_EQ(StyleTTS2MultiArray::extractFloats(ids), (std::vector<float>{7, -2}));
    EXPECT_EQ(StyleTTS2MultiArray::makeFloat32({2.5f}, {}).count(), 1);

    for (const auto type : {MultiArrayDataType::Float16, MultiArrayDataType::Float64, MultiArrayDataType::Int8}) {
        MultiArray array({3}, type);
        array.setValue(0, 1.5);
        array.setValue(1, -2);
        array.setValue(2, 0);
        const std::vector<float> expected = {type == MultiArrayDataType::Int8 ? 1.0f : 1.5f, -2, 0};
        EXPECT_EQ(StyleTTS2MultiArray::extractFloats(array), expected);
    }
}

}  // namespace
}  // namespace kestrune::tts
