#include "app/app/update_transfer.hpp"

#include <curl/curl.h>
#include <fcntl.h>
#include <unistd.h>

#include <memory>

#include "app/app/update_item.hpp"

namespace quorvane::app {
namespace {

struct Sink {
    std::string* text = nullptr;
    std::size_t limit = 0;
    int fd = -1;
    std::stop_token stop;
    const UpdateTransfer::Progress* progress = nullptr;
    curl_off_t reported = -1;
};

// Called by curl while the transfer runs, also when no data comes (about once
// a second), so a stop request ends a stalled transfer too.
int onProgress(void* user, curl_off_t total, curl_off_t received, curl_off_t, curl_off_t) {
    auto* sink = static_cast<Sink*>(user);
    if (sink->stop.stop_requested()) return 1;  // aborts the transfer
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
    if (sink->text != nullptr) {
        if (sink->text->size() + bytes > sink->limit) return 0;  // aborts the transfer
        sink->text->append(data, bytes);
        return bytes;
    }
    std::size_t written = 0;
    while (written < bytes) {
        const ssize_t n = ::write(sink->fd, data + written, bytes - written);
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
    if (code != CURLE_OK) {
        throw UpdateError("couldn't download " + url + ": " + (message[0] != '\0' ? message : curl_easy_strerror(code)));
    }
}

}  // namespace

std::string UpdateTransfer::fetch(const std::string& url, std::size_t limit, std::stop_token stop) const {
    std::string text;
    Sink sink{&text, limit, -1, std::move(stop)};
    perform(url, certificateAuthorities, sink);
    return text;
}

void UpdateTransfer::download(const std::string& url, const std::filesystem::path& file, std::stop_token stop,
                              const Progress& progress) const {
    const int fd = ::open(file.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd < 0) throw UpdateError("couldn't download " + url + ": couldn't create " + file.string());
    Sink sink{nullptr, 0, fd, std::move(stop), &progress};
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
