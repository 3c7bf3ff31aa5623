#include "app/app/update_transfer.hpp"

#include <curl/curl.h>
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <memory>
#include <optional>

#include "app/app/update_item.hpp"

namespace quorvane::app {
namespace {

struct Sink {
    std::string* text = nullptr;
    std::size_t limit = 0;  // bytes; the server's stated length must fit too
    int fd = -1;
    std::stop_token stop;
    const UpdateTransfer::Progress* progress = nullptr;
    curl_off_t reported = -1;
    CURL* handle = nullptr;
    std::uint64_t received = 0;
    std::optional<std::string> refusal;  // why the transfer was cut short

    // False (with the reason kept) when the server announces more than the limit.
    bool acceptsStatedLength(curl_off_t total) {
        if (total <= 0 || static_cast<std::uint64_t>(total) <= limit) return true;
        refusal = "the server announces " + std::to_string(total) + " bytes, more than the " + std::to_string(limit) +
                  " allowed";
        return false;
    }
    // False (with the reason kept) when `bytes` more would pass the limit.
    bool accepts(std::size_t bytes) {
        if (received + bytes <= limit) return true;
        refusal = "more than " + std::to_string(limit) + " bytes arrived";
        return false;
    }
};

// Called by curl while the transfer runs, also when no data comes (about once
// a second), so a stop request ends a stalled transfer too.
int onProgress(void* user, curl_off_t total, curl_off_t received, curl_off_t, curl_off_t) {
    auto* sink = static_cast<Sink*>(user);
    if (sink->stop.stop_requested()) return 1;  // aborts the transfer
    if (!sink->acceptsStatedLength(total)) return 1;
    if (sink->progress != nullptr && *sink->progress && received != sink->reported) {
        sink->reported = received;
        (*sink->progress)(static_cast<std::uint64_t>(received), static_cast<std::uint64_t>(total));
    }
    return 0;
}

std::size_t receive(char* data, std::size_t size, std::size_t count, void* user) {
    auto* sink = static_cast<Sink*>(user);
    const std::size_t bytes = size * count;
    if (sink->stop.stop_requested()) return 0;  // aborts the transfer
    curl_off_t stated = -1;
    curl_easy_getinfo(sink->handle, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &stated);
    if (!sink->acceptsStatedLength(stated) || !sink->accepts(bytes)) return 0;
    sink->received += bytes;
    if (sink->text != nullptr) {
        sink->text->append(data, bytes);
        return bytes;
    }
    std::size_t written = 0;
    while (written < bytes) {
        const ssize_t n = ::write(sink->fd, data + written, bytes - written);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return 0;
        written += static_cast<std::size_t>(n);
    }
    return bytes;
}

void perform(const std::string& url, const std::string& certificateAuthorities, Sink& sink) {
    static const bool initialized = curl_global_init(CURL_GLOBAL_DEFAULT) == CURLE_OK;
    (void)initialized;
    const std::unique_ptr<CURL, decltype(&curl_easy_cleanup)> curl(curl_easy_init(), curl_easy_cleanup);
    if (!curl) throw UpdateError("couldn't download " + url + ": no transfer handle");
    sink.handle = curl.get();
    char message[CURL_ERROR_SIZE] = {};
    curl_easy_setopt(curl.get(), CURLOPT_URL, url.c_str());
    curl_easy_setopt(curl.get(), CURLOPT_PROTOCOLS_STR, "https");
    curl_easy_setopt(curl.get(), CURLOPT_REDIR_PROTOCOLS_STR, "https");
    curl_easy_setopt(curl.get(), CURLOPT_FOLLOWLOCATION, 1L);
    curl_easy_setopt(curl.get(), CURLOPT_MAXREDIRS, 5L);
    curl_easy_setopt(curl.get(), CURLOPT_FAILONERROR, 1L);
    curl_easy_setopt(curl.get(), CURLOPT_CONNECTTIMEOUT, 30L);
    curl_easy_setopt(curl.get(), CURLOPT_LOW_SPEED_LIMIT, 1L);  // give up after a minute without data
    curl_easy_setopt(curl.get(), CURLOPT_LOW_SPEED_TIME, 60L);
    curl_easy_setopt(curl.get(), CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(curl.get(), CURLOPT_ERRORBUFFER, message);
    curl_easy_setopt(curl.get(), CURLOPT_WRITEFUNCTION, receive);
    curl_easy_setopt(curl.get(), CURLOPT_WRITEDATA, &sink);
    curl_easy_setopt(curl.get(), CURLOPT_NOPROGRESS, 0L);
    curl_easy_setopt(curl.get(), CURLOPT_XFERINFOFUNCTION, onProgress);
    curl_easy_setopt(curl.get(), CURLOPT_XFERINFODATA, &sink);
    if (!certificateAuthorities.empty()) curl_easy_setopt(curl.get(), CURLOPT_CAINFO, certificateAuthorities.c_str());
    const CURLcode code = curl_easy_perform(curl.get());
    if (code != CURLE_OK && sink.stop.stop_requested()) throw UpdateError("couldn't download " + url + ": stopped");
    if (code != CURLE_OK && sink.refusal) throw UpdateError("couldn't download " + url + ": " + *sink.refusal);
    if (code != CURLE_OK) {
        throw UpdateError("couldn't download " + url + ": " + (message[0] != '\0' ? message : curl_easy_strerror(code)));
    }
}

}  // namespace

std::string UpdateTransfer::fetch(const std::string& url, std::size_t limit, std::stop_token stop) const {
    std::string text;
    Sink sink;
    sink.text = &text;
    sink.limit = limit;
    sink.stop = std::move(stop);
    perform(url, certificateAuthorities, sink);
    return text;
}

void UpdateTransfer::download(const std::string& url, const std::filesystem::path& file, std::stop_token stop,
                              const Progress& progress, std::uint64_t announcedLength) const {
    // Nothing is read past the length the feed announced, nor past the maximum.
    if (announcedLength > maximumDownload) {
        throw UpdateError("couldn't download " + url + ": the feed announces " + std::to_string(announcedLength) +
                          " bytes, more than the " + std::to_string(maximumDownload) + " allowed");
    }
    const std::uint64_t limit = announcedLength != 0 ? announcedLength : maximumDownload;
    const int fd = ::open(file.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd < 0) throw UpdateError("couldn't download " + url + ": couldn't create " + file.string());
    Sink sink;
    sink.limit = static_cast<std::size_t>(limit);
    sink.fd = fd;
    sink.stop = std::move(stop);
    sink.progress = &progress;
    try {
        perform(url, certificateAuthorities, sink);
    } catch (...) {
        ::close(fd);
        std::error_code ignored;
        std::filesystem::remove(file, ignored);
        throw;
    }
    ::close(fd);
}

}  // namespace quorvane::app
