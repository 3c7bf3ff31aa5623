#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>

#include "platform/ml/feature_provider.hpp"
#include "platform/ml/model_error.hpp"
#include "platform/ml/multi_array.hpp"

using namespace platform::ml;

namespace {

struct HalfCase {
    float in;
    uint16_t bits;
};

class HalfConversion : public ::testing::TestWithParam<HalfCase> {};

TEST_P(HalfConversion, RoundsToNearestEvenAndKeepsSubnormals) {
    auto c = GetParam();
    EXPECT_EQ(floatToHalfBits(c.in), c.bits) << c.in;
    uint16_t bulk = 0;
    convertFloatToHalf(&c.in, &bulk, 1);
    EXPECT_EQ(bulk, c.bits) << "bulk path, " << c.in;
}

INSTANTIATE_TEST_SUITE_P(
    Values, HalfConversion,
    ::testing::Values(HalfCase{1.0f, 0x3C00}, HalfCase{-2.0f, 0xC000}, HalfCase{65504.f, 0x7BFF},
                      HalfCase{65519.f, 0x7BFF},                       // below the halfway point: stays finite
                      HalfCase{65520.f, 0x7C00},                       // halfway rounds to even: infinity
                      HalfCase{5.9604644775390625e-08f, 0x0001},       // smallest subnormal 2^-24
                      HalfCase{2.98023223876953125e-08f, 0x0000},      // exactly half of it: ties to even (0)
                      HalfCase{8.940696716308594e-08f, 0x0002},        // 1.5 * 2^-24: ties to even (2)
                      HalfCase{6.097555160522461e-05f, 0x03FF},        // largest subnormal
                      HalfCase{1.0009765625f, 0x3C01},                 // 1 + 2^-10
                      HalfCase{1.00048828125f, 0x3C00},                // 1 + 2^-11: tie, to even
                      HalfCase{1.00146484375f, 0x3C02},                // 1 + 3·2^-11: tie, to even (up)
                      HalfCase{std::numeric_limits<float>::infinity(), 0x7C00}, HalfCase{-0.0f, 0x8000}));

TEST(HalfConversion, EveryHalfRoundTripsThroughFloat) {
    std::vector<uint16_t> all(65536), back(65536);
    std::vector<float> f(65536);
    for (uint32_t k = 0; k < 65536; ++k) all[k] = uint16_t(k);
    convertHalfToFloat(all.data(), f.data(), all.size());
    convertFloatToHalf(f.data(), back.data(), f.size());
    for (uint32_t k = 0; k < 65536; ++k) {
        bool nan = (k & 0x7C00) == 0x7C00 && (k & 0x3FF);
        if (nan) {
            EXPECT_TRUE(std::isnan(f[k]));
            continue;
        }
        ASSERT_EQ(halfBitsToFloat(uint16_t(k)), f[k]) << k;
        ASSERT_EQ(back[k], k) << k;
    }
    EXPECT_EQ(halfBitsToFloat(0x0001), std::ldexp(1.0f, -24));
}

TEST(MultiArray, NewArraysAreZeroAlignedAndPacked) {
    MultiArray a({2, 3, 5}, MultiArrayDataType::Float32);
    EXPECT_EQ(a.strides(), (std::vector<int64_t>{15, 5, 1}));
    EXPECT_EQ(a.count(), 30);
    EXPECT_EQ(reinterpret_cast<uintptr_t>(a.dataPointer()) % 64, 0u);
    for (int64_t k = 0; k < 30; ++k) EXPECT_EQ(a.value(k), 0.0);
}

TEST(MultiArray, UnfilledArraysOwnAnAlignedPackedBlock) {
    MultiArray a = MultiArray::unfilled({2, 3, 5}, MultiArrayDataType::Float16);
    EXPECT_TRUE(a.valid());
    EXPECT_EQ(a.strides(), (std::vector<int64_t>{15, 5, 1}));
    EXPECT_EQ(reinterpret_cast<uintptr_t>(a.dataPointer()) % 64, 0u);
    for (int64_t k = 0; k < 30; ++k) a.setValue(k, double(k));
    // Views reach exactly the array's own elements.
    MultiArray tail = MultiArray::view(a, 15, {3, 5});
    EXPECT_EQ(tail.value(14), 29.0);
    EXPECT_THROW(MultiArray::view(a, 16, {3, 5}), ModelError);
    EXPECT_THROW(MultiArray::unfilled({2, -1}, MultiArrayDataType::Float32), ModelError);
}

TEST(MultiArray, EmptyArraysGiveNoValues) {
    for (const auto type : {MultiArrayDataType::Float32, MultiArrayDataType::Float16, MultiArrayDataType::Int32}) {
        const MultiArray empty({1, 0, 3}, type);
        EXPECT_TRUE(empty.toFloats().empty());
        const MultiArray copy = empty.clone();
        EXPECT_EQ(copy.shape(), (std::vector<int64_t>{1, 0, 3}));
    }
}

TEST(MultiArray, TypedAccessIsCheckedAgainstTheType) {
    MultiArray a({4}, MultiArrayDataType::Float16);
    EXPECT_NO_THROW(a.data<Float16>());
    EXPECT_THROW(a.data<float>(), ModelError);
    MultiArray b({4}, MultiArrayDataType::Int8);
    EXPECT_THROW(b.data<int32_t>(), ModelError);
    b.setValue(1, -3.7);  // truncates toward zero
    EXPECT_EQ(b.data<int8_t>()[1], -3);
}

TEST(MultiArray, PaddedStridesAddressLogicalElements) {
    MultiArray a({2, 3, 5}, MultiArrayDataType::Float32, {48, 16, 1});
    for (int64_t k = 0; k < 30; ++k) a.setValue(k, double(k));
    EXPECT_EQ(a.data<float>()[1 * 48 + 2 * 16 + 4], 29.f);
    EXPECT_EQ(a.data<float>()[5], 0.f);  // padding untouched
    EXPECT_EQ(a.offsetOf({1, 2, 4}), 84);
    auto values = a.toFloats();
    for (int64_t k = 0; k < 30; ++k) EXPECT_EQ(values[size_t(k)], float(k));
    // Copy into another layout and type keeps the logical values.
    MultiArray packedHalf({2, 3, 5}, MultiArrayDataType::Float16);
    packedHalf.copyFrom(a);
    EXPECT_EQ(packedHalf.value(29), 29.0);
    EXPECT_TRUE(packedHalf.isContiguous());
    EXPECT_FALSE(a.isContiguous());
}

TEST(MultiArray, CopiesShareMemoryAndCloneDoesNot) {
    MultiArray a({3}, MultiArrayDataType::Int32);
    MultiArray shared = a;
    shared.setValue(0, 7);
    EXPECT_EQ(a.value(0), 7.0);
    MultiArray copy = a.clone();
    copy.setValue(0, 9);
    EXPECT_EQ(a.value(0), 7.0);
    // A feature provider holds the very same array.
    DictionaryFeatureProvider p{{"a", a}};
    p.multiArray("a").setValue(2, 5);
    EXPECT_EQ(a.value(2), 5.0);
}

TEST(MultiArray, CallerMemoryAndDeallocator) {
    bool freed = false;
    {
        float* block = new float[6]{1, 2, 3, 4, 5, 6};
        MultiArray a(block, {2, 3}, MultiArrayDataType::Float32, {}, [&freed](void* p) {
            freed = true;
            delete[] static_cast<float*>(p);
        });
        EXPECT_EQ(a.valueAt({1, 2}), 6.0);
        MultiArray v = MultiArray::view(a, 3, {3});
        a = MultiArray();
        EXPECT_FALSE(freed);  // the view keeps the block alive
        EXPECT_EQ(v.value(0), 4.0);
    }
    EXPECT_TRUE(freed);
}

TEST(MultiArray, ViewsAreBoundsChecked) {
    MultiArray a({4, 16}, MultiArrayDataType::Float32);
    EXPECT_NO_THROW(MultiArray::view(a, 48, {16}));  // ends exactly at the end
    EXPECT_THROW(MultiArray::view(a, 49, {16}), ModelError);
    EXPECT_THROW(MultiArray::view(a, -1, {1}), ModelError);
    MultiArray v = MultiArray::view(a, 16, {2, 8});
    v.setValue(15, 3.0);
    EXPECT_EQ(a.value(31), 3.0);
}

}  // namespace
