// The worker pool behind every kernel: each index runs exactly once, errors
// reach the caller, and nested or simultaneous loops neither deadlock nor mix
// their work.
#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <stdexcept>
#include <thread>
#include <vector>

#include "platform/ml/op_context.hpp"

using platform::ml::parallelFor;

namespace {

#if defined(__SANITIZE_ADDRESS__)
constexpr bool underAddressSanitizer = true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
constexpr bool underAddressSanitizer = true;
#else
constexpr bool underAddressSanitizer = false;
#endif
#else
constexpr bool underAddressSanitizer = false;
#endif

std::vector<int> visits(int64_t n, int64_t grain) {
    std::vector<std::atomic<int>> seen(static_cast<size_t>(n));
    parallelFor(n, grain, [&](int64_t b, int64_t e) {
        EXPECT_LE(b, e);
        for (int64_t i = b; i < e; ++i) seen[size_t(i)].fetch_add(1);
    });
    std::vector<int> out;
    for (auto& s : seen) out.push_back(s.load());
    return out;
}

TEST(ParallelFor, RunsEveryIndexOnce) {
    // Sizes that split unevenly into chunks, including ones that leave the
    // last chunks empty.
    for (auto [n, grain] : std::vector<std::pair<int64_t, int64_t>>{{1, 1}, {10, 1}, {10, 2}, {17, 3}, {1000, 7}, {100000, 1}}) {
        EXPECT_EQ(visits(n, grain), std::vector<int>(size_t(n), 1)) << n << " by " << grain;
    }
}

TEST(ParallelFor, ErrorInAChunkReachesTheCallerAndThePoolStaysUsable) {
    EXPECT_THROW(parallelFor(64, 1,
                             [](int64_t b, int64_t e) {
                                 if (b <= 40 && 40 < e) throw std::runtime_error("chunk failed");
                             }),
                 std::runtime_error);
    EXPECT_EQ(visits(64, 1), std::vector<int>(64, 1));
}

TEST(ParallelFor, NestedLoopsComplete) {
    std::atomic<int64_t> total{0};
    parallelFor(16, 1, [&](int64_t b, int64_t e) {
        for (int64_t i = b; i < e; ++i) {
            parallelFor(100, 1, [&](int64_t b2, int64_t e2) { total.fetch_add(e2 - b2); });
        }
    });
    EXPECT_EQ(total.load(), 1600);
}

TEST(ParallelFor, SimultaneousCallersEachGetTheirOwnWork) {
    std::vector<std::thread> threads;
    std::vector<int64_t> sums(6, 0);
    for (size_t t = 0; t < sums.size(); ++t) {
        threads.emplace_back([&, t] {
            for (int rep = 0; rep < 200; ++rep) {
                std::atomic<int64_t> sum{0};
                parallelFor(1000, 10, [&](int64_t b, int64_t e) {
                    for (int64_t i = b; i < e; ++i) sum.fetch_add(i * int64_t(t + 1));
                });
                sums[t] += sum.load();
            }
        });
    }
    for (auto& th : threads) th.join();
    for (size_t t = 0; t < sums.size(); ++t) EXPECT_EQ(sums[t], 200 * 499500 * int64_t(t + 1)) << "caller " << t;
}

// A process that ends right after its first loop, before the worker threads
// have even started, exits instead of waiting for them forever.
TEST(ParallelForDeathTest, AProcessEndingRightAfterItsFirstLoopExits) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    for (int run = 0; run < 20; ++run) {
        EXPECT_EXIT(
            {
                std::atomic<int64_t> sum{0};
                parallelFor(1 << 16, 1, [&](int64_t b, int64_t e) { sum.fetch_add(e - b); });
                std::exit(sum.load() == (1 << 16) ? 0 : 1);
            },
            ::testing::ExitedWithCode(0), "");
    }
}

// A child forked while the workers run (fork without exec) has none of them:
// its loops still finish, and it exits instead of waiting on the parent's threads.
TEST(ParallelForDeathTest, AForkedChildRunsLoopsAndExits) {
    // That allocator (clang 14) can be left locked in a child forked from a
    // threaded parent, which then hangs at its first allocation.
    if (underAddressSanitizer) GTEST_SKIP() << "not fork-safe under the address sanitizer";
    std::atomic<int64_t> before{0};
    parallelFor(1 << 16, 1, [&](int64_t b, int64_t e) { before.fetch_add(e - b); });
    ASSERT_EQ(before.load(), 1 << 16);
    GTEST_FLAG_SET(death_test_style, "fast");
    EXPECT_EXIT(
        {
            std::atomic<int64_t> sum{0};
            parallelFor(1 << 16, 1, [&](int64_t b, int64_t e) { sum.fetch_add(e - b); });
            std::exit(sum.load() == (1 << 16) ? 0 : 1);
        },
        ::testing::ExitedWithCode(0), "");
}

}  // namespace
