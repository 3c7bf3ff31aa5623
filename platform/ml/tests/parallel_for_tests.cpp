// The worker pool behind every kernel: each index runs exactly once, errors
// reach the caller, and nested or simultaneous loops neither deadlock nor mix
// their work.
#include <dirent.h>
#include <gtest/gtest.h>
#include <linux/futex.h>
#include <signal.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <mutex>
#include <stdexcept>
#include <string>
#include <thread>
#include <tuple>
#include <utility>
#include <vector>

#include "platform/ml/op_context.hpp"

using platform::ml::parallelFor;
using platform::ml::parallelForPieceRuns;
using platform::ml::parallelForPieces;
using platform::ml::PoolWidthForTesting;
using platform::ml::parallelWorkers;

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

// The ranges handed out, sorted: callers rely on [c * per, min(n, (c + 1) * per)).
std::vector<std::pair<int64_t, int64_t>> ranges(int64_t n, int64_t grain) {
    std::mutex mutex;
    std::vector<std::pair<int64_t, int64_t>> out;
    parallelFor(n, grain, [&](int64_t b, int64_t e) {
        std::lock_guard lock(mutex);
        out.emplace_back(b, e);
    });
    std::sort(out.begin(), out.end());
    return out;
}

void expectEvenSplit(int64_t n, int64_t grain) {
    auto got = ranges(n, grain);
    ASSERT_FALSE(got.empty()) << n << " by " << grain;
    const int64_t per = got[0].second - got[0].first;
    EXPECT_GE(per, std::min(n, grain)) << n << " by " << grain;
    for (size_t c = 0; c < got.size(); ++c) {
        EXPECT_EQ(got[c], std::make_pair(int64_t(c) * per, std::min(n, int64_t(c + 1) * per))) << n << " by " << grain << ", chunk " << c;
    }
    EXPECT_EQ(got.back().second, n) << n << " by " << grain;
}

// Loop shapes around the thread count: fewer chunks than threads, one more,
// a second round cut short, a grain larger than the loop.
std::vector<std::pair<int64_t, int64_t>> shapes() {
    const int64_t t = parallelWorkers();
    return {{2, 1}, {t - 1, 1}, {t, 1}, {t + 1, 1}, {2 * t - 1, 1}, {3 * t + 1, 1}, {1000, 7}, {5, 100}, {100003, 64}};
}

TEST(ParallelFor, ChunksAreEqualSlicesInOrderWithAShorterLast) {
    for (auto [n, grain] : shapes()) {
        if (n > 0) expectEvenSplit(n, grain);
    }
}

// A loop that finds the pool taken (here by the loop around it) is cut as it
// would be alone: a product's sums, cut where its chunks are, must not
// depend on what else runs.
TEST(ParallelFor, ALoopRunWhileThePoolIsTakenKeepsItsChunks) {
    for (auto [n, grain] : shapes()) {
        const auto alone = ranges(n, grain);
        std::vector<std::pair<int64_t, int64_t>> nested;
        parallelFor(2, 1, [&, n = n, grain = grain](int64_t b, int64_t) {
            if (b == 0) nested = ranges(n, grain);
        });
        EXPECT_EQ(nested, alone) << n << " by " << grain;
    }
}

// The two loops cut into pieces of a given size: by the pool's turn, and by
// runs of consecutive pieces a thread.
using PiecesLoop = void (*)(int64_t, int64_t, const platform::ml::LoopBody&);
const std::vector<std::pair<const char*, PiecesLoop>> piecesLoops{{"in turn", parallelForPieces}, {"in runs", parallelForPieceRuns}};

// The chunks follow from the size alone, whatever the pool's width, and each
// index runs once.
TEST(ParallelForPieces, ChunksArePiecesWhateverThePoolsWidth) {
    const int64_t t = parallelWorkers();
    for (const auto& [name, loop] : piecesLoops) {
        for (auto [n, piece] :
             std::vector<std::pair<int64_t, int64_t>>{{1, 1}, {7, 100}, {t - 1, 1}, {t + 1, 1}, {3 * t + 1, 1}, {1000, 7}, {100003, 64}}) {
            if (n <= 0) continue;
            std::vector<std::pair<int64_t, int64_t>> want;
            for (int64_t b = 0; b < n; b += piece) want.emplace_back(b, std::min(n, b + piece));
            for (int64_t width : {1, 2, 3, 8}) {
                const PoolWidthForTesting pool(width);
                std::mutex mutex;
                std::vector<std::pair<int64_t, int64_t>> got;
                loop(n, piece, platform::ml::LoopBody([&](int64_t b, int64_t e) {
                         std::lock_guard lock(mutex);
                         got.emplace_back(b, e);
                     }));
                std::sort(got.begin(), got.end());
                EXPECT_EQ(got, want) << name << ", " << n << " by " << piece << ", " << width << " workers";
            }
        }
    }
}

// A chunk held up until every other chunk is done: the loop ends only if the
// chunks dealt to the thread running it are taken by the others.
TEST(ParallelForPieces, AHeldUpChunkLeavesItsThreadsOtherChunksToTheRest) {
    const int64_t n = 8 * parallelWorkers() + 3;
    for (const auto& [name, loop] : piecesLoops) {
        std::atomic<int64_t> done{0};
        std::vector<std::atomic<int>> seen(static_cast<size_t>(n));
        loop(n, 1, platform::ml::LoopBody([&](int64_t b, int64_t e) {
                 for (int64_t i = b; i < e; ++i) {
                     if (i == 1 && parallelWorkers() > 1) {
                         for (int64_t d = done.load(); d < n - 1; d = done.load()) done.wait(d);
                     }
                     seen[size_t(i)].fetch_add(1);
                     done.fetch_add(1);
                     done.notify_all();
                 }
             }));
        for (int64_t i = 0; i < n; ++i) EXPECT_EQ(seen[size_t(i)].load(), 1) << name << ", " << i;
    }
}

// The first chunk the calling thread runs, held up until every other index is
// done: the loop ends only if the workers take all of the caller's other
// chunks, even when the caller reached its first chunk after they had run
// out of their own (a busy CPU, a preempted caller). Many short loops, so
// that a late caller happens on a loaded machine.
TEST(ParallelForPieces, AHeldUpChunkOnTheCallingThreadLeavesItsOtherChunksToTheWorkers) {
    const int64_t t = parallelWorkers();
    if (t < 2) GTEST_SKIP() << "one thread: no other thread to take the chunks";
    const auto caller = std::this_thread::get_id();
    for (const auto& [name, loop] : piecesLoops) {
        for (const auto& [size, piece, rounds] : std::vector<std::tuple<int64_t, int64_t, int>>{{2 * t + 1, 1, 3000}, {8 * t + 3, 1, 1000}, {1000, 7, 300}}) {
            const int64_t n = size;  // captured below
            for (int round = 0; round < rounds; ++round) {
                std::atomic<int64_t> done{0};
                std::vector<std::atomic<int>> seen(static_cast<size_t>(n));
                bool held = false;  // touched by the calling thread alone
                loop(n, piece, platform::ml::LoopBody([&](int64_t b, int64_t e) {
                         if (std::this_thread::get_id() == caller && !held) {
                             held = true;
                             while (done.load() < n - (e - b)) std::this_thread::yield();
                         }
                         for (int64_t i = b; i < e; ++i) seen[size_t(i)].fetch_add(1);
                         done.fetch_add(e - b);
                     }));
                for (int64_t i = 0; i < n; ++i) {
                    ASSERT_EQ(seen[size_t(i)].load(), 1) << name << ", " << n << " by " << piece << ", round " << round << ", index " << i;
                }
            }
        }
    }
}

// Small bodies travel to the workers as bytes, others by reference: both
// must see the captures the caller gave them.
TEST(ParallelFor, BodiesOfEveryKindSeeTheirCaptures) {
    const int64_t n = 4 * parallelWorkers() + 3;
    const int64_t expected = n * (n - 1) / 2;
    std::atomic<int64_t> sum{0};
    // Captures one reference: copied as bytes.
    parallelFor(n, 1, [&](int64_t b, int64_t e) {
        for (int64_t i = b; i < e; ++i) sum.fetch_add(i);
    });
    EXPECT_EQ(sum.exchange(0), expected) << "one reference";
    // Three words of captures, the most that travel as bytes.
    int64_t scale = 3, offset = -1;
    auto threeWords = [&sum, scale, offset](int64_t b, int64_t e) {
        for (int64_t i = b; i < e; ++i) sum.fetch_add(scale * i + offset);
    };
    static_assert(sizeof threeWords == sizeof(platform::ml::LoopBody::stored));
    parallelFor(n, 1, threeWords);
    EXPECT_EQ(sum.exchange(0), 3 * expected - n) << "three words";
    // Too large to travel as bytes.
    int64_t a = 1, c = 2, d = 3, f = 4;
    auto fiveWords = [&sum, a, c, d, f](int64_t b, int64_t e) {
        for (int64_t i = b; i < e; ++i) sum.fetch_add(i * (a + c + d + f));
    };
    static_assert(sizeof fiveWords > sizeof(platform::ml::LoopBody::stored));
    parallelFor(n, 1, fiveWords);
    EXPECT_EQ(sum.exchange(0), 10 * expected) << "five words";
    // Not copyable as bytes.
    std::vector<int64_t> weights(size_t(n), 2);
    parallelFor(n, 1, [&sum, weights](int64_t b, int64_t e) {
        for (int64_t i = b; i < e; ++i) sum.fetch_add(weights[size_t(i)] * i);
    });
    EXPECT_EQ(sum.exchange(0), 2 * expected) << "a vector";
    const std::function<void(int64_t, int64_t)> body = [&](int64_t b, int64_t e) {
        for (int64_t i = b; i < e; ++i) sum.fetch_add(i);
    };
    parallelFor(n, 1, body);
    EXPECT_EQ(sum.exchange(0), expected) << "a std::function";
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

// A chunk that runs long on another thread sends the caller to sleep; its
// end must wake the caller, however the two meet.
TEST(ParallelFor, ACallerWaitingForALongChunkIsWokenByItsEnd) {
    const int64_t n = parallelWorkers();
    for (int round = 0; round < 50; ++round) {
        std::vector<double> out(size_t(n), 0.0);
        parallelFor(n, 1, [&](int64_t b, int64_t e) {
            for (int64_t c = b; c < e; ++c) {
                double x = 0;
                for (int i = 0, steps = c == n - 1 ? 200000 : 1; i < steps; ++i) x = x * 0.999 + 1;
                out[size_t(c)] = x;
            }
        });
        for (int64_t c = 0; c < n; ++c) EXPECT_GE(out[size_t(c)], 1.0) << "round " << round << ", chunk " << c;
    }
}

// Parks every pool worker inside a signal handler (as if preempted for as
// long as the test likes) and lets them go when destroyed.
class ParkedWorkers {
public:
    ParkedWorkers() {
        released_.store(0);
        parked_.store(0);
        struct sigaction action {};
        action.sa_handler = [](int) {
            parked_.fetch_add(1);
            syscall(SYS_futex, &parked_, FUTEX_WAKE_PRIVATE, INT32_MAX, nullptr, nullptr, 0);
            while (released_.load() == 0) syscall(SYS_futex, &released_, FUTEX_WAIT_PRIVATE, 0, nullptr, nullptr, 0);
        };
        sigemptyset(&action.sa_mask);
        sigaction(signal(), &action, &previous_);
        int sent = 0;
        for (pid_t task : workerThreads()) sent += syscall(SYS_tgkill, getpid(), task, signal()) == 0;
        count_ = sent;
        for (int p = parked_.load(); p < sent; p = parked_.load()) syscall(SYS_futex, &parked_, FUTEX_WAIT_PRIVATE, p, nullptr, nullptr, 0);
    }
    ~ParkedWorkers() {
        released_.store(1);
        syscall(SYS_futex, &released_, FUTEX_WAKE_PRIVATE, INT32_MAX, nullptr, nullptr, 0);
        sigaction(signal(), &previous_, nullptr);
    }
    int count() const { return count_; }

private:
    static int signal() { return SIGRTMIN + 2; }
    static std::vector<pid_t> workerThreads() {
        std::vector<pid_t> out;
        DIR* tasks = opendir("/proc/self/task");
        while (dirent* entry = tasks ? readdir(tasks) : nullptr) {
            std::string name;
            std::getline(std::ifstream(std::string("/proc/self/task/") + entry->d_name + "/comm"), name);
            if (name == "ml-worker") out.push_back(pid_t(std::atoi(entry->d_name)));
        }
        if (tasks) closedir(tasks);
        return out;
    }
    static inline std::atomic<int> parked_{0}, released_{0};
    struct sigaction previous_ {};
    int count_ = 0;
};

// Workers that never get to run (preempted, a busy machine) must not hold up
// the caller: every loop still finishes, each index once, with its errors.
TEST(ParallelFor, LoopsFinishWhileEveryWorkerIsStopped) {
    visits(1000, 1);  // the pool and its workers exist
    ParkedWorkers parked;
    ASSERT_EQ(parked.count(), parallelWorkers() - 1);
    for (int round = 0; round < 3; ++round) {
        for (auto [n, grain] : shapes()) {
            if (n <= 0) continue;
            EXPECT_EQ(visits(n, grain), std::vector<int>(size_t(n), 1)) << n << " by " << grain;
            expectEvenSplit(n, grain);
        }
    }
    EXPECT_THROW(parallelFor(64, 1, [](int64_t, int64_t e) {
                     if (e == 64) throw std::runtime_error("last chunk failed");
                 }),
                 std::runtime_error);
    std::atomic<int64_t> total{0};
    parallelFor(8, 1, [&](int64_t b, int64_t e) {
        for (int64_t i = b; i < e; ++i) parallelFor(100, 1, [&](int64_t b2, int64_t e2) { total.fetch_add(e2 - b2); });
    });
    EXPECT_EQ(total.load(), 800);
}

TEST(ParallelFor, EveryChunkFailingGivesOneErrorAndThePoolStaysUsable) {
    for (auto [n, grain] : shapes()) {
        if (n <= 1) continue;
        EXPECT_THROW(parallelFor(n, grain, [](int64_t, int64_t) { throw std::runtime_error("chunk failed"); }), std::runtime_error)
            << n << " by " << grain;
        EXPECT_EQ(visits(n, grain), std::vector<int>(size_t(n), 1)) << n << " by " << grain;
    }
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
