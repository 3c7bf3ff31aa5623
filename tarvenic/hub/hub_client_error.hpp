// The hub client's and the configuration loader's own failures.
#pragma once

#include <cstdint>
#include <exception>
#include <optional>
#include <string>

#include "tarvenic/hub/url_error.hpp"

namespace tarvenic::hub {

class HubClientError : public std::exception {
public:
    enum class Code {
        httpStatusCode,
        jsonSerialization,
        downloadError,
        fileNotFound,
        networkError,
        resourceNotFound,
        configurationMissing,
        fileSystemError,
        parseError,
        authorizationRequired,
        parse,
        unexpectedError,
    };

    static HubClientError httpStatusCode(std::int64_t status);
    static HubClientError jsonSerialization(std::string fileURL, std::string message);
    static HubClientError downloadError(std::string message);
    static HubClientError fileNotFound(std::string name);
    static HubClientError networkError(UrlError error);
    static HubClientError resourceNotFound(std::string name);
    static HubClientError configurationMissing(std::string fileName);
    // Holds the error; its description is read from it.
    static HubClientError fileSystemError(std::exception_ptr error);
    static HubClientError parseError(std::string message);
    static HubClientError authorizationRequired();
    static HubClientError parse();
    // A configuration file that is JSON but not what it must be: "Failed to parse <fileURL>: <problem>."
    static HubClientError parse(std::string fileURL, std::string problem);
    static HubClientError unexpectedError();

    Code code() const { return code_; }
    std::int64_t statusCode() const { return status_; }
    // The string payload (message, name or file name), empty for other cases.
    const std::string& payload() const { return payload_; }
    const std::string& fileURL() const { return fileURL_; }
    const std::optional<UrlError>& urlError() const { return urlError_; }
    std::exception_ptr heldError() const { return held_; }

    const std::string& errorDescription() const { return description_; }
    const char* what() const noexcept override { return description_.c_str(); }

    bool operator==(const HubClientError& other) const {
        return code_ == other.code_ && description_ == other.description_;
    }

private:
    HubClientError(Code code, std::string description) : code_(code), description_(std::move(description)) {}
    // An error whose description is `prefix` and then the payload it keeps.
    static HubClientError carrying(Code code, const char* prefix, std::string payload);

    Code code_;
    std::string description_;
    std::string payload_;
    std::string fileURL_;
    std::int64_t status_ = 0;
    std::optional<UrlError> urlError_;
    std::exception_ptr held_;
};

// The localized description of any error: what() for standard exceptions.
std::string localizedDescription(std::exception_ptr error);

}  // namespace tarvenic::hub
