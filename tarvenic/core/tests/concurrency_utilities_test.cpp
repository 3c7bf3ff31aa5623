#include "tarvenic/core/concurrency_utilities.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <mutex>
#include <set>
#include <stdexcept>
#include <thread>
#include <vector>

namespace tarvenic {
namespace {

struct ForEachCase {
    std::size_t count;
    std::size_t maxThreads;
};

class ConcurrentForEach : public ::testing::TestWithParam<ForEachCase> {};

TEST_P(ConcurrentForEach, CallsEveryIndexOnceOnAtMostTheGivenThreads) {
    const auto c = GetParam();
    std::mutex lock;
    std::vector<int> calls(c.count, 0);
    std::set<std::thread::id> threads;
    int running = 0, peak = 0;
    ConcurrencyUtilities::concurrentForEach(c.count, c.maxThreads, [&](std::size_t i) {
        {
            std::lock_guard guard(lock);
            ++calls.at(i);
            threads.insert(std::this_thread::get_id());
            peak = std::max(peak, ++running);
        }
        std::lock_guard guard(lock);
        --running;
    });
    EXPECT_EQ(calls, std::vector<int>(c.count, 1));
    const std::size_t bound = std::max<std::size_t>(c.maxThreads, 1);
    EXPECT_LE(threads.size(), bound);
    EXPECT_LE(static_cast<std::size_t>(peak), bound);
}

INSTANTIATE_TEST_SUITE_P(Sizes, ConcurrentForEach,
                         ::testing::Values(ForEachCase{0, 4}, ForEachCase{1, 4}, ForEachCase{200, 3},
                                           ForEachCase{50, 1}, ForEachCase{50, 0}, ForEachCase{5, 64}));

TEST(UnfairLock, ThrowingBodyLeavesTheLockFree) {
    UnfairLock lock;
    EXPECT_THROW(lock.withLock([]() -> int { throw std::runtime_error("body"); }), std::runtime_error);
    EXPECT_EQ(lock.withLock([] { return 7; }), 7);
}

TEST(PropertyLock, EncodesAsTheBareValue) {
    const PropertyLock<std::string> wrapped("hello");
    EXPECT_EQ(nlohmann::json(wrapped).dump(), "\"hello\"");
    const auto decoded = nlohmann::json::parse("\"back\"").get<PropertyLock<std::string>>();
    EXPECT_EQ(decoded.wrappedValue(), "back");
    EXPECT_THROW(nlohmann::json::parse("3").get<PropertyLock<std::string>>(), nlohmann::json::exception);
}

TEST(PropertyLock, CopyHoldsItsOwnValue) {
    PropertyLock<int> first(1);
    PropertyLock<int> second = first;
    second.setWrappedValue(2);
    EXPECT_EQ(first.wrappedValue(), 1);
    EXPECT_EQ(second.wrappedValue(), 2);
}

TEST(PropertyLock, MutationStoresBackEvenWhenItThrows) {
    PropertyLock<std::vector<int>> values(std::vector<int>{1});
    EXPECT_THROW(values.mutate([](std::vector<int>& v) {
        v.push_back(2);
        throw std::runtime_error("stop");
    }), std::runtime_error);
    EXPECT_EQ(values.wrappedValue(), (std::vector<int>{1, 2}));
}

TEST(Protected, CopySharesTheValue) {
    Protected<int> first(1);
    Protected<int> second = first;
    second.setWrappedValue(5);
    EXPECT_EQ(first.wrappedValue(), 5);
    first.mutate([](int& v) { v += 1; });
    EXPECT_EQ(second.wrappedValue(), 6);
}

TEST(Protected, OptionalStartsEmpty) {
    Protected<std::optional<int>> value;
    EXPECT_EQ(value.wrappedValue(), std::nullopt);
    value.setWrappedValue(3);
    EXPECT_EQ(value.wrappedValue(), 3);
}

TEST(Protected, ConcurrentWritesNeverTearAValue) {
    Protected<std::string> value(std::string(64, 'a'));
    std::vector<std::thread> writers;
    for (char c : {'b', 'c', 'd'}) {
        writers.emplace_back([&value, c] {
            for (int i = 0; i < 2000; ++i) value.setWrappedValue(std::string(64, c));
        });
    }
    for (int i = 0; i < 2000; ++i) {
        const std::string seen = value.wrappedValue();
        ASSERT_EQ(seen, std::string(64, seen[0]));
    }
    for (auto& writer : writers) writer.join();
}

TEST(WeakSendableWrapper, ReadsNothingOnceTheLastOwnerIsGone) {
    auto object = std::make_shared<int>(4);
    WeakSendableWrapper<int> wrapper(object);
    ASSERT_NE(wrapper.value(), nullptr);
    EXPECT_EQ(*wrapper.value(), 4);
    object.reset();
    EXPECT_EQ(wrapper.value(), nullptr);
}

TEST(EarlyStopActor, FlagsPerUuid) {
    EarlyStopActor actor;
    const std::string id = "6F9619FF-8B86-D011-B42D-00C04FC964FF";
    EXPECT_FALSE(actor.get(id));
    EXPECT_EQ(actor.remove(id), std::nullopt);
    actor.set(true, id);
    EXPECT_TRUE(actor.get(id));
    EXPECT_EQ(actor.remove(id), true);
    EXPECT_EQ(actor.remove(id), std::nullopt);
    EXPECT_FALSE(actor.get(id));
}

TEST(TarvenicError, DescriptionIsTheMessage) {
    const auto error = TarvenicError::invalidConfiguration("Models are not loaded: «x»");
    EXPECT_STREQ(error.what(), "Models are not loaded: «x»");
    EXPECT_EQ(error.errorDescription(), "Models are not loaded: «x»");
}

TEST(ConcurrencyUtilities, ActiveProcessorCountIsPositive) {
    EXPECT_GE(ConcurrencyUtilities::activeProcessorCount(), 1);
    EXPECT_LE(ConcurrencyUtilities::activeProcessorCount(), static_cast<int>(std::thread::hardware_concurrency()));
}

}  // namespace
}  // namespace tarvenic
