// The values shared by Kestrune's model download machinery: its one error type, the caller's
// settings, and the progress handed to progress handlers.
#pragma once

#include <cstdint>
#include <exception>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace kestrune {

class DownloadError : public std::exception {
public:
    enum class Kind {
        rateLimited,
        downloadFailed,
        modelNotFound,
        htmlErrorResponse,
        invalidArtifact,
        stalled,
        networkDisabled,
        modelMissing,
        invalidResponse,
    };

    // `message` is "Rate limited while <operation and target> (HTTP <status>)".
    static DownloadError rateLimited(int statusCode, std::string message);
    // A failing HTTP status travels as a DomainError of the "HTTP" domain with the status as code.
    static DownloadError downloadFailed(std::string path, std::shared_ptr<const std::exception> underlying);
    static DownloadError modelNotFound(std::string path);
    static DownloadError htmlErrorResponse(std::string path, std::string snippet);
    static DownloadError invalidArtifact(std::string path, std::string reason);
    static DownloadError stalled(std::string path, double window);
    static DownloadError networkDisabled(std::string operation);
    static DownloadError modelMissing(std::string repo, std::vector<std::string> missing);
    static DownloadError invalidResponse();

    Kind kind() const { return kind_; }
    int statusCode() const { return statusCode_; }
    const std::string& message() const { return message_; }
    const std::string& path() const { return path_; }
    const std::shared_ptr<const std::exception>& underlying() const { return underlying_; }
    const std::string& snippet() const { return snippet_; }
    const std::string& reason() const { return reason_; }
    double window() const { return window_; }
    const std::string& operation() const { return operation_; }
    const std::string& repo() const { return repo_; }
    const std::vector<std::string>& missing() const { return missing_; }

    const std::string& errorDescription() const { return description_; }
    const char* what() const noexcept override { return description_.c_str(); }

private:
    explicit DownloadError(Kind kind) : kind_(kind) {}

    Kind kind_;
    int statusCode_ = 0;
    std::string message_, path_, snippet_, reason_, operation_, repo_;
    std::shared_ptr<const std::exception> underlying_;
    double window_ = 0;
    std::vector<std::string> missing_;
    std::string description_;
};

struct DownloadConfig {
    double timeout = 1800.0;                // seconds per file request
    std::int64_t minStallBytes = 1048576;   // bytes per stall window; 0 or less turns the watchdog off
    double stallWindow = 120.0;             // seconds; 0 or less turns the watchdog off
    int maxConcurrentFiles = 4;             // files a sub-folder download fetches at once

    static DownloadConfig defaultConfig() { return {}; }
};

struct DownloadPhase {
    enum class Kind { downloading, compiling, listing };

    Kind kind = Kind::listing;
    int completedFiles = 0;  // downloading
    int totalFiles = 0;      // downloading
    std::string modelName;   // compiling; empty in the last report of a load

    static DownloadPhase downloading(int completedFiles, int totalFiles) {
        return {Kind::downloading, completedFiles, totalFiles, {}};
    }
    static DownloadPhase compiling(std::string modelName) { return {Kind::compiling, 0, 0, std::move(modelName)}; }
    static DownloadPhase listing() { return {Kind::listing, 0, 0, {}}; }

    bool operator==(const DownloadPhase&) const = default;
};

struct DownloadProgress {
    double fractionCompleted = 0;  // 0.0 ... 1.0 of the whole operation
    DownloadPhase phase;

    bool operator==(const DownloadProgress&) const = default;
};

// May be called from transfer threads.
using DownloadProgressHandler = std::function<void(const DownloadProgress&)>;

}  // namespace kestrune
