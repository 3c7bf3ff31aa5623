#include "kestrune/shared/download/file_downloader.hpp"

#include <future>
#include <thread>

#include "kestrune/shared/domain_error.hpp"
#include "kestrune/shared/download/tests/hub_fixture.hpp"
#include "kestrune/shared/download/watchdog_queue.hpp"
#include "platform/base/file_io.hpp"
#include "test_support/hub/hub_test_support.hpp"

namespace kestrune {
namespace {

namespace fs = std::filesystem;

const std::string repoId = "Ambrevo/files";
const std::string content = [] {
    std::string text;
    for (int i = 0; i < 4000; ++i) text += static_cast<char>('a' + i % 26);
    return text;
}();

// Stall windows pass when the test says so.
class ManualWatchdog : public WatchdogQueue {
public:
    class ManualTimer : public Timer {
    public:
        explicit ManualTimer(std::function<void()> tick) : tick_(std::move(tick)) {}
        void cancel() override {
            std::lock_guard guard(lock_);
            tick_ = nullptr;
        }
        void fire() {
            std::lock_guard guard(lock_);
            if (tick_) tick_();
        }

    private:
        std::mutex lock_;
        std::function<void()> tick_;
    };

    std::shared_ptr<Timer> repeat(double, std::function<void()> tick) override {
        auto timer = std::make_shared<ManualTimer>(std::move(tick));
        std::lock_guard guard(lock_);
        timers_.push_back(timer);
        return timer;
    }
    void tick() {
        std::vector<std::shared_ptr<ManualTimer>> timers;
        {
            std::lock_guard guard(lock_);
            timers = timers_;
        }
        for (const auto& timer : timers) timer->fire();
    }

private:
    std::mutex lock_;
    std::vector<std::shared_ptr<ManualTimer>> timers_;
};

class FileDownloads : public testing::HubFixture {
protected:
    void SetUp() override {
        HubFixture::SetUp();
        hub.addFile(repoId, "dir/weights.bin", content);
        pageSize(0);
        previousWatchdog = WatchdogQueue::install(watchdog);
    }
    void TearDown() override {
        WatchdogQueue::install(previousWatchdog);
        HubFixture::TearDown();
    }

    FileDownloader::Outcome ensure(std::int64_t size = static_cast<std::int64_t>(content.size()),
                                   const FileDownloader::BytesCallback& onBytes = {}, std::stop_token stop = {}) {
        return FileDownloader::ensure({"dir/weights.bin", size}, repoId, destination, "main", false, config,
                                      std::nullopt, onBytes, stop);
    }
    std::vector<test_support::FakeModelHub::RecordedRequest> fileRequests() { return requestsFor("/resolve/"); }

    fs::path destination = temp.path() / "repo" / "dir" / "weights.bin";
    fs::path partial = temp.path() / "repo" / "dir" / "weights.bin.partial";
    fs::path validator = temp.path() / "repo" / "dir" / "weights.bin.partial.etag";
    DownloadConfig config = DownloadConfig::defaultConfig();
    std::shared_ptr<ManualWatchdog> watchdog = std::make_shared<ManualWatchdog>();
    std::shared_ptr<WatchdogQueue> previousWatchdog;
};

using tarvenic::hub::testing_support::writeFile;

TEST_F(FileDownloads, DroppedConnectionResumesFromThePartialFileWithItsValidator) {
    hub.updateFaults([](auto& f) {
        f.dropAfterBytes = 1000;
        f.dropTimes = 1;
    });
    EXPECT_EQ(ensure(), FileDownloader::Outcome::downloaded);
    EXPECT_EQ(platform::readFile(destination), content);
    EXPECT_FALSE(fs::exists(partial));
    EXPECT_FALSE(fs::exists(validator));
    const auto requests = fileRequests();
    ASSERT_EQ(requests.size(), 2u);
    EXPECT_EQ(requests[0].target, "/" + repoId + "/resolve/main/dir/weights.bin");
    EXPECT_EQ(requests[0].header("range"), std::nullopt);
    EXPECT_EQ(requests[1].header("range"), "bytes=1000-");
    EXPECT_EQ(requests[1].header("if-range"), "\"" + test_support::FakeModelHub::sha256(content) + "\"");
    EXPECT_EQ(recordedWaits(), std::vector<double>{1.0});
    const auto messages = captured.log().messages();
    EXPECT_NE(std::find(messages.begin(), messages.end(), "Resuming dir/weights.bin from byte 1000 (attempt 2)"),
              messages.end());
}

TEST_F(FileDownloads, ChangedValidatorRestartsTheFileFromItsStart) {
    writeFile(partial, std::string(100, 'z'));
    writeFile(validator, "\"stale\"\n");
    EXPECT_EQ(ensure(), FileDownloader::Outcome::downloaded);
    EXPECT_EQ(platform::readFile(destination), content) << "a 200 answer to a ranged request rewrites the file";
    EXPECT_EQ(fileRequests().front().header("if-range"), "\"stale\"");
}

TEST_F(FileDownloads, PartialWithoutValidatorIsDiscarded) {
    writeFile(partial, std::string(100, 'z'));
    EXPECT_EQ(ensure(), FileDownloader::Outcome::downloaded);
    EXPECT_EQ(platform::readFile(destination), content);
    EXPECT_EQ(fileRequests().front().header("range"), std::nullopt);
}

TEST_F(FileDownloads, CompletePartialIsPromotedWithoutARequest) {
    writeFile(partial, content);
    writeFile(validator, "v");
    EXPECT_EQ(ensure(), FileDownloader::Outcome::downloaded);
    EXPECT_EQ(platform::readFile(destination), content);
    EXPECT_FALSE(fs::exists(validator));
    EXPECT_TRUE(fileRequests().empty());
}

TEST_F(FileDownloads, RejectedRangeClearsThePartialAndStartsOver) {
    writeFile(partial, std::string(100, 'z'));
    writeFile(validator, "abc");
    hub.queueAnswer("/dir/weights.bin", answer(416, ""));
    EXPECT_EQ(ensure(), FileDownloader::Outcome::downloaded);
    EXPECT_EQ(platform::readFile(destination), content);
    const auto requests = fileRequests();
    ASSERT_EQ(requests.size(), 2u);
    EXPECT_EQ(requests[0].header("range"), "bytes=100-");
    EXPECT_EQ(requests[1].header("range"), std::nullopt);
    EXPECT_EQ(recordedWaits(), std::vector<double>{1.0});
}

TEST_F(FileDownloads, RateLimitWaitsForTheServersHint) {
    hub.queueAnswer("/dir/weights.bin", answer(429, "", {{"Retry-After", "10"}}));
    hub.queueAnswer("/dir/weights.bin", answer(503, "", {{"Retry-After", "600"}}));
    EXPECT_EQ(ensure(), FileDownloader::Outcome::downloaded);
    EXPECT_EQ(recordedWaits(), (std::vector<double>{10.0, 30.0}));
}

TEST_F(FileDownloads, StatusesDecideBetweenRetryAndFailure) {
    for (int i = 0; i < 3; ++i) hub.queueAnswer("/dir/weights.bin", answer(500, "oops"));
    EXPECT_EQ(ensure(), FileDownloader::Outcome::downloaded);
    EXPECT_EQ(recordedWaits(), (std::vector<double>{1.0, 2.0, 4.0}));

    fs::remove(destination);
    waits.clear();
    hub.queueAnswer("/dir/weights.bin", answer(404, ""));
    try {
        ensure();
        FAIL();
    } catch (const DownloadError& error) {
        EXPECT_EQ(error.kind(), DownloadError::Kind::downloadFailed);
        const auto* status = dynamic_cast<const DomainError*>(error.underlying().get());
        ASSERT_NE(status, nullptr);
        EXPECT_EQ(status->code(), 404);
    }
    EXPECT_TRUE(recordedWaits().empty());
}

TEST_F(FileDownloads, BadArtifactsAreRefusedAndRetried) {
    struct Case {
        test_support::FakeModelHub::ScriptedAnswer answer;
        std::string reason;
    };
    const std::vector<Case> cases{
        {answer(200, "<html>x</html>", {{"Content-Type", "Text/HTML; charset=utf-8"}}),
         "server returned Content-Type: text/html; charset=utf-8"},
        {answer(200, "  <!doctype html><p>rate limited</p>"), "response body begins with HTML markup"},
        {answer(200, "short"), "size mismatch (expected 4000 bytes, got 5)"},
    };
    for (const auto& c : cases) {
        for (int i = 0; i < 4; ++i) hub.queueAnswer("/dir/weights.bin", c.answer);
        try {
            ensure();
            ADD_FAILURE() << c.reason;
        } catch (const DownloadError& error) {
            EXPECT_EQ(error.kind(), DownloadError::Kind::invalidArtifact);
            EXPECT_EQ(error.reason(), c.reason);
        }
        EXPECT_FALSE(fs::exists(partial)) << c.reason;
        EXPECT_FALSE(fs::exists(destination)) << c.reason;
    }
}

TEST_F(FileDownloads, PresentOrEmptyFilesNeedNoRequestEvenOffline) {
    HubClient::setOfflineMode(true);
    writeFile(destination, "");
    EXPECT_EQ(ensure(), FileDownloader::Outcome::alreadyPresent);
    fs::remove(destination);
    EXPECT_EQ(ensure(0), FileDownloader::Outcome::createdEmpty);
    EXPECT_EQ(fs::file_size(destination), 0u);
    fs::remove(destination);
    try {
        ensure();
        FAIL();
    } catch (const DownloadError& error) {
        EXPECT_STREQ(error.what(), "Kestrune offline mode: download(dir/weights.bin) blocked");
    }
    EXPECT_TRUE(hub.requests().empty());
    EXPECT_TRUE(recordedWaits().empty());
}

TEST_F(FileDownloads, StalledTransferIsCancelledWithinTwoWindowsAndResumed) {
    config.minStallBytes = 2;
    config.stallWindow = 120;
    auto stalled = answer(200, "abc", {{"Content-Length", "4000"}, {"ETag", "\"first\""}});
    stalled.stall = true;
    hub.queueAnswer("/dir/weights.bin", stalled);
    std::promise<void> firstBytes;
    std::once_flag once;
    auto result = std::async(std::launch::async, [&] {
        return ensure(static_cast<std::int64_t>(content.size()), [&](std::int64_t written, std::int64_t) {
            if (written == 3) std::call_once(once, [&] { firstBytes.set_value(); });
        });
    });
    firstBytes.get_future().wait();
    watchdog->tick();  // 3 bytes in the first window: enough
    watchdog->tick();  // nothing in the second: stalled
    EXPECT_EQ(result.get(), FileDownloader::Outcome::downloaded);
    EXPECT_EQ(platform::readFile(destination), content);
    const auto messages = captured.log().messages();
    EXPECT_NE(std::find(messages.begin(), messages.end(),
                        "Download of dir/weights.bin stalled (<2 bytes in 120s); cancelling for retry."),
              messages.end());
    const auto requests = fileRequests();
    ASSERT_EQ(requests.size(), 2u);
    EXPECT_EQ(requests[1].header("range"), "bytes=3-");
    EXPECT_EQ(requests[1].header("if-range"), "\"first\"");
    hub.releaseStall();
}

TEST_F(FileDownloads, CancellationStopsWithoutRetryAndKeepsThePartial) {
    auto stalled = answer(200, "abc", {{"Content-Length", "4000"}, {"ETag", "\"first\""}});
    stalled.stall = true;
    hub.queueAnswer("/dir/weights.bin", stalled);
    std::stop_source stop;
    std::promise<void> firstBytes;
    std::once_flag once;
    auto result = std::async(std::launch::async, [&] {
        return ensure(static_cast<std::int64_t>(content.size()),
                      [&](std::int64_t, std::int64_t) { std::call_once(once, [&] { firstBytes.set_value(); }); },
                      stop.get_token());
    });
    firstBytes.get_future().wait();
    stop.request_stop();
    try {
        result.get();
        FAIL();
    } catch (const std::exception& error) {
        EXPECT_TRUE(RetryPolicy::isCancellation(error)) << error.what();
    }
    EXPECT_EQ(platform::readFile(partial), "abc");
    EXPECT_EQ(platform::readFile(validator), "\"first\"");
    EXPECT_TRUE(recordedWaits().empty());
    hub.releaseStall();
}

TEST_F(FileDownloads, FetchDataChecksTheBody) {
    const std::string url = hub.endpoint() + "/" + repoId + "/resolve/main/dir/weights.bin";
    EXPECT_EQ(FileDownloader::fetchData(url, "weights", 4, 1.0), content);
    hub.queueAnswer("/dir/weights.bin", answer(200, ""));
    EXPECT_EQ(FileDownloader::fetchData(url, "weights", 4, 1.0), content) << "an empty body is retried";
    EXPECT_EQ(recordedWaits(), std::vector<double>{1.0});
    HubClient::setOfflineMode(true);
    try {
        FileDownloader::fetchData(url, "weights", 4, 1.0);
        FAIL();
    } catch (const DownloadError& error) {
        EXPECT_EQ(error.operation(), "fetchFile(weights)");
    }
}

TEST_F(FileDownloads, FetchDataRefusesABodyOverTheLimitWithoutRetry) {
    hub.addFile(repoId, "huge.json", std::string(FileDownloader::maxFetchedBytes + 1, ' '));
    const std::string url = hub.endpoint() + "/" + repoId + "/resolve/main/huge.json";
    try {
        FileDownloader::fetchData(url, "huge.json", 4, 1.0);
        FAIL() << "a body over the limit was accepted";
    } catch (const DownloadError& error) {
        EXPECT_EQ(error.kind(), DownloadError::Kind::downloadFailed);
        EXPECT_STREQ(error.what(), "Failed to download huge.json: the response is larger than 64 MiB");
    }
    EXPECT_EQ(requestsFor("huge.json").size(), 1u);
    EXPECT_TRUE(recordedWaits().empty());
}

}  // namespace
}  // namespace kestrune
