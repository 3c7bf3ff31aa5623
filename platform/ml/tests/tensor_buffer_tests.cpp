// Large working buffers come back for later tensors: a freed block serves the next tensor of
// its size class, or a smaller one up to a quarter of its size (an encoder's layers reusing
// what its input stage freed), and returns under its own size, the pages past the smaller
// tensor handed back to the system while it holds the block. Idle blocks that could not
// serve go back to the system: those smaller than a block that has to be mapped, and those
// a plan's whole prediction did not take.
#include "platform/ml/tensor.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include <sys/mman.h>
#include <unistd.h>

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

// The pages of [from, to) that are resident.
size_t residentPages(const void* from, const void* to) {
    const auto page = uintptr_t(sysconf(_SC_PAGESIZE));
    const uintptr_t begin = (uintptr_t(from) + page - 1) / page * page, end = uintptr_t(to) / page * page;
    if (end <= begin) return 0;
    std::vector<unsigned char> pages((end - begin) / page);
    if (mincore(reinterpret_cast<void*>(begin), end - begin, pages.data()) != 0) return SIZE_MAX;
    return size_t(std::count_if(pages.begin(), pages.end(), [](unsigned char p) { return p & 1; }));
}

TEST(TensorBuffers, ASmallerTensorInALargerBlockLeavesItsSpareUnresident) {
    constexpr int64_t whole = 5'000'000, part = 2'000'000;  // 20 and 8 MB, sizes of their own
    void* block = nullptr;
    {
        const Tensor big = Tensor::make(ElementType::Float32, {whole});
        std::fill(big.f(), big.f() + whole, 1.f);
        block = big.ptr;
    }
    {
        const Tensor less = Tensor::make(ElementType::Float32, {part});
        ASSERT_EQ(less.ptr, block);
        std::fill(less.f(), less.f() + part, 3.f);
        EXPECT_EQ(residentPages(less.f() + part + 1024, less.f() + whole), 0u);
        EXPECT_GT(residentPages(less.f(), less.f() + part), 0u);
    }
    // The larger tensor takes the block whole again and may write all of it.
    const Tensor again = Tensor::make(ElementType::Float32, {whole});
    ASSERT_EQ(again.ptr, block);
    std::fill(again.f(), again.f() + whole, 2.f);
    EXPECT_EQ(again.f()[whole - 1], 2.f);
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

// Sizes of their own again (about 6 and 50 MB).
constexpr int64_t small = 1'500'000, large = 12'000'000;

TEST(TensorBuffers, IdleBlocksSmallerThanOneMappedNewGo) {
    const int plan = 0;
    serveRecycledBuffers(&plan);
    { const Tensor freed = Tensor::make(ElementType::Float32, {small}); }
    const auto before = recycledBufferBytes();
    ASSERT_GE(before.idle, size_t(small) * 4);
    const Tensor big = Tensor::make(ElementType::Float32, {large});
    const auto after = recycledBufferBytes();
    EXPECT_LE(after.idle, before.idle - size_t(small) * 4);
    // Mapped: the new block (at most a quarter spare) in place of the small one.
    EXPECT_LE(after.mapped + size_t(small) * 4, before.mapped + size_t(large) * 4 * 5 / 4);
}

TEST(TensorBuffers, ABlockAWholePredictionDidNotTakeGoesAtTheNext) {
    const int plan = 0;
    auto idle = [] { return recycledBufferBytes().idle; };
    serveRecycledBuffers(&plan);  // a first prediction leaves the block
    void* block = nullptr;
    {
        const Tensor t = Tensor::make(ElementType::Float32, {small});
        block = t.ptr;
    }
    serveRecycledBuffers(&plan);  // the next takes it again
    {
        const Tensor t = Tensor::make(ElementType::Float32, {small});
        EXPECT_EQ(t.ptr, block);
    }
    const size_t left = idle();
    serveRecycledBuffers(&plan);  // one that does not take it: it stays for the one after
    EXPECT_EQ(idle(), left);
    serveRecycledBuffers(&plan);
    EXPECT_LE(idle(), left - size_t(small) * 4);
}

// A value to keep past its prediction takes a block of its own size class, not a larger idle
// one whose spare it would hold as long as it is kept; a working value takes the larger one.
TEST(TensorBuffers, AValueToKeepTakesNoLargerBlock) {
    const int plan = 0;
    serveRecycledBuffers(&plan);
    void* block = nullptr;
    {
        const Tensor big = Tensor::make(ElementType::Float32, {small});  // 6 MB
        block = big.ptr;
    }
    const Tensor kept = Tensor::makeHalfToKeep({small});  // 3 MB
    EXPECT_NE(kept.ptr, block);
    const Tensor working = Tensor::makeHalf({small});
    EXPECT_EQ(working.ptr, block);
}

}  // namespace
}  // namespace platform::ml
