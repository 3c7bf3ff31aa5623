// The resumable downloader against the fake hub: ranges, retries, restarts and states.
#include <gtest/gtest.h>

#include <atomic>

#include "tarvenic/hub/downloader.hpp"
#include "test_support/hub/hub_test_support.hpp"
#include "tarvenic/hub/url_error.hpp"
#include "test_support/hub/fake_model_hub.hpp"

namespace tarvenic::hub {
namespace {

using namespace testing_support;
using test_support::FakeModelHub;
using Kind = Downloader::DownloadState::Kind;
namespace fs = std::filesystem;

constexpr std::int64_t kMiB = 1048576;

std::string patterned(std::size_t size) {
    std::string content(size, '\0');
    for (std::size_t i = 0; i < size; ++i) content[i] = static_cast<char>((i * 7919) % 253);
    return content;
}

// A clock that moves one second per reading and records pauses instead of waiting.
struct ManualClock {
    std::shared_ptr<std::atomic<int>> pauses = std::make_shared<std::atomic<int>>(0);
    std::shared_ptr<std::atomic<long>> ticks = std::make_shared<std::atomic<long>>(0);
    Downloader::Clock clock() const {
        return {[ticks = ticks] { return std::chrono::steady_clock::time_point(std::chrono::seconds(++*ticks)); },
                [pauses = pauses](std::chrono::nanoseconds duration, std::stop_token stop) {
                    EXPECT_EQ(duration, std::chrono::seconds(1));
                    ++*pauses;
                    return !stop.stop_requested();
                }};
    }
};

std::vector<Downloader::DownloadState> untilEnd(Downloader::Subscription& states) {
    std::vector<Downloader::DownloadState> seen;
    for (;;) {
        auto state = states.next(std::chrono::seconds(30));
        if (!state) {
            ADD_FAILURE() << "no state within 30 s";
            return seen;
        }
        seen.push_back(*state);
        if (state->kind == Kind::completed || state->kind == Kind::failed) return seen;
    }
}

template <typename E>
bool failedWith(const Downloader::DownloadState& state) {
    if (state.kind != Kind::failed) return false;
    try {
        std::rethrow_exception(state.error);
    } catch (const E&) {
        return true;
    } catch (...) {
        return false;
    }
}

class DownloaderTest : public testing::Test {
protected:
    FakeModelHub server;
    TemporaryFolder folder;
    ManualClock manual;
    fs::path destination = folder.path() / "repo" / "model.bin";
    fs::path partial = folder.path() / "meta" / "model.bin.tag.incomplete";

    std::string put(const std::string& content) {
        server.addFile("owner/name", "model.bin", content);
        writeFile(partial, "");
        return server.endpoint() + "/owner/name/resolve/main/model.bin";
    }
    std::shared_ptr<Downloader> downloader(std::int64_t chunk) {
        return Downloader::make(destination, partial, false, chunk, manual.clock());
    }
    std::vector<FakeModelHub::RecordedRequest> fileRequests() const {
        std::vector<FakeModelHub::RecordedRequest> gets;
        for (const auto& r : server.requests()) {
            if (r.method == "GET") gets.push_back(r);
        }
        return gets;
    }
};

TEST_F(DownloaderTest, FreshDownloadOfTwoChunksReportsEachChunk) {
    const std::string content = patterned(2 * 65536);
    const std::string url = put(content);
    auto d = downloader(65536);
    auto subscription = d->download(url, "tok", std::nullopt, static_cast<std::int64_t>(content.size()));
    const auto states = untilEnd(*subscription);
    ASSERT_EQ(states.size(), 5u);
    EXPECT_EQ(states[0].kind, Kind::notStarted);
    EXPECT_EQ(states[1].kind, Kind::downloading);
    EXPECT_EQ(states[1].fraction, 0.0);
    EXPECT_EQ(states[1].speed, std::nullopt);
    EXPECT_EQ(states[2].fraction, 0.5);
    EXPECT_TRUE(states[2].speed.has_value());
    EXPECT_EQ(states[3].fraction, 1.0);
    EXPECT_EQ(states[4].kind, Kind::completed);
    EXPECT_EQ(states[4].url, destination);
    EXPECT_EQ(readFile(destination), content);
    EXPECT_FALSE(fs::exists(partial));
    const auto gets = fileRequests();
    ASSERT_EQ(gets.size(), 1u);
    EXPECT_EQ(gets[0].header("range"), std::nullopt);
    EXPECT_EQ(gets[0].header("authorization"), "Bearer tok");
}

TEST_F(DownloaderTest, PartialFileOfOneMebibyteResumesFromItsEnd) {
    const std::string content = patterned(3 * kMiB + 123);
    const std::string url = put(content);
    writeFile(partial, content.substr(0, kMiB));
    auto d = downloader(10 * kMiB);
    auto subscription = d->download(url, std::nullopt, std::nullopt, static_cast<std::int64_t>(content.size()));
    const auto states = untilEnd(*subscription);
    ASSERT_GE(states.size(), 2u);
    EXPECT_DOUBLE_EQ(states[1].fraction, static_cast<double>(kMiB) / static_cast<double>(content.size()));
    EXPECT_EQ(states.back().kind, Kind::completed);
    EXPECT_EQ(fileRequests().at(0).header("range"), "bytes=1048576-");
    EXPECT_EQ(FakeModelHub::sha256(readFile(destination)), FakeModelHub::sha256(content));
}

TEST_F(DownloaderTest, DropAfterTheFirstChunkResumesWithARangeAndResetsRetries) {
    const std::string content = patterned(3 * kMiB);
    const std::string url = put(content);
    server.updateFaults([](auto& f) {
        f.dropAfterBytes = kMiB + kMiB / 2;
        f.dropTimes = 1;
    });
    auto d = downloader(kMiB);
    auto subscription = d->download(url, std::nullopt, std::nullopt, static_cast<std::int64_t>(content.size()));
    EXPECT_EQ(untilEnd(*subscription).back().kind, Kind::completed);
    const auto gets = fileRequests();
    ASSERT_EQ(gets.size(), 2u);
    EXPECT_EQ(gets[1].header("range"), "bytes=1048576-");
    EXPECT_EQ(*manual.pauses, 1);
    EXPECT_EQ(FakeModelHub::sha256(readFile(destination)), FakeModelHub::sha256(content));
}

TEST_F(DownloaderTest, DropRightAfterTheHeadIsRetriedFromThePartialFile) {
    const std::string content = patterned(300000);
    const std::string url = put(content);
    writeFile(partial, content.substr(0, 1000));
    server.updateFaults([](auto& f) {
        f.dropAfterBytes = 0;  // the head, then the connection closes
        f.dropTimes = 2;
    });
    auto d = downloader(kMiB);
    auto subscription = d->download(url, std::nullopt, std::nullopt, static_cast<std::int64_t>(content.size()), 10, 5);
    EXPECT_EQ(untilEnd(*subscription).back().kind, Kind::completed);
    const auto gets = fileRequests();
    ASSERT_EQ(gets.size(), 3u);
    for (const auto& get : gets) EXPECT_EQ(get.header("range"), "bytes=1000-");
    EXPECT_EQ(*manual.pauses, 2);
    EXPECT_EQ(FakeModelHub::sha256(readFile(destination)), FakeModelHub::sha256(content));
}

TEST_F(DownloaderTest, SixBreaksWithoutProgressFailAfterFivePauses) {
    const std::string content = patterned(300000);
    const std::string url = put(content);
    writeFile(partial, content.substr(0, 1000));
    server.updateFaults([](auto& f) {
        f.dropAfterBytes = 5000;
        f.dropTimes = 6;
    });
    auto d = downloader(kMiB);
    auto subscription = d->download(url, std::nullopt, std::nullopt, static_cast<std::int64_t>(content.size()), 10, 5);
    const auto states = untilEnd(*subscription);
    EXPECT_TRUE(failedWith<UrlError>(states.back()));
    EXPECT_EQ(*manual.pauses, 5);
    EXPECT_EQ(fileRequests().size(), 6u);
    EXPECT_EQ(readFile(partial), content.substr(0, 1000)) << "the partial file keeps what it had";
    EXPECT_FALSE(fs::exists(destination));
}

struct StatusCase {
    int status;
};
class RefusedStatus : public DownloaderTest, public testing::WithParamInterface<int> {};
TEST_P(RefusedStatus, FailsAtOnceWithoutRetry) {
    const std::string url = put("abc");
    server.updateFaults([](auto& f) { f.fileStatus = GetParam(); });
    auto d = downloader(kMiB);
    auto subscription = d->download(url, std::nullopt, std::nullopt, 3);
    const auto states = untilEnd(*subscription);
    EXPECT_TRUE(failedWith<Downloader::DownloadError>(states.back()));
    EXPECT_EQ(fileRequests().size(), 1u);
    EXPECT_EQ(*manual.pauses, 0);
}
INSTANTIATE_TEST_SUITE_P(Table, RefusedStatus, testing::Values(401, 404, 416, 500));

TEST_F(DownloaderTest, RefusedRangeRestartsTheStalePartialFileFromZero) {
    const std::string content = patterned(5000);
    const std::string url = put(content);
    writeFile(partial, std::string(900, 'x'));
    server.updateFaults([](auto& f) { f.refuseRange = true; });
    auto d = downloader(kMiB);
    auto subscription = d->download(url, std::nullopt, std::nullopt, 5000);
    EXPECT_EQ(untilEnd(*subscription).back().kind, Kind::completed);
    const auto gets = fileRequests();
    ASSERT_EQ(gets.size(), 2u);
    EXPECT_EQ(gets[0].header("range"), "bytes=900-");
    EXPECT_EQ(gets[1].header("range"), std::nullopt);
    EXPECT_EQ(readFile(destination), content);
}

TEST_F(DownloaderTest, WholeFileAnswerToARangeReplacesThePartialFile) {
    const std::string content = patterned(5000);
    const std::string url = put(content);
    writeFile(partial, content.substr(0, 1200));
    server.updateFaults([](auto& f) { f.ignoreRange = true; });
    auto d = downloader(kMiB);
    auto subscription = d->download(url, std::nullopt, std::nullopt, 5000);
    EXPECT_EQ(untilEnd(*subscription).back().kind, Kind::completed);
    EXPECT_EQ(readFile(destination), content);
}

TEST_F(DownloaderTest, SizeCheckAndUnknownSize) {
    const std::string url = put("0123456789");
    auto wrong = downloader(kMiB);
    auto subscription = wrong->download(url, std::nullopt, std::nullopt, 0);
    const auto states = untilEnd(*subscription);
    EXPECT_EQ(states[1].fraction, 0.0);
    EXPECT_TRUE(failedWith<Downloader::DownloadError>(states.back()));
    EXPECT_TRUE(fs::exists(partial)) << "never deleted";

    writeFile(partial, "");
    auto unknown = downloader(4);
    auto second = unknown->download(url, std::nullopt, std::nullopt, std::nullopt);
    const auto unknownStates = untilEnd(*second);
    ASSERT_EQ(unknownStates.back().kind, Kind::completed);
    EXPECT_EQ(std::count_if(unknownStates.begin(), unknownStates.end(),
                            [](const auto& s) { return s.kind == Kind::downloading; }),
              1) << "no progress without an expected size";
    EXPECT_EQ(readFile(destination), "0123456789");
}

TEST_F(DownloaderTest, LateSubscriberStartsWithCompletedAndOldFileIsReplaced) {
    writeFile(destination, "old content");
    const std::string url = put("new");
    auto d = downloader(kMiB);
    auto subscription = d->download(url, std::nullopt, std::nullopt, 3);
    untilEnd(*subscription);
    const auto late = d->subscribe()->next(std::chrono::seconds(5));
    ASSERT_TRUE(late);
    EXPECT_EQ(late->kind, Kind::completed);
    EXPECT_EQ(readFile(destination), "new");
}

TEST_F(DownloaderTest, MissingPartialFileFails) {
    const std::string url = put("abc");
    fs::remove(partial);
    auto d = downloader(kMiB);
    auto subscription = d->download(url, std::nullopt, std::nullopt, 3);
    EXPECT_TRUE(failedWith<std::system_error>(untilEnd(*subscription).back()));
}

TEST_F(DownloaderTest, CancelStopsAStalledTransfer) {
    const std::string url = put(patterned(1000));
    server.updateFaults([](auto& f) { f.stallFiles = true; });
    auto d = downloader(kMiB);
    auto subscription = d->download(url, std::nullopt, std::nullopt, 1000);
    ASSERT_EQ(subscription->next().kind, Kind::notStarted);
    ASSERT_EQ(subscription->next().kind, Kind::downloading);
    d->cancel();
    const auto states = untilEnd(*subscription);
    ASSERT_TRUE(failedWith<UrlError>(states.back()));
    try {
        std::rethrow_exception(states.back().error);
    } catch (const UrlError& error) {
        EXPECT_EQ(error.code(), UrlError::Code::cancelled);
    }
    d.reset();  // joins the transfer thread
    EXPECT_FALSE(fs::exists(destination));
}

TEST_F(DownloaderTest, IdleServerTimesOut) {
    const std::string url = put(patterned(1000));
    server.updateFaults([](auto& f) { f.stallFiles = true; });
    auto d = downloader(kMiB);
    auto subscription = d->download(url, std::nullopt, std::nullopt, 1000, 1, 0);
    const auto states = untilEnd(*subscription);
    ASSERT_TRUE(failedWith<UrlError>(states.back()));
    try {
        std::rethrow_exception(states.back().error);
    } catch (const UrlError& error) {
        EXPECT_EQ(error.code(), UrlError::Code::timedOut);
    }
}

TEST_F(DownloaderTest, TokenIsDroppedOnARedirectToAnotherHost) {
    FakeModelHub other;
    other.addFile("owner/name", "model.bin", "moved");
    const std::string url = put("ignored");
    server.updateFaults([&](auto& f) {
        f.fileRedirect = "http://localhost:" + std::to_string(other.port()) + "/owner/name/resolve/main/model.bin";
    });
    auto d = downloader(kMiB);
    auto subscription = d->download(url, "secret", std::nullopt, 5);
    EXPECT_EQ(untilEnd(*subscription).back().kind, Kind::completed);
    EXPECT_EQ(readFile(destination), "moved");
    ASSERT_EQ(other.requests().size(), 1u);
    EXPECT_EQ(other.requests()[0].header("authorization"), std::nullopt);
    EXPECT_EQ(server.requests().back().header("authorization"), "Bearer secret");
}

}  // namespace
}  // namespace tarvenic::hub
