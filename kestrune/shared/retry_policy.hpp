// The retry rule of Kestrune's downloads: exponential backoff that honours the server's retry
// hint up to 30 s, and the predicates that tell transient failures and cancellations apart.
//
//   auto data = kestrune::RetryPolicy::withRetry("config.json", 4, 1.0, logger,
//       [&](int attempt) { return fetch(url); }, kestrune::RetryPolicy::cancellableSleep(stopToken));
#pragma once

#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <exception>
#include <functional>
#include <stop_token>
#include <string>

#include "kestrune/shared/app_logger.hpp"

namespace kestrune {

class RetryPolicy {
public:
    // Thrown by an operation in place of the real error when the server asked for a wait.
    class RetryAfterHint : public std::exception {
    public:
        RetryAfterHint(std::exception_ptr underlying, double retryAfter)
            : underlying_(std::move(underlying)), retryAfter_(retryAfter) {}
        const std::exception_ptr& underlying() const { return underlying_; }
        double retryAfter() const { return retryAfter_; }
        const char* what() const noexcept override { return "retry after hint"; }

    private:
        std::exception_ptr underlying_;
        double retryAfter_;
    };

    // Waits the given time; may throw (a cancellation ends the retry loop with that error).
    using Sleep = std::function<void(std::chrono::nanoseconds)>;

    static constexpr double maximumServerHint = 30.0;

    static Sleep threadSleep();
    // Sleeps until the time has passed or a stop is requested; then throws CancellationError.
    static Sleep cancellableSleep(std::stop_token stopToken);

    // The wait after a failed attempt (1-based): the larger of the backoff and the capped hint.
    static double waitSeconds(int attempt, double minBackoff, double hint);

    // Runs `operation(attempt)` up to `maxAttempts` times while its failures are retryable.
    // The error of the last attempt is rethrown as it was, never wrapped in a hint.
    template <typename Operation>
    static auto withRetry(const std::string& label, int maxAttempts, double minBackoff, const AppLogger& logger,
                          Operation&& operation, const Sleep& sleep = threadSleep()) -> decltype(operation(1)) {
        for (int attempt = 1;; ++attempt) {
            std::exception_ptr cause;
            double hint = 0;
            try {
                return operation(attempt);
            } catch (const RetryAfterHint& wrapped) {
                cause = wrapped.underlying();
                hint = wrapped.retryAfter();
            } catch (...) {
                cause = std::current_exception();
            }
            if (attempt >= maxAttempts || !isRetryable(cause)) std::rethrow_exception(cause);
            const double wait = waitSeconds(attempt, minBackoff, hint);
            logger.warning(retryLogLine(attempt, label, cause, minBackoff, hint, wait));
            sleep(toNanoseconds(wait));
        }
    }

    static bool isRetryable(const std::exception& error);
    static bool isRetryable(const std::exception_ptr& error);
    static bool isCancellation(const std::exception& error);
    static bool isCancellation(const std::exception_ptr& error);

private:
    static std::string retryLogLine(int attempt, const std::string& label, const std::exception_ptr& cause,
                                    double minBackoff, double hint, double wait);
    static std::chrono::nanoseconds toNanoseconds(double seconds);
};

}  // namespace kestrune
