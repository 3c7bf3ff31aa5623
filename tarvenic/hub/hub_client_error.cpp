#include "tarvenic/hub/hub_client_error.hpp"

namespace tarvenic::hub {

HubClientError HubClientError::carrying(Code code, const char* prefix, std::string payload) {
    HubClientError error(code, prefix + payload);
    error.payload_ = std::move(payload);
    return error;
}

HubClientError HubClientError::httpStatusCode(std::int64_t status) {
    HubClientError error(Code::httpStatusCode, "HTTP error with status code: " + std::to_string(status));
    error.status_ = status;
    return error;
}

HubClientError HubClientError::jsonSerialization(std::string fileURL, std::string message) {
    HubClientError error(Code::jsonSerialization, message);
    error.fileURL_ = std::move(fileURL);
    error.payload_ = std::move(message);
    return error;
}

HubClientError HubClientError::downloadError(std::string message) {
    return carrying(Code::downloadError, "Download failed: ", std::move(message));
}

HubClientError HubClientError::fileNotFound(std::string name) {
    return carrying(Code::fileNotFound, "File not found: ", std::move(name));
}

HubClientError HubClientError::networkError(UrlError urlError) {
    HubClientError error(Code::networkError, std::string("Network error: ") + urlError.what());
    error.urlError_ = std::move(urlError);
    return error;
}

HubClientError HubClientError::resourceNotFound(std::string name) {
    return carrying(Code::resourceNotFound, "Resource not found: ", std::move(name));
}

HubClientError HubClientError::configurationMissing(std::string fileName) {
    return carrying(Code::configurationMissing, "Required configuration file missing: ", std::move(fileName));
}

HubClientError HubClientError::fileSystemError(std::exception_ptr held) {
    HubClientError error(Code::fileSystemError, "File system error: " + localizedDescription(held));
    error.held_ = std::move(held);
    return error;
}

HubClientError HubClientError::parseError(std::string message) {
    return carrying(Code::parseError, "Parse error: ", std::move(message));
}

HubClientError HubClientError::authorizationRequired() {
    return HubClientError(Code::authorizationRequired,
                          "Authentication required. Please provide a valid model hub token.");
}

HubClientError HubClientError::parse() {
    return HubClientError(Code::parse, "Failed to parse server response.");
}

HubClientError HubClientError::parse(std::string fileURL, std::string problem) {
    HubClientError error(Code::parse, "Failed to parse " + fileURL + ": " + problem + ".");
    error.fileURL_ = std::move(fileURL);
    error.payload_ = std::move(problem);
    return error;
}

HubClientError HubClientError::unexpectedError() {
    return HubClientError(Code::unexpectedError, "An unexpected error occurred.");
}

std::string localizedDescription(std::exception_ptr error) {
    if (!error) return "";
    try {
        std::rethrow_exception(error);
    } catch (const std::exception& e) {
        return e.what();
    } catch (...) {
        return "An unknown error occurred.";
    }
}

}  // namespace tarvenic::hub
