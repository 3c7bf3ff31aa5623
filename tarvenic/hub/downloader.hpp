// Streams one remote file into a partial file, resuming with a byte range and retrying
// broken connections, then moves it into place.
//
//   auto downloader = Downloader::make(destination, partialFile);
//   auto states = downloader->download(url, token, std::nullopt, expectedSize);
//   for (auto s = states->next(); ; s = states->next()) { ... until completed or failed ... }
//
// The partial file must exist; its length is where the transfer continues.
#pragma once

#include <chrono>
#include <cstdint>
#include <exception>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <stdexcept>
#include <stop_token>
#include <string>
#include <thread>

#include "tarvenic/hub/broadcaster.hpp"

namespace tarvenic::hub {

class Downloader : public std::enable_shared_from_this<Downloader> {
public:
    struct DownloadState {
        enum class Kind { downloading, completed, failed, notStarted };
        Kind kind = Kind::notStarted;
        double fraction = 0;
        std::optional<double> speed;         // bytes per second
        std::filesystem::path url;           // completed
        std::exception_ptr error;            // failed

        static DownloadState downloading(double fraction, std::optional<double> speed) {
            return {Kind::downloading, fraction, speed, {}, {}};
        }
        static DownloadState completed(std::filesystem::path url) { return {Kind::completed, 0, {}, std::move(url), {}}; }
        static DownloadState failed(std::exception_ptr error) { return {Kind::failed, 0, {}, {}, std::move(error)}; }
    };

    class DownloadError : public std::runtime_error {
    public:
        enum class Code { invalidDownloadLocation, unexpectedError, tempFileNotFound };
        explicit DownloadError(Code code);
        Code code() const { return code_; }
        bool operator==(const DownloadError& other) const { return code_ == other.code_; }

    private:
        Code code_;
    };

    // Time as the downloader sees it; tests replace both.
    struct Clock {
        std::function<std::chrono::steady_clock::time_point()> now;
        // Waits, returning false when the stop token fires first.
        std::function<bool(std::chrono::nanoseconds, std::stop_token)> sleep;
        static Clock system();
    };

    using Subscription = Broadcaster<DownloadState>::Subscription;

    static std::shared_ptr<Downloader> make(std::filesystem::path destination,
                                            std::filesystem::path incompleteDestination, bool inBackground = false,
                                            std::int64_t chunkSize = 10485760, Clock clock = Clock::system());
    ~Downloader();

    // Cancels an earlier transfer of this downloader, then starts one in the background.
    std::shared_ptr<Subscription> download(const std::string& url, std::optional<std::string> authToken,
                                           std::optional<std::map<std::string, std::string>> headers,
                                           std::optional<std::int64_t> expectedSize, double timeout = 10,
                                           int numRetries = 5);
    // Stops the transfer and reports it failed with a cancelled-request error.
    void cancel();

    std::shared_ptr<Subscription> subscribe() { return broadcaster_->subscribe(); }

    static std::int64_t incompleteFileSize(const std::filesystem::path& path);
    // Replaces whatever is at `destination`, creating its folder.
    static void moveDownloadedFile(const std::filesystem::path& source, const std::filesystem::path& destination);

private:
    Downloader(std::filesystem::path destination, std::filesystem::path incompleteDestination, std::int64_t chunkSize,
               Clock clock);

    struct Transfer;
    void runTransfer(std::stop_token stop, const std::string& url, std::optional<std::string> authToken,
                     std::map<std::string, std::string> headers, std::int64_t resumeSize,
                     std::optional<std::int64_t> expectedSize, double timeout, int numRetries);
    void attempt(std::stop_token stop, Transfer& transfer);

    const std::filesystem::path destination_;
    const std::filesystem::path incompleteDestination_;
    const std::int64_t chunkSize_;
    const Clock clock_;
    std::shared_ptr<Broadcaster<DownloadState>> broadcaster_;

    std::mutex taskLock_;
    std::jthread task_;
};

}  // namespace tarvenic::hub
