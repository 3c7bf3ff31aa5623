#include "kestrune/shared/download_types.hpp"

#include <cmath>
#include <cstdio>

namespace kestrune {

DownloadError DownloadError::rateLimited(int statusCode, std::string message) {
    DownloadError error(Kind::rateLimited);
    error.statusCode_ = statusCode;
    error.message_ = std::move(message);
    error.description_ = "model hub rate limit encountered: " + error.message_;
    return error;
}

DownloadError DownloadError::downloadFailed(std::string path, std::shared_ptr<const std::exception> underlying) {
    DownloadError error(Kind::downloadFailed);
    error.path_ = std::move(path);
    error.underlying_ = std::move(underlying);
    error.description_ = "Failed to download " + error.path_ + ": " + (error.underlying_ ? error.underlying_->what() : "");
    return error;
}

DownloadError DownloadError::modelNotFound(std::string path) {
    DownloadError error(Kind::modelNotFound);
    error.path_ = std::move(path);
    error.description_ = "Model file not found: " + error.path_;
    return error;
}

DownloadError DownloadError::htmlErrorResponse(std::string path, std::string snippet) {
    DownloadError error(Kind::htmlErrorResponse);
    error.path_ = std::move(path);
    error.snippet_ = std::move(snippet);
    error.description_ = "Model hub returned HTML instead of JSON for " + error.path_ +
                         " (rate limit or server issue): " + error.snippet_;
    return error;
}

DownloadError DownloadError::invalidArtifact(std::string path, std::string reason) {
    DownloadError error(Kind::invalidArtifact);
    error.path_ = std::move(path);
    error.reason_ = std::move(reason);
    error.description_ =
        "Downloaded artifact for " + error.path_ + " is invalid (" + error.reason_ + "); refusing to cache it.";
    return error;
}

DownloadError DownloadError::stalled(std::string path, double window) {
    DownloadError error(Kind::stalled);
    error.path_ = std::move(path);
    error.window_ = window;
    // Whole seconds toward zero, formatted without an integer conversion so any value is safe.
    char seconds[64];
    std::snprintf(seconds, sizeof seconds, "%.0f", std::trunc(window));
    error.description_ = "Download of " + error.path_ + " stalled (no meaningful progress for " + seconds +
                         "s); cancelled for retry.";
    return error;
}

DownloadError DownloadError::networkDisabled(std::string operation) {
    DownloadError error(Kind::networkDisabled);
    error.operation_ = std::move(operation);
    error.description_ = "Kestrune offline mode: " + error.operation_ + " blocked";
    return error;
}

DownloadError DownloadError::modelMissing(std::string repo, std::vector<std::string> missing) {
    DownloadError error(Kind::modelMissing);
    error.repo_ = std::move(repo);
    error.missing_ = std::move(missing);
    std::string joined;
    for (std::size_t i = 0; i < error.missing_.size(); ++i) {
        if (i > 0) joined += ", ";
        joined += error.missing_[i];
    }
    error.description_ = "Kestrune offline mode: required models missing for " + error.repo_ + ": " + joined;
    return error;
}

DownloadError DownloadError::invalidResponse() {
    DownloadError error(Kind::invalidResponse);
    error.description_ = "Received an invalid response from model hub.";
    return error;
}

}  // namespace kestrune
