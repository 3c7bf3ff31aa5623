#include <gtest/gtest.h>

#include <stdexcept>

#include "kestrune/shared/async_throwing_stream.hpp"

namespace kestrune {
namespace {

using Stream = AsyncThrowingStream<int>;
using YieldResult = Stream::Continuation::YieldResult;

TEST(AsyncThrowingStream, TheTerminationHandlerRunsOnceHoweverTheStreamEnds) {
    struct Case {
        const char* name;
        std::function<void(Stream&, const Stream::Continuation&)> end;
        std::vector<int> read;
        bool fails;
    };
    const std::vector<Case> cases = {
        {"finish", [](Stream&, const Stream::Continuation& c) { c.finish(); }, {1}, false},
        {"failure", [](Stream&, const Stream::Continuation& c) { c.finish(std::make_exception_ptr(std::runtime_error("x"))); },
         {1}, true},
        {"consumer cancel", [](Stream& s, const Stream::Continuation&) { s.cancel(); }, {}, false},
    };
    for (const auto& c : cases) {
        auto [stream, continuation] = Stream::make();
        int runs = 0;
        continuation.onTermination([&] { ++runs; });
        continuation.yield(1);
        c.end(stream, continuation);
        continuation.finish();  // a second end changes nothing
        EXPECT_EQ(runs, 1) << c.name;
        EXPECT_EQ(continuation.yield(2), YieldResult::terminated) << c.name;
        std::vector<int> read;
        try {
            while (auto value = stream.next()) read.push_back(*value);
            EXPECT_FALSE(c.fails) << c.name;
        } catch (const std::runtime_error&) {
            EXPECT_TRUE(c.fails) << c.name;
        }
        EXPECT_EQ(read, c.read) << c.name;
        stream.cancel();
        EXPECT_EQ(runs, 1) << c.name;
    }
}

TEST(AsyncThrowingStream, DroppingTheLastConsumerHandleEndsTheStream) {
    auto made = Stream::make();
    auto continuation = made.second;
    int runs = 0;
    continuation.onTermination([&] { ++runs; });
    {
        Stream copy = made.first;
        made.first = Stream::make().first;  // one handle left
        EXPECT_EQ(continuation.yield(1), YieldResult::enqueued);
        EXPECT_EQ(runs, 0);
    }
    EXPECT_EQ(runs, 1);
    EXPECT_EQ(continuation.yield(2), YieldResult::terminated);
    // A handler installed after the end runs at once.
    bool late = false;
    continuation.onTermination([&] { late = true; });
    EXPECT_TRUE(late);
}

}  // namespace
}  // namespace kestrune
