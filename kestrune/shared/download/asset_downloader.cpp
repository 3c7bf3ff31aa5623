#include "kestrune/shared/download/asset_downloader.hpp"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

#include "kestrune/shared/item_exists.hpp"
#include "kestrune/shared/move_into_place.hpp"
#include "platform/base/file_io.hpp"
#include "platform/base/temporary_folder.hpp"

namespace kestrune {
namespace {

namespace fs = std::filesystem;

void checkStatus(const HttpResponse& response, const std::string& description) {
    if (response.status < 200 || response.status > 299) {
        throw AssetDownloader::Error(description, response.status == 0 ? -1 : static_cast<int>(response.status));
    }
}

// Not an http(s) URL: no HTTP response can come back.
void requireHttp(const std::string& url, const std::string& description) {
    if (!tarvenic::hub::isHttpUrl(url)) throw AssetDownloader::Error(description, -1);
}

}  // namespace

const AssetDownloader::DataWriter AssetDownloader::defaultDataWriter = [](const std::string& bytes,
                                                                          const fs::path& destination) {
    platform::writeFileAtomically(destination, bytes, 0644);
};

const AssetDownloader::FileMover AssetDownloader::defaultFileMover = [](const fs::path& temporary,
                                                                        const fs::path& destination) {
    moveIntoPlace(temporary, destination);
};

fs::path AssetDownloader::ensure(const Descriptor& descriptor, const Session& session, const AppLogger& logger,
                                 std::stop_token stop) {
    const fs::path& destination = descriptor.destinationURL;
    if (descriptor.skipIfExists && itemExists(destination)) return destination;
    fs::create_directories(destination.parent_path());
    logger.info("Downloading " + descriptor.description + "\u2026");
    requireHttp(descriptor.remoteURL, descriptor.description);
    HttpRequest request;
    request.url = descriptor.remoteURL;
    if (const auto* writer = std::get_if<DataWriter>(&descriptor.transferMode.function)) {
        const HttpResponse response = session.perform(request, {}, stop);
        checkStatus(response, descriptor.description);
        (*writer)(response.body, destination);
    } else {
        // The body goes to a temporary file beside the destination, never into memory.
        const platform::TemporaryFolder temporaryFolder("kestrune-asset-");
        const fs::path temporary = temporaryFolder.path() / "download";
        const int fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
        if (fd < 0) throw platform::FileError("create", temporary, std::error_code(errno, std::generic_category()));
        bool writeFailed = false;
        HttpBodySink sink;
        sink.onResponse = [](const HttpResponse&) { return true; };
        sink.onBody = [&](const char* data, std::size_t size) {
            std::size_t done = 0;
            while (done < size) {
                const ssize_t n = ::write(fd, data + done, size - done);
                if (n < 0 && errno == EINTR) continue;
                if (n <= 0) return !(writeFailed = true);
                done += static_cast<std::size_t>(n);
            }
            return true;
        };
        HttpResponse response;
        try {
            response = session.perform(request, sink, stop);
        } catch (...) {
            ::close(fd);
            throw;
        }
        ::close(fd);
        if (writeFailed) throw platform::FileError("write", temporary, std::make_error_code(std::errc::io_error));
        checkStatus(response, descriptor.description);
        std::get<FileMover>(descriptor.transferMode.function)(temporary, destination);
    }
    logger.info("Cached " + descriptor.description + " at " + destination.string());
    return destination;
}

std::string AssetDownloader::fetchData(const std::string& url, const std::string& description, const Session& session,
                                       const AppLogger& logger, std::stop_token stop) {
    logger.debug("Fetching " + description + " from " + url);
    requireHttp(url, description);
    HttpRequest request;
    request.url = url;
    HttpResponse response = session.perform(request, {}, stop);
    checkStatus(response, description);
    return std::move(response.body);
}

}  // namespace kestrune
