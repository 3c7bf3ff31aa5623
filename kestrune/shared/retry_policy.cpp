#include "kestrune/shared/retry_policy.hpp"

#include "platform/base/error_description.hpp"

#include <condition_variable>
#include <limits>
#include <mutex>
#include <set>
#include <thread>

#include "kestrune/shared/domain_error.hpp"
#include "kestrune/shared/download_types.hpp"

namespace kestrune {
namespace {

double backoff(int attempt, double minBackoff) { return minBackoff * std::pow(2.0, attempt - 1); }

double cappedHint(double hint) { return hint > RetryPolicy::maximumServerHint ? RetryPolicy::maximumServerHint : hint; }

using platform::describe;

// What `predicate` says of the exception `error` holds; false for one that is no std::exception.
template <typename Predicate>
bool holdsFor(const std::exception_ptr& error, Predicate predicate) {
    try {
        std::rethrow_exception(error);
    } catch (const std::exception& e) {
        return predicate(e);
    } catch (...) {
        return false;
    }
}

}  // namespace

RetryPolicy::Sleep RetryPolicy::threadSleep() {
    return [](std::chrono::nanoseconds duration) { std::this_thread::sleep_for(duration); };
}

RetryPolicy::Sleep RetryPolicy::cancellableSleep(std::stop_token stopToken) {
    return [stopToken](std::chrono::nanoseconds duration) {
        std::mutex mutex;
        std::condition_variable_any wakeUp;
        std::unique_lock lock(mutex);
        wakeUp.wait_for(lock, stopToken, duration, [] { return false; });
        if (stopToken.stop_requested()) throw CancellationError();
    };
}

double RetryPolicy::waitSeconds(int attempt, double minBackoff, double hint) {
    const double base = backoff(attempt, minBackoff);
    const double capped = cappedHint(hint);
    return base <= capped ? capped : base;
}

std::string RetryPolicy::retryLogLine(int attempt, const std::string& label, const std::exception_ptr& cause,
                                      double minBackoff, double hint, double wait) {
    char seconds[64];
    std::snprintf(seconds, sizeof seconds, "%.1f", wait);
    const bool serverWins = backoff(attempt, minBackoff) < cappedHint(hint);
    return "Download attempt " + std::to_string(attempt) + " for " + label + " failed: " + describe(cause) +
           ". Retrying in " + seconds + "s" + (serverWins ? " (server Retry-After)" : "") + ".";
}

std::chrono::nanoseconds RetryPolicy::toNanoseconds(double seconds) {
    // The wait comes partly from a server header: keep the conversion inside the integer's range.
    const double nanoseconds = seconds * 1e9;
    if (!(nanoseconds > 0)) return std::chrono::nanoseconds(0);
    constexpr auto largest = std::numeric_limits<std::int64_t>::max();
    if (nanoseconds >= static_cast<double>(largest)) return std::chrono::nanoseconds(largest);
    return std::chrono::nanoseconds(static_cast<std::int64_t>(nanoseconds));
}

bool RetryPolicy::isRetryable(const std::exception& error) {
    if (const auto* domainError = dynamic_cast<const DomainError*>(&error)) {
        if (domainError->domain() != DomainError::urlDomain) return false;
        switch (domainError->code()) {
        case DomainError::timedOut:
        case DomainError::cannotFindHost:
        case DomainError::cannotConnectToHost:
        case DomainError::networkConnectionLost:
        case DomainError::dnsLookupFailed:
        case DomainError::resourceUnavailable:
        case DomainError::notConnectedToInternet:
        case DomainError::secureConnectionFailed: return true;
        default: return false;
        }
    }
    if (const auto* downloadError = dynamic_cast<const DownloadError*>(&error)) {
        switch (downloadError->kind()) {
        case DownloadError::Kind::rateLimited:
        case DownloadError::Kind::invalidArtifact:
        case DownloadError::Kind::stalled: return true;
        case DownloadError::Kind::downloadFailed: {
            const auto* status = dynamic_cast<const DomainError*>(downloadError->underlying().get());
            return status != nullptr && status->domain() == DomainError::httpDomain && status->code() >= 500 &&
                   status->code() <= 599;
        }
        default: return false;
        }
    }
    return false;
}

bool RetryPolicy::isRetryable(const std::exception_ptr& error) {
    return holdsFor(error, [](const std::exception& e) { return isRetryable(e); });
}

bool RetryPolicy::isCancellation(const std::exception& error) {
    if (dynamic_cast<const CancellationError*>(&error) != nullptr) return true;
    std::set<const std::exception*> visited;
    const std::exception* current = &error;
    while (current != nullptr) {
        if (!visited.insert(current).second) return false;
        const auto* domainError = dynamic_cast<const DomainError*>(current);
        if (domainError == nullptr) return false;
        if (domainError->domain() == DomainError::urlDomain && domainError->code() == DomainError::cancelled) return true;
        if (domainError->domain() == DomainError::systemDomain && domainError->code() == DomainError::userCancelled) {
            return true;
        }
        current = domainError->underlying().get();
    }
    return false;
}

bool RetryPolicy::isCancellation(const std::exception_ptr& error) {
    return holdsFor(error, [](const std::exception& e) { return isCancellation(e); });
}

}  // namespace kestrune
