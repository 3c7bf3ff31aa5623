#include "kestrune/asr/parakeet/sliding_window/tdt/decoder/tdt_model_inference.hpp"

#include <gtest/gtest.h>

#include "kestrune/shared/ane_memory_utils.hpp"
#include "kestrune/shared/tests/error_text.hpp"
#include "test_support/ml/model_builder.hpp"

namespace kestrune::asr {
namespace {

using platform::ml::DictionaryFeatureProvider;
using platform::ml::MultiArray;
using platform::ml::MultiArrayDataType;
using kestrune::testing::errorOf;

// Element (0, a, b) holds a * 1000 + b, so a copied frame shows where it came from.
MultiArray numbered(std::vector<std::int64_t> shape, MultiArrayDataType type = MultiArrayDataType::Float32) {
    MultiArray array(shape, type);
    if (type != MultiArrayDataType::Float32) return array;
    for (std::int64_t a = 0; a < shape[1]; ++a)
        for (std::int64_t b = 0; b < shape[2]; ++b) array.setValueAt({0, a, b}, static_cast<double>(a * 1000 + b));
    return array;
}

TEST(EncoderFrameViewTest, FindsTheHiddenAxisAndValidFrames) {
    const EncoderFrameView channelsFirst(numbered({1, 1024, 188}), 150, 1024);
    EXPECT_EQ(channelsFirst.count, 150);
    EXPECT_EQ(channelsFirst.hiddenAxis, 1);
    EXPECT_EQ(channelsFirst.timeAxis, 2);
    const EncoderFrameView framesFirst(numbered({1, 188, 1024}), 500, 1024);
    EXPECT_EQ(framesFirst.count, 188);
    EXPECT_EQ(framesFirst.hiddenAxis, 2);
    EXPECT_EQ(EncoderFrameView(numbered({1, 1024, 1024}), 4, 1024).hiddenAxis, 1);
}

TEST(EncoderFrameViewTest, CopiesFramesOfEitherLayout) {
    for (const auto& shape : {std::vector<std::int64_t>{1, 8, 5}, std::vector<std::int64_t>{1, 5, 8}}) {
        const EncoderFrameView view(numbered(shape), 5, 8);
        std::vector<float> strided(16, -1.0f);
        view.copyFrame(4, strided.data(), 2);
        for (std::int64_t h = 0; h < 8; ++h) {
            const float expected = shape[1] == 8 ? h * 1000 + 4 : 4 * 1000 + h;
            EXPECT_EQ(strided[2 * h], expected);
            EXPECT_EQ(strided[2 * h + 1], -1.0f);
        }
        EXPECT_EQ(errorOf([&] { view.copyFrame(5, strided.data(), 1); }),
                  "ASR processing failed: Encoder frame index out of range: 5");
    }
}

TEST(EncoderFrameViewTest, RejectsOutputsItCannotRead) {
    const std::vector<std::pair<std::function<void()>, std::string>> cases = {
        {[] { EncoderFrameView(numbered({1, 1024, 10}), 0, 1024); }, "Encoder output has no frames"},
        {[] { EncoderFrameView(numbered({1, 1024, 10}, MultiArrayDataType::Float16), 5, 1024); },
         "Unsupported encoder output type: Float16"},
        {[] { EncoderFrameView(MultiArray({1, 1024}, MultiArrayDataType::Float32), 5, 1024); },
         "Invalid encoder output shape: [1, 1024]"},
        {[] { EncoderFrameView(numbered({2, 1024, 10}), 5, 1024); }, "Unsupported batch dimension: 2"},
        {[] { EncoderFrameView(numbered({1, 512, 10}), 5, 1024); },
         "Encoder hidden size mismatch: [1, 512, 10], expected 1024"},
    };
    for (const auto& [action, message] : cases) EXPECT_EQ(errorOf(action), "ASR processing failed: " + message);
}

TEST(TdtModelInferenceTest, NormalizesEitherProjectionLayout) {
    const auto fromRow = TdtModelInference::normalizeDecoderProjection(numbered({1, 1, 640}));
    const auto fromColumn = TdtModelInference::normalizeDecoderProjection(numbered({1, 640, 1}));
    EXPECT_EQ(fromRow.shape(), (std::vector<std::int64_t>{1, 640, 1}));
    for (std::int64_t h = 0; h < 640; ++h) {
        EXPECT_EQ(fromRow.valueAt({0, h, 0}), static_cast<double>(h));
        EXPECT_EQ(fromColumn.valueAt({0, h, 0}), static_cast<double>(h * 1000));
    }
    MultiArray given({1, 640, 1}, MultiArrayDataType::Float32);
    const auto written = TdtModelInference::normalizeDecoderProjection(numbered({1, 1, 640}), given);
    EXPECT_EQ(written.dataPointer(), given.dataPointer());
    EXPECT_EQ(given.valueAt({0, 639, 0}), 639.0);
}

TEST(TdtModelInferenceTest, RejectsProjectionsItCannotRead) {
    const std::vector<std::pair<std::function<void()>, std::string>> cases = {
        {[] { TdtModelInference::normalizeDecoderProjection(numbered({1, 2, 640})); },
         "Decoder projection time axis must be 1: [1, 2, 640]"},
        {[] { TdtModelInference::normalizeDecoderProjection(MultiArray({1, 640}, MultiArrayDataType::Float32)); },
         "Invalid decoder projection rank: [1, 640]"},
        {[] { TdtModelInference::normalizeDecoderProjection(numbered({1, 3, 4})); },
         "Decoder projection hidden size mismatch: [1, 3, 4]"},
        {[] {
             TdtModelInference::normalizeDecoderProjection(numbered({1, 1, 640}),
                                                           MultiArray({1, 1, 640}, MultiArrayDataType::Float32));
         },
         "Prepared decoder step shape mismatch: 1x1x640"},
    };
    for (const auto& [action, message] : cases) EXPECT_EQ(errorOf(action), "ASR processing failed: " + message);
}

TEST(TdtModelInferenceTest, ExtractsTopKArrays) {
    MultiArray ids({1, 3}, MultiArrayDataType::Int32);
    ids.assign({7, 8, 9});
    MultiArray logits({3}, MultiArrayDataType::Float32);
    logits.assign({0.5f, 0.25f, 0.125f});
    const DictionaryFeatureProvider provider{{"top_k_ids", ids}, {"top_k_logits", logits}};
    EXPECT_EQ(TdtModelInference::extractInt32Array(provider, "top_k_ids"), (std::vector<std::int64_t>{7, 8, 9}));
    EXPECT_EQ(TdtModelInference::extractFloat32Array(provider, "top_k_logits"),
              (std::vector<float>{0.5f, 0.25f, 0.125f}));
    EXPECT_FALSE(TdtModelInference::extractInt32Array(provider, "absent"));
    EXPECT_EQ(errorOf([&] { TdtModelInference::extractInt32Array(provider, "top_k_logits"); }),
              "ASR processing failed: Expected Int32 for top_k_logits, got 65568");
}

// A joint network over four encoder channels: the token is the loudest channel, its probability
// that channel's value, the duration class the token itself; with topK, the channels' indices
// and values (or only the indices, a broken model).
std::shared_ptr<platform::ml::Model> tinyJoint(const std::filesystem::path& parent, int topK) {
    using namespace test_support::ml;
    ModelBuilder builder("Joint");
    auto& main = builder.function("main");
    main.input("encoder_step", {"fp32", {1, 4, 1}});
    main.input("decoder_step", {"fp32", {1, 640, 1}});
    main.op("reduce_argmax", {{"x", var("encoder_step")}, {"axis", i32(1)}, {"keep_dims", boolean(true)}},
            {"int32", {1, 1, 1}}, "token_id");
    main.op("reduce_max", {{"x", var("encoder_step")}, {"axes", i32s({1})}, {"keep_dims", boolean(true)}},
            {"fp32", {1, 1, 1}}, "token_prob");
    main.op("add", {{"x", var("token_id")}, {"y", i32(0)}}, {"int32", {1, 1, 1}}, "duration");
    main.output("token_id").output("token_prob").output("duration");
    if (topK > 0) {
        main.op("reshape", {{"x", var("encoder_step")}, {"shape", i32s({4})}}, {"fp32", {4}}, "top_k_logits");
        main.op("cast", {{"x", var("top_k_logits")}, {"dtype", str("int32")}}, {"int32", {4}}, "top_k_ids");
        main.output("top_k_ids");
        if (topK > 1) main.output("top_k_logits");
    }
    return platform::ml::Model::load(builder.write(parent));
}

TEST(TdtModelInferenceTest, JointStepReadsTheDecisionThroughItsBackings) {
    test_support::ml::TempDir folder;
    const auto encoder = numbered({1, 4, 3});  // frame t holds channel c at c * 1000 + t
    const EncoderFrameView frames(encoder, 3, 4);
    auto encoderStep = ANEMemoryUtils::createAlignedArray({1, 4, 1}, MultiArrayDataType::Float32, true);
    auto decoderStep = ANEMemoryUtils::createAlignedArray({1, 640, 1}, MultiArrayDataType::Float32, true);
    const ReusableJointInputProvider provider(encoderStep, decoderStep);
    const MultiArray tokenBacking({1, 1, 1}, MultiArrayDataType::Int32);
    const MultiArray probabilityBacking({1, 1, 1}, MultiArrayDataType::Float32);
    const MultiArray durationBacking({1, 1, 1}, MultiArrayDataType::Int32);

    TdtModelInference inference;
    const auto withTopK = tinyJoint(folder.path() / "topk", 2);
    const auto decision = inference.runJointPrepared(frames, 2, *withTopK, encoderStep.data<float>(),
                                                     encoderStep.strides()[1], provider, tokenBacking,
                                                     probabilityBacking, durationBacking, true);
    EXPECT_EQ(decision.token, 3);
    EXPECT_EQ(decision.probability, 3002.0f);
    EXPECT_EQ(decision.durationBin, 3);
    EXPECT_EQ(tokenBacking.data<std::int32_t>()[0], 3);
    EXPECT_EQ(decision.topKIds, (std::vector<std::int64_t>{2, 1002, 2002, 3002}));
    ASSERT_TRUE(decision.topKLogits);
    EXPECT_EQ(decision.topKLogits->size(), 4u);

    const auto plain = tinyJoint(folder.path() / "plain", 0);
    const auto withoutLists = inference.runJointPrepared(frames, 0, *plain, encoderStep.data<float>(),
                                                         encoderStep.strides()[1], provider, tokenBacking,
                                                         probabilityBacking, durationBacking, true);
    EXPECT_EQ(withoutLists.probability, 3000.0f);
    EXPECT_FALSE(withoutLists.topKIds);

    const auto idsOnly = tinyJoint(folder.path() / "ids", 1);
    EXPECT_EQ(errorOf([&] {
                  inference.runJointPrepared(frames, 1, *idsOnly, encoderStep.data<float>(), encoderStep.strides()[1],
                                             provider, tokenBacking, probabilityBacking, durationBacking, true);
              }),
              "ASR processing failed: Joint decision top-K outputs must be present as a pair (top_k_ids + top_k_logits)");
}

}  // namespace
}  // namespace kestrune::asr
