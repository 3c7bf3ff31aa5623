// An error identified by a domain and a code, the common shape that errors of the network layer
// and the system take when they cross library boundaries. Another error may travel inside it as
// its underlying error, so a cause can be found several levels down.
#pragma once

#include <exception>
#include <memory>
#include <string>
#include <string_view>

#include "tarvenic/hub/url_error.hpp"

namespace kestrune {

class DomainError : public std::exception {
public:
    // Errors of URL loading; the codes below are the network layer's.
    static constexpr std::string_view urlDomain = "URLErrorDomain";
    // General system errors; `userCancelled` lives here.
    static constexpr std::string_view systemDomain = "SystemErrorDomain";
    // A failing HTTP status, with the status as the code.
    static constexpr std::string_view httpDomain = "HTTP";

    enum URLCode : long {
        cancelled = -999,
        timedOut = -1001,
        cannotFindHost = -1003,
        cannotConnectToHost = -1004,
        networkConnectionLost = -1005,
        dnsLookupFailed = -1006,
        resourceUnavailable = -1008,
        notConnectedToInternet = -1009,
        secureConnectionFailed = -1200,
    };
    static constexpr long userCancelled = 3072;

    // Without a description, "The operation couldn't be completed. (<domain> error <code>.)".
    DomainError(std::string domain, long code, std::string description = {},
                std::shared_ptr<const std::exception> underlying = nullptr);

    const std::string& domain() const { return domain_; }
    long code() const { return code_; }
    const char* what() const noexcept override { return description_.c_str(); }

    const std::shared_ptr<const std::exception>& underlying() const { return underlying_; }
    // Bridges that wrap errors after the fact attach the cause here.
    void setUnderlying(std::shared_ptr<const std::exception> underlying) { underlying_ = std::move(underlying); }

private:
    std::string domain_;
    long code_;
    std::string description_;
    std::shared_ptr<const std::exception> underlying_;
};

// Thrown when the task that runs an operation was cancelled: the one cancellation type of
// every package, so each retry rule stops on a cancellation from any of them.
using CancellationError = tarvenic::hub::CancellationError;

}  // namespace kestrune
