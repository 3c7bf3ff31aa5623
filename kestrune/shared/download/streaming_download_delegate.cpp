// FileDownloader::streamDownload: one request streamed to a file, with the stall watchdog.
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cmath>
#include <mutex>
#include <system_error>

#include "kestrune/shared/domain_error.hpp"
#include "kestrune/shared/download/download_log.hpp"
#include "kestrune/shared/download/file_downloader.hpp"
#include "kestrune/shared/download/watchdog_queue.hpp"
#include "kestrune/shared/strict_integer.hpp"
#include "platform/base/file_io.hpp"

namespace kestrune {
namespace {

// The state of one transfer; every field is read and written under `lock`.
struct StreamingDownloadDelegate {
    std::filesystem::path destination;
    std::int64_t resumeOffset = 0;
    std::string path;
    std::int64_t minStallBytes = 0;
    double stallWindow = 0;
    FileDownloader::BytesCallback onProgress;
    FileDownloader::ResponseCallback onResponse;

    std::mutex lock;
    std::stop_source transfer;
    int handle = -1;
    std::int64_t bytesWritten = 0;
    std::int64_t expectedTotal = -1;
    std::exception_ptr writeError;
    bool finished = false;
    std::int64_t bytesAtWindowStart = 0;
    bool stalled = false;
    bool cancelled = false;

    ~StreamingDownloadDelegate() {
        if (handle >= 0) ::close(handle);
    }

    bool responseReceived(const HttpResponse& response) {
        if (onResponse) onResponse(response);
        if (response.status < 200 || response.status > 299) return true;  // body dropped: no handle
        const int fd = ::open(destination.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0644);
        std::int64_t start = 0;
        std::error_code failure;
        if (fd < 0) {
            failure = std::error_code(errno, std::generic_category());
        } else if (response.status == 206) {
            if (::lseek(fd, 0, SEEK_END) < 0) failure = std::error_code(errno, std::generic_category());
            start = resumeOffset;
        } else if (::ftruncate(fd, 0) != 0) {
            failure = std::error_code(errno, std::generic_category());
        }
        if (failure) {
            if (fd >= 0) ::close(fd);
            std::lock_guard guard(lock);
            writeError = std::make_exception_ptr(platform::FileError("open", destination, failure));
            cancelled = true;
            return false;
        }
        std::int64_t total = -1;
        const auto range = response.headers.value("Content-Range");
        std::optional<std::int64_t> fromRange;
        if (range) {
            std::string_view pieces = *range;
            std::string_view last;
            std::size_t begin = 0;
            while (begin <= pieces.size()) {
                const auto slash = pieces.find('/', begin);
                const auto piece = pieces.substr(begin, slash == std::string_view::npos ? std::string_view::npos : slash - begin);
                if (!piece.empty()) last = piece;
                if (slash == std::string_view::npos) break;
                begin = slash + 1;
            }
            // A total the range cannot have ("*", negative) leaves Content-Length to say it.
            if (const auto value = parseStrictInteger(last); value && *value >= 0) fromRange = value;
        }
        if (fromRange) {
            total = *fromRange;
        } else if (const auto length = response.headers.value("Content-Length")) {
            const auto value = parseStrictInteger(*length);
            if (value && *value >= 0 && *value <= INT64_MAX - start) total = start + *value;
        }
        std::lock_guard guard(lock);
        handle = fd;
        bytesWritten = start;
        expectedTotal = total;
        return true;
    }

    bool dataReceived(const char* data, std::size_t size) {
        std::optional<std::pair<std::int64_t, std::int64_t>> noted;
        {
            std::lock_guard guard(lock);
            if (handle < 0) return writeError == nullptr;
            if (writeError == nullptr) {
                std::size_t done = 0;
                while (done < size) {
                    const ssize_t n = ::write(handle, data + done, size - done);
                    if (n < 0 && errno == EINTR) continue;
                    if (n <= 0) {
                        writeError = std::make_exception_ptr(
                            platform::FileError("write", destination, std::error_code(errno, std::generic_category())));
                        break;
                    }
                    done += static_cast<std::size_t>(n);
                }
                if (writeError == nullptr) {
                    bytesWritten += static_cast<std::int64_t>(size);
                    noted = std::make_pair(bytesWritten, expectedTotal);
                }
            }
            if (writeError != nullptr) cancelled = true;
        }
        if (noted) {
            if (onProgress) onProgress(noted->first, noted->second);
            return true;
        }
        return false;
    }

    void checkStall() {
        {
            std::lock_guard guard(lock);
            if (finished || stalled) return;
            const std::int64_t progress = bytesWritten - bytesAtWindowStart;
            bytesAtWindowStart = bytesWritten;
            if (progress >= minStallBytes) return;
            stalled = true;
        }
        downloadLogger().warning("Download of " + path + " stalled (<" + std::to_string(minStallBytes) + " bytes in " +
                               std::to_string(static_cast<long long>(std::trunc(stallWindow))) +
                               "s); cancelling for retry.");
        transfer.request_stop();
    }
};

}  // namespace

HttpResponse FileDownloader::streamDownload(const HttpRequest& request, const std::filesystem::path& destination,
                                            std::int64_t resumeOffset, const std::string& path,
                                            std::int64_t minStallBytes, double stallWindow,
                                            const std::optional<SessionConfiguration>& configuration,
                                            const BytesCallback& onProgress, const ResponseCallback& onResponse,
                                            std::stop_token stop) {
    auto delegate = std::make_shared<StreamingDownloadDelegate>();
    delegate->destination = destination;
    delegate->resumeOffset = resumeOffset;
    delegate->path = path;
    delegate->minStallBytes = minStallBytes;
    delegate->stallWindow = stallWindow;
    delegate->onProgress = onProgress;
    delegate->onResponse = onResponse;

    // Cancelled before the transfer starts: it is never started.
    if (stop.stop_requested()) throw CancellationError();
    std::stop_callback onCancel(stop, [delegate] {
        {
            std::lock_guard guard(delegate->lock);
            delegate->cancelled = true;
        }
        delegate->transfer.request_stop();
    });

    std::shared_ptr<WatchdogQueue::Timer> watchdog;
    if (minStallBytes >= 1 && stallWindow > 0) {
        std::weak_ptr<StreamingDownloadDelegate> weak = delegate;
        watchdog = WatchdogQueue::shared()->repeat(stallWindow, [weak] {
            if (auto strong = weak.lock()) strong->checkStall();
        });
    }

    const Session session(configuration ? *configuration : HubClient::session().configuration());
    HttpBodySink sink;
    sink.onResponse = [&](const HttpResponse& response) { return delegate->responseReceived(response); };
    sink.onBody = [&](const char* data, std::size_t size) { return delegate->dataReceived(data, size); };

    std::exception_ptr transportError;
    HttpResponse response;
    try {
        response = session.perform(request, sink, delegate->transfer.get_token());
    } catch (...) {
        transportError = std::current_exception();
    }
    if (watchdog) watchdog->cancel();

    bool stalled = false;
    std::exception_ptr writeError;
    bool cancelled = false;
    {
        std::lock_guard guard(delegate->lock);
        delegate->finished = true;
        if (delegate->handle >= 0) ::close(delegate->handle);
        delegate->handle = -1;
        stalled = delegate->stalled;
        writeError = delegate->writeError;
        cancelled = delegate->cancelled;
    }
    if (stalled) throw DownloadError::stalled(path, stallWindow);
    if (writeError) std::rethrow_exception(writeError);
    if (transportError) std::rethrow_exception(transportError);
    // A transfer stopped by our own cancellation ends as the network layer's cancellation.
    if (cancelled) throw DomainError(std::string(DomainError::urlDomain), DomainError::cancelled, "cancelled");
    if (response.status == 0) throw DownloadError::invalidResponse();
    return response;
}

}  // namespace kestrune
