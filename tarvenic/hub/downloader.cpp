#include "tarvenic/hub/downloader.hpp"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <condition_variable>
#include <system_error>
#include <vector>

#include "platform/base/file_descriptor.hpp"
#include "tarvenic/hub/http_client.hpp"
#include "tarvenic/hub/url_error.hpp"

namespace tarvenic::hub {

namespace fs = std::filesystem;

namespace {

constexpr std::size_t kStagingSize = 16384;
constexpr int kRetriesAfterProgress = 5;

std::system_error fileError(const char* what) { return std::system_error(errno, std::generic_category(), what); }

const char* downloadErrorText(Downloader::DownloadError::Code code) {
    switch (code) {
        case Downloader::DownloadError::Code::invalidDownloadLocation: return "The download location is invalid.";
        case Downloader::DownloadError::Code::unexpectedError: return "The download failed unexpectedly.";
        case Downloader::DownloadError::Code::tempFileNotFound: return "The partial download file was not found.";
    }
    return "The download failed unexpectedly.";
}

}  // namespace

Downloader::DownloadError::DownloadError(Code code) : std::runtime_error(downloadErrorText(code)), code_(code) {}

Downloader::Clock Downloader::Clock::system() {
    return {
        [] { return std::chrono::steady_clock::now(); },
        [](std::chrono::nanoseconds duration, std::stop_token stop) {
            std::mutex lock;
            std::condition_variable_any wake;
            std::unique_lock guard(lock);
            wake.wait_for(guard, stop, duration, [] { return false; });
            return !stop.stop_requested();
        },
    };
}

struct Downloader::Transfer {
    HttpRequest request;
    int fd = -1;
    std::optional<std::int64_t> expectedSize;
    std::int64_t downloadedSize = 0;  // bytes in the partial file
    int numRetries = 0;
};

std::shared_ptr<Downloader> Downloader::make(fs::path destination, fs::path incompleteDestination, bool,
                                             std::int64_t chunkSize, Clock clock) {
    // Background transfers use the same client here.
    return std::shared_ptr<Downloader>(
        new Downloader(std::move(destination), std::move(incompleteDestination), chunkSize, std::move(clock)));
}

Downloader::Downloader(fs::path destination, fs::path incompleteDestination, std::int64_t chunkSize, Clock clock)
    : destination_(std::move(destination)),
      incompleteDestination_(std::move(incompleteDestination)),
      chunkSize_(chunkSize > 0 ? chunkSize : 1),
      clock_(std::move(clock)),
      broadcaster_(Broadcaster<DownloadState>::make([] { return std::optional(DownloadState{}); })) {}

Downloader::~Downloader() {
    std::lock_guard guard(taskLock_);
    if (task_.joinable()) {
        task_.request_stop();
        task_.join();
    }
}

std::shared_ptr<Downloader::Subscription> Downloader::download(
    const std::string& url, std::optional<std::string> authToken,
    std::optional<std::map<std::string, std::string>> headers, std::optional<std::int64_t> expectedSize,
    double timeout, int numRetries) {
    std::lock_guard guard(taskLock_);
    if (task_.joinable()) {
        task_.request_stop();
        task_.join();
    }
    const std::int64_t resumeSize = incompleteFileSize(incompleteDestination_);
    auto subscription = broadcaster_->subscribe();
    task_ = std::jthread([this, url, authToken, headerMap = headers.value_or(std::map<std::string, std::string>{}),
                          resumeSize, expectedSize, timeout, numRetries](std::stop_token stop) {
        runTransfer(stop, url, authToken, headerMap, resumeSize, expectedSize, timeout, numRetries);
    });
    return subscription;
}

void Downloader::cancel() {
    {
        std::lock_guard guard(taskLock_);
        if (task_.joinable()) task_.request_stop();
    }
    broadcaster_->broadcast(DownloadState::failed(std::make_exception_ptr(UrlError::cancelledRequest())));
}

std::int64_t Downloader::incompleteFileSize(const fs::path& path) {
    std::error_code error;
    const auto size = fs::file_size(path, error);
    return error ? 0 : static_cast<std::int64_t>(size);
}

void Downloader::moveDownloadedFile(const fs::path& source, const fs::path& destination) {
    if (fs::exists(destination)) fs::remove(destination);
    fs::create_directories(destination.parent_path());
    fs::rename(source, destination);
}

void Downloader::runTransfer(std::stop_token stop, const std::string& url, std::optional<std::string> authToken,
                             std::map<std::string, std::string> headers, std::int64_t resumeSize,
                             std::optional<std::int64_t> expectedSize, double timeout, int numRetries) {
    Transfer transfer;
    transfer.request.url = url;
    transfer.request.timeout = timeout;
    for (const auto& [name, value] : headers) transfer.request.headers.set(name, value);
    if (authToken) transfer.request.headers.set("Authorization", "Bearer " + *authToken);
    transfer.expectedSize = expectedSize;
    transfer.downloadedSize = resumeSize;
    transfer.numRetries = numRetries;

    double fraction = 0;
    if (resumeSize > 0 && expectedSize && *expectedSize > 0) {
        fraction = static_cast<double>(resumeSize) / static_cast<double>(*expectedSize);
    }
    broadcaster_->broadcast(DownloadState::downloading(fraction, std::nullopt));

    transfer.fd = ::open(incompleteDestination_.c_str(), O_WRONLY | O_CLOEXEC);
    if (transfer.fd < 0 || (resumeSize > 0 && ::lseek(transfer.fd, 0, SEEK_END) < 0)) {
        const auto error = std::make_exception_ptr(fileError("open the partial file"));
        if (transfer.fd >= 0) ::close(transfer.fd);
        broadcaster_->broadcast(DownloadState::failed(error));
        return;
    }
    try {
        attempt(stop, transfer);
        if (stop.stop_requested()) throw CancellationError();
        ::close(transfer.fd);
        transfer.fd = -1;
        moveDownloadedFile(incompleteDestination_, destination_);
        broadcaster_->broadcast(DownloadState::completed(destination_));
    } catch (...) {
        if (transfer.fd >= 0) ::close(transfer.fd);
        broadcaster_->broadcast(DownloadState::failed(std::current_exception()));
    }
}

void Downloader::attempt(std::stop_token stop, Transfer& transfer) {
    int remainingRetries = transfer.numRetries;
    bool restartedFromZero = false;
    std::vector<char> buffer;
    buffer.reserve(static_cast<std::size_t>(chunkSize_) + kStagingSize);
    std::vector<char> staging;
    staging.reserve(kStagingSize);

    for (;;) {
        HttpRequest request = transfer.request;
        const bool ranged = transfer.downloadedSize > 0;
        if (ranged) request.headers.set("Range", "bytes=" + std::to_string(transfer.downloadedSize) + "-");

        buffer.clear();
        staging.clear();
        auto lastReportTime = clock_.now();
        std::int64_t lastReported = transfer.downloadedSize;
        bool headSeen = false;
        bool badStatus = false;
        bool rangeRefused = false;
        std::exception_ptr sinkError;

        const auto writeBuffer = [&] {
            if (!platform::writeAll(transfer.fd, std::string_view(buffer.data(), buffer.size())))
                throw fileError("write to the partial file");
            transfer.downloadedSize += static_cast<std::int64_t>(buffer.size());
            buffer.clear();
        };

        HttpBodySink sink;
        sink.onResponse = [&](const HttpResponse& response) {
            headSeen = true;
            if (ranged && response.status == 416 && !restartedFromZero) {
                rangeRefused = true;
                return false;
            }
            if (response.status < 200 || response.status > 299) {
                badStatus = true;
                return false;
            }
            if (ranged && response.status == 200) {
                // The whole file came back: start the partial file over instead of
                // appending a second copy to it.
                if (::ftruncate(transfer.fd, 0) != 0 || ::lseek(transfer.fd, 0, SEEK_SET) < 0) {
                    sinkError = std::make_exception_ptr(fileError("restart the partial file"));
                    return false;
                }
                transfer.downloadedSize = 0;
                lastReported = 0;
            }
            return true;
        };
        sink.onBody = [&](const char* data, std::size_t size) {
            try {
                while (size > 0) {
                    const std::size_t take = std::min(size, kStagingSize - staging.size());
                    staging.insert(staging.end(), data, data + take);
                    data += take;
                    size -= take;
                    if (staging.size() == kStagingSize) {
                        buffer.insert(buffer.end(), staging.begin(), staging.end());
                        staging.clear();
                    }
                    if (static_cast<std::int64_t>(buffer.size()) < chunkSize_ || buffer.empty()) continue;
                    writeBuffer();
                    remainingRetries = kRetriesAfterProgress;
                    if (!transfer.expectedSize) continue;
                    const double expected = static_cast<double>(*transfer.expectedSize);
                    const double fraction = expected > 0 ? static_cast<double>(transfer.downloadedSize) / expected : 0;
                    const auto now = clock_.now();
                    const double elapsed = std::chrono::duration<double>(now - lastReportTime).count();
                    std::optional<double> speed;
                    if (elapsed > 0) speed = static_cast<double>(transfer.downloadedSize - lastReported) / elapsed;
                    lastReportTime = now;
                    broadcaster_->broadcast(DownloadState::downloading(fraction, speed));
                    lastReported = transfer.downloadedSize;
                }
                return true;
            } catch (...) {
                sinkError = std::current_exception();
                return false;
            }
        };

        try {
            HttpClient::perform(request, sink, stop);
        } catch (const UrlError&) {
            // A connection lost once the head has arrived is retried, also before the first
            // body byte; a request that never got a head is not.
            if (!headSeen || stop.stop_requested() || remainingRetries <= 0) throw;
            if (!clock_.sleep(std::chrono::seconds(1), stop)) throw CancellationError();
            --remainingRetries;
            continue;
        }
        if (sinkError) std::rethrow_exception(sinkError);
        if (rangeRefused) {
            // The partial file no longer fits the remote file: start it over once.
            if (::ftruncate(transfer.fd, 0) != 0 || ::lseek(transfer.fd, 0, SEEK_SET) < 0) {
                throw fileError("restart the partial file");
            }
            transfer.downloadedSize = 0;
            restartedFromZero = true;
            continue;
        }
        if (badStatus || !headSeen) throw DownloadError(DownloadError::Code::unexpectedError);

        buffer.insert(buffer.end(), staging.begin(), staging.end());
        staging.clear();
        if (!buffer.empty()) writeBuffer();
        const off_t actualSize = ::lseek(transfer.fd, 0, SEEK_END);
        if (actualSize < 0) throw fileError("measure the partial file");
        if (transfer.expectedSize && *transfer.expectedSize != actualSize) {
            throw DownloadError(DownloadError::Code::unexpectedError);
        }
        return;
    }
}

}  // namespace tarvenic::hub
