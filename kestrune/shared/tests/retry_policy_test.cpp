#include "kestrune/shared/retry_policy.hpp"

#include <gtest/gtest.h>

#include <thread>

#include "kestrune/shared/domain_error.hpp"
#include "kestrune/shared/download_types.hpp"
#include "kestrune/shared/tests/recording_system_log.hpp"

namespace kestrune {
namespace {

using namespace std::chrono_literals;

class RetryPolicyTest : public ::testing::Test {
protected:
    RetryPolicy::Sleep recordSleeps() {
        return [this](std::chrono::nanoseconds d) { sleeps.push_back(std::chrono::duration<double>(d).count()); };
    }
    testing::CapturedLog captured;
    AppLogger logger{"DownloadUtils"};
    std::vector<double> sleeps;
};

DownloadError serverError(int status) {
    return DownloadError::downloadFailed("a.bin", std::make_shared<DomainError>("HTTP", status));
}

TEST_F(RetryPolicyTest, BacksOffOneTwoFourSecondsThenGivesUpWithTheLastError) {
    int calls = 0;
    EXPECT_THROW(RetryPolicy::withRetry("a.bin", 4, 1.0, logger,
                                        [&](int attempt) -> int {
                                            ++calls;
                                            EXPECT_EQ(attempt, calls);
                                            throw serverError(500 + attempt);
                                        },
                                        recordSleeps()),
                 DownloadError);
    EXPECT_EQ(calls, 4);
    EXPECT_EQ(sleeps, (std::vector<double>{1.0, 2.0, 4.0}));
    const auto lines = captured.log().messages();
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(lines[0], "Download attempt 1 for a.bin failed: Failed to download a.bin: The operation couldn't be "
                        "completed. (HTTP error 501.). Retrying in 1.0s.");
}

TEST_F(RetryPolicyTest, ReturnsTheFirstSuccess) {
    const int result = RetryPolicy::withRetry(
        "a.bin", 4, 1.0, logger,
        [&](int attempt) {
            if (attempt < 3) throw DomainError(std::string(DomainError::urlDomain), DomainError::timedOut);
            return attempt * 10;
        },
        recordSleeps());
    EXPECT_EQ(result, 30);
    EXPECT_EQ(sleeps, (std::vector<double>{1.0, 2.0}));
}

TEST_F(RetryPolicyTest, SingleAttemptRethrowsWithoutWaitOrLog) {
    EXPECT_THROW(RetryPolicy::withRetry("a", 1, 1.0, logger, [](int) -> int { throw serverError(503); }, recordSleeps()),
                 DownloadError);
    EXPECT_TRUE(sleeps.empty());
    EXPECT_TRUE(captured.log().messages().empty());
}

TEST_F(RetryPolicyTest, NonRetryableFailureEndsAtOnce) {
    int calls = 0;
    EXPECT_THROW(RetryPolicy::withRetry("a", 4, 1.0, logger,
                                        [&](int) -> int {
                                            ++calls;
                                            throw DownloadError::networkDisabled("download(a)");
                                        },
                                        recordSleeps()),
                 DownloadError);
    EXPECT_EQ(calls, 1);
    EXPECT_TRUE(captured.log().messages().empty());
}

struct HintCase {
    int failingAttempts;
    double hint;
    double expectedLastWait;
    bool serverSuffix;
};

class RetryHint : public RetryPolicyTest, public ::testing::WithParamInterface<HintCase> {};

TEST_P(RetryHint, WaitsTheLargerOfBackoffAndCappedHint) {
    const auto& c = GetParam();
    const auto result = RetryPolicy::withRetry(
        "a.bin", 4, 1.0, logger,
        [&](int attempt) {
            if (attempt <= c.failingAttempts) {
                throw RetryPolicy::RetryAfterHint(
                    std::make_exception_ptr(DownloadError::rateLimited(429, "Rate limited while downloading a.bin (HTTP 429)")),
                    c.hint);
            }
            return std::string("done");
        },
        recordSleeps());
    EXPECT_EQ(result, "done");
    ASSERT_EQ(sleeps.size(), static_cast<std::size_t>(c.failingAttempts));
    EXPECT_DOUBLE_EQ(sleeps.back(), c.expectedLastWait);
    const auto line = captured.log().messages().back();
    char wait[96];
    std::snprintf(wait, sizeof wait, "Retrying in %.1fs%s.", c.expectedLastWait,
                  c.serverSuffix ? " (server Retry-After)" : "");
    EXPECT_NE(line.find(wait), std::string::npos) << line;
}

INSTANTIATE_TEST_SUITE_P(Hints, RetryHint, ::testing::Values(
    HintCase{1, 45.0, 30.0, true},   // capped at 30 s
    HintCase{1, 1.0, 1.0, false},    // tie: no suffix
    HintCase{1, 2.5, 2.5, true},
    HintCase{3, 3.0, 4.0, false},    // backoff 4 s beats the hint
    HintCase{1, -5.0, 1.0, false},
    HintCase{1, std::numeric_limits<double>::quiet_NaN(), 1.0, false}));

TEST_F(RetryPolicyTest, LastAttemptThrowsTheWrappedErrorNotTheHint) {
    try {
        RetryPolicy::withRetry("a", 2, 1.0, logger,
                               [](int) -> int {
                                   throw RetryPolicy::RetryAfterHint(
                                       std::make_exception_ptr(DownloadError::rateLimited(429, "x")), 5.0);
                               },
                               recordSleeps());
        FAIL() << "no error";
    } catch (const DownloadError& error) {
        EXPECT_EQ(error.kind(), DownloadError::Kind::rateLimited);
    }
}

TEST_F(RetryPolicyTest, CancelledWaitEndsWithCancellation) {
    std::stop_source stop;
    stop.request_stop();
    EXPECT_THROW(RetryPolicy::withRetry("a", 4, 1000.0, logger, [](int) -> int { throw serverError(500); },
                                        RetryPolicy::cancellableSleep(stop.get_token())),
                 CancellationError);
}

TEST_F(RetryPolicyTest, CancellableSleepWakesOnStop) {
    std::stop_source stop;
    std::jthread stopper([&] { stop.request_stop(); });
    const auto sleep = RetryPolicy::cancellableSleep(stop.get_token());
    EXPECT_THROW(sleep(std::chrono::hours(1)), CancellationError);
}

struct RetryableCase {
    const char* name;
    std::shared_ptr<std::exception> error;
    bool retryable;
};

std::shared_ptr<std::exception> urlError(long code) {
    return std::make_shared<DomainError>(std::string(DomainError::urlDomain), code);
}

TEST(RetryPolicyPredicates, RetryableErrorsAreTransientNetworkAndServerFailures) {
    const RetryableCase cases[] = {
        {"timed out", urlError(-1001), true},
        {"host not found", urlError(-1003), true},
        {"cannot connect", urlError(-1004), true},
        {"connection lost", urlError(-1005), true},
        {"dns", urlError(-1006), true},
        {"unavailable", urlError(-1008), true},
        {"offline", urlError(-1009), true},
        {"tls", urlError(-1200), true},
        {"cancelled", urlError(-999), false},
        {"bad url", urlError(-1000), false},
        {"rate limited", std::make_shared<DownloadError>(DownloadError::rateLimited(429, "x")), true},
        {"invalid artifact", std::make_shared<DownloadError>(DownloadError::invalidArtifact("a", "empty file")), true},
        {"stalled", std::make_shared<DownloadError>(DownloadError::stalled("a", 1)), true},
        {"http 503", std::make_shared<DownloadError>(serverError(503)), true},
        {"http 500", std::make_shared<DownloadError>(serverError(500)), true},
        {"http 599", std::make_shared<DownloadError>(serverError(599)), true},
        {"http 404", std::make_shared<DownloadError>(serverError(404)), false},
        {"http 600", std::make_shared<DownloadError>(serverError(600)), false},
        {"other domain 503", std::make_shared<DownloadError>(DownloadError::downloadFailed("a", std::make_shared<DomainError>("Other", 503))), false},
        {"no underlying", std::make_shared<DownloadError>(DownloadError::downloadFailed("a", nullptr)), false},
        {"offline mode", std::make_shared<DownloadError>(DownloadError::networkDisabled("x")), false},
        {"not found", std::make_shared<DownloadError>(DownloadError::modelNotFound("x")), false},
        {"html", std::make_shared<DownloadError>(DownloadError::htmlErrorResponse("x", "y")), false},
        {"missing", std::make_shared<DownloadError>(DownloadError::modelMissing("x", {})), false},
        {"invalid response", std::make_shared<DownloadError>(DownloadError::invalidResponse()), false},
        {"task cancelled", std::make_shared<CancellationError>(), false},
        {"file system", std::make_shared<std::runtime_error>("disk full"), false},
        {"hint itself", std::make_shared<RetryPolicy::RetryAfterHint>(nullptr, 1.0), false},
    };
    for (const auto& c : cases) EXPECT_EQ(RetryPolicy::isRetryable(*c.error), c.retryable) << c.name;
}

TEST_F(RetryPolicyTest, StopsOnTheCancellationOfEveryPackage) {
    // The hub client and the engine throw this type; it is the one the rule stops on.
    EXPECT_TRUE(RetryPolicy::isCancellation(tarvenic::hub::CancellationError()));
    int attempts = 0;
    EXPECT_THROW(RetryPolicy::withRetry("a", 4, 1.0, logger,
                                        [&](int) -> int {
                                            ++attempts;
                                            throw tarvenic::hub::CancellationError();
                                        },
                                        recordSleeps()),
                 CancellationError);
    EXPECT_EQ(attempts, 1);
}

TEST(RetryPolicyPredicates, CancellationIsFoundAnywhereInTheChain) {
    EXPECT_TRUE(RetryPolicy::isCancellation(CancellationError()));
    EXPECT_TRUE(RetryPolicy::isCancellation(*urlError(-999)));
    EXPECT_FALSE(RetryPolicy::isCancellation(*urlError(-1001)));

    auto userCancelled = std::make_shared<DomainError>(std::string(DomainError::systemDomain), DomainError::userCancelled);
    auto middle = std::make_shared<DomainError>("Other", 1, "", userCancelled);
    const DomainError top("Top", 2, "", middle);
    EXPECT_TRUE(RetryPolicy::isCancellation(top));

    const DomainError unrelated("Top", 2, "", std::make_shared<std::runtime_error>("x"));
    EXPECT_FALSE(RetryPolicy::isCancellation(unrelated));
    EXPECT_FALSE(RetryPolicy::isCancellation(std::runtime_error("x")));
}

TEST(RetryPolicyPredicates, ErrorChainWithACycleEndsWithFalse) {
    auto first = std::make_shared<DomainError>("A", 1);
    auto second = std::make_shared<DomainError>("B", 2, "", first);
    first->setUnderlying(second);
    EXPECT_FALSE(RetryPolicy::isCancellation(*first));
    first->setUnderlying(nullptr);  // break the cycle so both are freed
}

}  // namespace
}  // namespace kestrune
