// Transport failures of the HTTP layer, with the codes callers act on.
#pragma once

#include <stdexcept>
#include <string>

namespace tarvenic::hub {

class UrlError : public std::runtime_error {
public:
    enum class Code {
        unknown,
        cancelled,
        badURL,
        timedOut,
        cannotFindHost,
        cannotConnectToHost,
        networkConnectionLost,
        notConnectedToInternet,
        badServerResponse,
        resourceUnavailable,
    };

    UrlError(Code code, const std::string& description) : std::runtime_error(description), code_(code) {}
    Code code() const { return code_; }

    static UrlError cancelledRequest() { return UrlError(Code::cancelled, "cancelled"); }

private:
    Code code_;
};

// Thrown when the task that runs an operation has been asked to stop.
class CancellationError : public std::runtime_error {
public:
    CancellationError() : std::runtime_error("The operation was cancelled.") {}
};

}  // namespace tarvenic::hub
