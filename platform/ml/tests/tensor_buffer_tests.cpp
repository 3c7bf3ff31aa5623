// Large working buffers come back for later tensors: a freed block serves the next tensor of
// its size class, or a smaller one up to a quarter of its size (an encoder's layers reusing
// what its input stage freed), and returns under its own size.
#include "platform/ml/tensor.hpp"

#include <gtest/gtest.h>

#include <algorithm>

namespace platform::ml {
namespace {

// Sizes of their own (about 28 and 24 MB), so that no other test's freed blocks lie between.
constexpr int64_t larger = 7'000'000, smaller = 6'000'000;

TEST(TensorBuffers, ASmallerTensorTakesAFreedLargerBlock) {
    void* block = nullptr;
    {
        const Tensor big = Tensor::make(ElementType::Float32, {larger});
        block = big.ptr;
    }
    void* reused = nullptr;
    {
        const Tensor less = Tensor::make(ElementType::Float32, {smaller});
        reused = less.ptr;
        std::fill(less.f(), less.f() + smaller, 1.f);
    }
    EXPECT_EQ(reused, block);
    // Given back as the larger block: a tensor of that size takes it whole.
    const Tensor again = Tensor::make(ElementType::Float32, {larger});
    EXPECT_EQ(again.ptr, block);
    std::fill(again.f(), again.f() + larger, 2.f);
    EXPECT_EQ(again.f()[larger - 1], 2.f);
}

TEST(TensorBuffers, AFarSmallerTensorLeavesALargeBlockCached) {
    void* block = nullptr;
    {
        const Tensor big = Tensor::make(ElementType::Float32, {larger});
        block = big.ptr;
    }
    const Tensor tiny = Tensor::make(ElementType::Float32, {larger / 8});
    EXPECT_NE(tiny.ptr, block);
    const Tensor big = Tensor::make(ElementType::Float32, {larger});
    EXPECT_EQ(big.ptr, block);
}

}  // namespace
}  // namespace platform::ml
