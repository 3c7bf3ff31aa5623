// The metadata file beside each cached file, and the cached file's SHA-256.
#include <fcntl.h>
#include <unistd.h>

#include <openssl/evp.h>

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <memory>
#include <random>
#include <sstream>
#include <system_error>

#include "platform/base/file_io.hpp"
#include "platform/base/hex_string.hpp"
#include "platform/base/number_description.hpp"
#include "platform/unicode/utf8.hpp"
#include "platform/unicode/whitespace.hpp"
#include "tarvenic/core/foundation_extensions.hpp"
#include "tarvenic/hub/hub_api.hpp"
#include "tarvenic/hub/hub_log.hpp"

namespace tarvenic::hub {

namespace fs = std::filesystem;

namespace {

// Splits at every newline character, each one a separator of its own.
std::vector<std::string> splitLines(const std::string& text) {
    std::vector<std::string> pieces(1);
    for (std::size_t i = 0; i < text.size(); ++i) {
        const auto c = static_cast<unsigned char>(text[i]);
        if (c >= 0x0A && c <= 0x0D) {
            pieces.emplace_back();
        } else if (c == 0xC2 && i + 1 < text.size() && static_cast<unsigned char>(text[i + 1]) == 0x85) {
            pieces.emplace_back();
            ++i;
        } else if (c == 0xE2 && i + 2 < text.size() && static_cast<unsigned char>(text[i + 1]) == 0x80 &&
                   (static_cast<unsigned char>(text[i + 2]) == 0xA8 || static_cast<unsigned char>(text[i + 2]) == 0xA9)) {
            pieces.emplace_back();
            i += 2;
        } else {
            pieces.back() += text[i];
        }
    }
    return pieces;
}

std::optional<double> parseTimestamp(const std::string& text) {
    if (text.empty() || std::isspace(static_cast<unsigned char>(text[0]))) return std::nullopt;
    // strtod follows the C locale, which the library never changes.
    char* end = nullptr;
    errno = 0;
    const double value = std::strtod(text.c_str(), &end);
    if (end != text.c_str() + text.size()) return std::nullopt;
    return value;
}

std::string withoutMetadataSuffix(std::string name) {
    const std::string suffix = ".metadata";
    for (auto at = name.find(suffix); at != std::string::npos; at = name.find(suffix)) name.erase(at, suffix.size());
    return name;
}

std::optional<HubApi::LocalDownloadFileMetadata> removeBadFile(const fs::path& path, const std::string& logText) {
    logHubError(logText);
    std::error_code error;
    fs::remove(path, error);
    if (error) throw EnvironmentError::invalidMetadataError("Could not remove corrupted metadata file: " + error.message());
    return std::nullopt;
}

}  // namespace

void HubApi::writeDownloadMetadata(const std::string& commitHash, const std::string& etag, const fs::path& metadataPath) {
    const double now = std::chrono::duration<double>(std::chrono::system_clock::now().time_since_epoch()).count();
    const std::string text = commitHash + "\n" + etag + "\n" + platform::numberDescription(now) + "\n";
    const auto fail = [&](const std::string& reason) {
        throw EnvironmentError::fileWriteError("Failed to write metadata to " + metadataPath.string() + ": " + reason);
    };
    std::error_code error;
    fs::create_directories(metadataPath.parent_path(), error);
    if (error) fail(error.message());

    // Written beside the target, then renamed over it, so readers see old or new.
    std::random_device random;
    const fs::path temporary = metadataPath.parent_path() /
                               ("." + metadataPath.filename().string() + "." + std::to_string(random()) + ".tmp");
    const int fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
    if (fd < 0) fail(std::strerror(errno));
    std::size_t written = 0;
    while (written < text.size()) {
        const ssize_t n = ::write(fd, text.data() + written, text.size() - written);
        if (n < 0) {
            if (errno == EINTR) continue;
            const std::string reason = std::strerror(errno);
            ::close(fd);
            ::unlink(temporary.c_str());
            fail(reason);
        }
        written += static_cast<std::size_t>(n);
    }
    if (::close(fd) != 0 || std::rename(temporary.c_str(), metadataPath.c_str()) != 0) {
        const std::string reason = std::strerror(errno);
        ::unlink(temporary.c_str());
        fail(reason);
    }
}

std::optional<HubApi::LocalDownloadFileMetadata> HubApi::readDownloadMetadata(const fs::path& metadataPath) {
    if (!itemExists(metadataPath)) return std::nullopt;

    std::string text;
    std::optional<std::string> unreadable;
    try {
        text = platform::readTextFile(metadataPath);
    } catch (const platform::FileError& error) {
        unreadable = error.reason();
    }
    if (unreadable || platform::unicode::decodeUtf8Lossy(text) != text) {
        const std::string reason = unreadable ? *unreadable : "the file is not valid UTF-8 text";
        return removeBadFile(metadataPath, "Error reading metadata file file://" + metadataPath.string() + ": " +
                                               reason + ". Removing it from disk and continuing.");
    }

    const auto invalid = [&](const std::string& message) {
        const std::string description = EnvironmentError::invalidMetadataError(message).what();
        return removeBadFile(metadataPath, "Invalid metadata file file://" + metadataPath.string() + ": " +
                                               description + ". Removing it from disk and continuing.");
    };
    const std::vector<std::string> lines = splitLines(text);
    if (lines.size() < 3) return invalid("Metadata file is missing required fields");
    const auto seconds = parseTimestamp(std::string(platform::unicode::trimmingAscii(lines[2])));
    if (!seconds) return invalid("Invalid timestamp format");

    LocalDownloadFileMetadata metadata;
    metadata.commitHash = platform::unicode::trimmingAscii(lines[0]);
    metadata.etag = platform::unicode::trimmingAscii(lines[1]);
    metadata.filename = withoutMetadataSuffix(metadataPath.filename().string());
    metadata.timestamp = std::chrono::system_clock::time_point(
        std::chrono::duration_cast<std::chrono::system_clock::duration>(std::chrono::duration<double>(*seconds)));
    return metadata;
}

std::string HubApi::computeFileHash(const fs::path& file) {
    // A named pipe or a device in place of the file would never end.
    std::unique_ptr<std::FILE, decltype(&std::fclose)> stream(nullptr, &std::fclose);
    try {
        platform::FileDescriptor fd = platform::openRegularFile(file);
        stream.reset(::fdopen(fd.get(), "rb"));
        if (stream) fd.release();
    } catch (const platform::FileError&) {
    }
    if (!stream) throw HubClientError::fileNotFound(file.filename().string());

    std::unique_ptr<EVP_MD_CTX, decltype(&EVP_MD_CTX_free)> context(EVP_MD_CTX_new(), &EVP_MD_CTX_free);
    EVP_DigestInit_ex(context.get(), EVP_sha256(), nullptr);
    std::vector<unsigned char> block(1048576);
    for (;;) {
        const std::size_t n = std::fread(block.data(), 1, block.size(), stream.get());
        if (n == 0) break;  // end of file, or a read error: the digest covers what was read
        EVP_DigestUpdate(context.get(), block.data(), n);
    }
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    EVP_DigestFinal_ex(context.get(), digest, &length);
    return platform::hexString(digest, length);
}

}  // namespace tarvenic::hub
