#include <gtest/gtest.h>

#include "kestrune/tts/chatterbox/chatterbox_error.hpp"
#include "kestrune/tts/chatterbox/pipeline/chatterbox_ml_support.hpp"

using kestrune::tts::ChatterboxError;
using platform::ml::MultiArray;
using platform::ml::MultiArrayDataType;
using platform::ml::State;
namespace Support = kestrune::tts::ChatterboxMLSupport;

namespace {

std::vector<float> ramp(size_t n, float start = 0.5f) {
    std::vector<float> out(n);
    for (size_t k = 0; k < n; ++k) out[k] = start + float(k);
    return out;
}

// An array of the given layout whose logical elements are `values` in row-major order.
MultiArray filled(std::vector<int64_t> shape, MultiArrayDataType type, std::vector<int64_t> strides,
                  const std::vector<float>& values) {
    MultiArray array(std::move(shape), type, std::move(strides));
    for (size_t k = 0; k < values.size(); ++k) array.setValue(int64_t(k), values[k]);
    return array;
}

TEST(ChatterboxMLSupport, FloatBufferReadsAnyLayoutDensely) {
    struct Case {
        std::vector<int64_t> shape, strides;
        MultiArrayDataType type;
    } cases[] = {
        {{2, 3}, {8, 1}, MultiArrayDataType::Float32},  // rows padded to 8
        {{2, 3}, {3, 1}, MultiArrayDataType::Float32},
        {{2, 3}, {8, 1}, MultiArrayDataType::Float16},
        {{2, 2, 3}, {20, 5, 1}, MultiArrayDataType::Float16},
        {{3, 1, 2}, {2, 64, 1}, MultiArrayDataType::Float32},  // outer strides in any order
        {{4}, {1}, MultiArrayDataType::Float32},
    };
    for (const auto& c : cases) {
        int64_t count = 1;
        for (int64_t d : c.shape) count *= d;
        const auto values = ramp(size_t(count));
        EXPECT_EQ(Support::floatBuffer(filled(c.shape, c.type, c.strides, values)), values)
            << testing::PrintToString(c.shape) << " " << testing::PrintToString(c.strides);
    }
    EXPECT_TRUE(Support::floatBuffer(MultiArray({3, 0, 4}, MultiArrayDataType::Float16)).empty());
}

TEST(ChatterboxMLSupport, FloatBufferRefusesLayoutsAndTypesItCannotRead) {
    struct Case {
        MultiArray array;
        std::string text;
    } cases[] = {
        {MultiArray({2, 3}, MultiArrayDataType::Float32, {2048, 2}),
         "Chatterbox synthesis failed: innermost stride [2048, 2] unsupported"},
        // The stride check comes before the type check.
        {MultiArray({2, 3}, MultiArrayDataType::Int32, {2048, 2}),
         "Chatterbox synthesis failed: innermost stride [2048, 2] unsupported"},
        {MultiArray(), "Chatterbox synthesis failed: innermost stride [] unsupported"},
        {MultiArray({2, 3}, MultiArrayDataType::Int32), "Chatterbox synthesis failed: unexpected MultiArray dataType 131104"},
        {MultiArray({2}, MultiArrayDataType::Float64), "Chatterbox synthesis failed: unexpected MultiArray dataType 65600"},
    };
    for (const auto& c : cases) {
        try {
            Support::floatBuffer(c.array);
            ADD_FAILURE() << "no error for " << c.text;
        } catch (const ChatterboxError& e) {
            EXPECT_EQ(e.kind(), ChatterboxError::Kind::processingFailed);
            EXPECT_EQ(e.errorDescription(), c.text);
        }
    }
}

std::map<std::string, MultiArray> cacheBuffers(int64_t layers, int64_t elements) {
    std::map<std::string, MultiArray> buffers;
    for (int64_t l = 0; l < layers; ++l) {
        for (const char* prefix : {"kv_k_", "kv_v_"}) {
            buffers[prefix + std::to_string(l)] = MultiArray({1, elements}, MultiArrayDataType::Float16);
        }
    }
    return buffers;
}

TEST(ChatterboxMLSupport, SeedStateCopiesEachLayerIntoItsHalfBuffers) {
    const State state(cacheBuffers(2, 3));
    // Keys come padded in float32, values dense in float16: both go through floatBuffer.
    const auto kvK = filled({2, 3}, MultiArrayDataType::Float32, {4, 1}, ramp(6, 1.0f));
    const auto kvV = filled({2, 1, 3}, MultiArrayDataType::Float16, {3, 3, 1}, ramp(6, -10.0f));
    Support::seedState(state, kvK, kvV, 2, 3);
    EXPECT_EQ(state.multiArray("kv_k_0").toFloats(), (std::vector<float>{1, 2, 3}));
    EXPECT_EQ(state.multiArray("kv_k_1").toFloats(), (std::vector<float>{4, 5, 6}));
    EXPECT_EQ(state.multiArray("kv_v_0").toFloats(), (std::vector<float>{-10, -9, -8}));
    EXPECT_EQ(state.multiArray("kv_v_1").toFloats(), (std::vector<float>{-7, -6, -5}));
}

TEST(ChatterboxMLSupport, SeedStateChecksEverySizeBeforeWritingAnything) {
    const auto full = filled({2, 3}, MultiArrayDataType::Float32, {3, 1}, ramp(6));
    const auto shortSource = filled({5}, MultiArrayDataType::Float32, {1}, ramp(5));
    auto shortBuffer = cacheBuffers(2, 3);
    shortBuffer["kv_v_1"] = MultiArray({2}, MultiArrayDataType::Float16);
    struct Case {
        std::map<std::string, MultiArray> buffers;
        MultiArray kvK, kvV;
        std::string text;
    } cases[] = {
        {shortBuffer, full, full, "Chatterbox synthesis failed: state buffer kv_v_1 holds 2 values, 3 needed"},
        {cacheBuffers(2, 3), full, shortSource, "Chatterbox synthesis failed: prefill output kvV holds 5 values, 6 needed"},
        {cacheBuffers(2, 3), MultiArray({6}, MultiArrayDataType::Int32), full,
         "Chatterbox synthesis failed: unexpected MultiArray dataType 131104"},
    };
    for (const auto& c : cases) {
        const State state(c.buffers);
        try {
            Support::seedState(state, c.kvK, c.kvV, 2, 3);
            ADD_FAILURE() << "no error for " << c.text;
        } catch (const ChatterboxError& e) {
            EXPECT_EQ(e.errorDescription(), c.text);
        }
        for (const auto& [name, buffer] : state.buffers()) {
            for (float v : buffer.toFloats()) EXPECT_EQ(v, 0.0f) << name << " written for " << c.text;
        }
    }
}

TEST(ChatterboxMLSupport, SeedStateSkipsBuffersWithoutStorage) {
    auto buffers = cacheBuffers(2, 2);
    buffers["kv_k_1"] = MultiArray();
    const State state(buffers);
    const auto source = filled({4}, MultiArrayDataType::Float32, {1}, ramp(4));
    Support::seedState(state, source, source, 2, 2);
    EXPECT_EQ(state.multiArray("kv_v_1").toFloats(), (std::vector<float>{2.5f, 3.5f}));
}

}  // namespace
