#include "platform/base/file_io.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <string_view>
#include <vector>

#include "platform/base/file_descriptor.hpp"
#include "platform/base/time_zone.hpp"
#include "platform/unicode/utf8.hpp"

#include <cstdio>

namespace platform {
namespace {

void syncFolder(const std::filesystem::path& folder) {
    // Makes the rename durable; some file systems refuse fsync on a folder, which is harmless.
    const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd >= 0) {
        ::fsync(fd);
        ::close(fd);
    }
}

}  // namespace

FileError::FileError(std::string_view operation, const std::filesystem::path& path, std::error_code code)
    : FileError(operation, path, code, code.message()) {}

FileError::FileError(std::string_view operation, const std::filesystem::path& path, std::error_code code,
                     std::string_view reason)
    : std::runtime_error("couldn't " + std::string(operation) + " " + path.string() + ": " + std::string(reason)),
      code_(code),
      path_(path),
      reason_(reason) {}

FileDescriptor openRegularFile(const std::filesystem::path& path) {
    // Without O_NONBLOCK, opening a named pipe waits for a writer that may never come.
    FileDescriptor fd(::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC));
    if (fd.get() < 0) {
        const std::error_code error = lastError();
        // A socket cannot be opened at all ("No such device or address"): say what it is.
        struct stat info {};
        if (error.value() == ENXIO && ::stat(path.c_str(), &info) == 0 && S_ISSOCK(info.st_mode))
            throw FileError("read", path, error, "it is a socket, not a regular file");
        throw FileError("read", path, error);
    }
    struct stat info {};
    if (::fstat(fd.get(), &info) != 0) throw FileError("read", path, lastError());
    if (S_ISREG(info.st_mode)) {
        // Reads of a regular file never block; later reads see no difference.
        ::fcntl(fd.get(), F_SETFL, ::fcntl(fd.get(), F_GETFL) & ~O_NONBLOCK);
        return fd;
    }
    const char* kind = S_ISDIR(info.st_mode)    ? "a folder"
                       : S_ISFIFO(info.st_mode) ? "a named pipe"
                       : S_ISCHR(info.st_mode)  ? "a character device"
                       : S_ISBLK(info.st_mode)  ? "a block device"
                       : S_ISSOCK(info.st_mode) ? "a socket"
                                                : "a special file";
    const auto code = std::make_error_code(S_ISDIR(info.st_mode) ? std::errc::is_a_directory : std::errc::invalid_argument);
    throw FileError("read", path, code, std::string("it is ") + kind + ", not a regular file");
}

namespace {

// Reads to the end, refusing more than maxBytes.
std::string readAll(const FileDescriptor& fd, const std::filesystem::path& path, std::size_t maxBytes) {
    const auto tooLarge = [&](std::uint64_t size) {
        return FileError("read", path, std::make_error_code(std::errc::file_too_large),
                         "it holds " + std::to_string(size) + " bytes, more than the " + std::to_string(maxBytes) +
                             " it may");
    };
    struct stat info {};
    if (::fstat(fd.get(), &info) != 0) throw FileError("read", path, lastError());
    if (std::uint64_t(info.st_size) > maxBytes) throw tooLarge(std::uint64_t(info.st_size));
    std::string content;
    content.reserve(std::size_t(info.st_size));
    char buffer[65536];
    for (;;) {
        const ssize_t n = ::read(fd.get(), buffer, sizeof buffer);
        if (n < 0) {
            if (errno == EINTR) continue;
            throw FileError("read", path, lastError());
        }
        if (n == 0) break;
        // Files whose size says nothing (those of /proc) or that grow while read stop at the bound too.
        if (std::size_t(n) > maxBytes - content.size()) throw tooLarge(content.size() + std::size_t(n));
        content.append(buffer, static_cast<std::size_t>(n));
    }
    return content;
}

}  // namespace

std::string readFile(const std::filesystem::path& path) { return readAll(openRegularFile(path), path, SIZE_MAX); }

std::string readRegularFile(const std::filesystem::path& path, std::size_t maxBytes) {
    return readAll(openRegularFile(path), path, maxBytes);
}

std::string readTextFile(const std::filesystem::path& path) { return readRegularFile(path, textFileLimit); }

void writeFileAtomically(const std::filesystem::path& path, std::string_view bytes, mode_t mode) {
    const std::filesystem::path folder = path.has_parent_path() ? path.parent_path() : ".";
    // The temporary's name must fit where the file's own does: a long name is cut for it,
    // between characters, for file systems that check names are UTF-8.
    constexpr std::string_view suffix = ".tmp-XXXXXX";
    std::string stem = path.filename().string();
    stem.resize(unicode::wholeCharactersWithin(stem, NAME_MAX - 1 - suffix.size()));
    std::string pattern = (folder / ("." + stem + std::string(suffix))).string();
    std::vector<char> name(pattern.begin(), pattern.end());
    name.push_back('\0');

    FileDescriptor fd(::mkostemp(name.data(), O_CLOEXEC));
    if (fd.get() < 0) throw FileError("write", path, lastError());
    const std::filesystem::path temporary(name.data());
    const auto fail = [&](std::error_code code) {
        ::unlink(temporary.c_str());
        throw FileError("write", path, code);
    };
    if (::fchmod(fd.get(), mode) != 0) fail(lastError());
    if (!writeAll(fd.get(), bytes)) fail(lastError());
    if (::fsync(fd.get()) != 0) fail(lastError());
    if (!fd.close()) fail(lastError());
    if (::rename(temporary.c_str(), path.c_str()) != 0) fail(lastError());
    syncFolder(folder);
}

void createPrivateDirectories(const std::filesystem::path& path) {
    std::filesystem::path current;
    for (const auto& part : path.lexically_normal()) {
        if (part.empty()) continue;
        current /= part;
        struct stat info {};
        if (::stat(current.c_str(), &info) == 0) {
            if (!S_ISDIR(info.st_mode)) throw FileError("create folder", current, std::make_error_code(std::errc::not_a_directory));
            continue;
        }
        if (errno != ENOENT) throw FileError("create folder", current, lastError());
        if (::mkdir(current.c_str(), 0700) != 0) {
            if (errno == EEXIST && ::stat(current.c_str(), &info) == 0 && S_ISDIR(info.st_mode)) continue;
            throw FileError("create folder", current, lastError());
        }
        ::chmod(current.c_str(), 0700);  // the umask may have taken owner bits away
    }
}

void createPrivateDirectory(const std::filesystem::path& path) {
    if (::mkdir(path.c_str(), 0700) != 0) throw FileError("create folder", path, lastError());
    ::chmod(path.c_str(), 0700);
}

std::filesystem::path damagedCopyName(const std::filesystem::path& file, Date when) {
    const CivilTime time = TimeZone::current().civilTime(when);
    char stamp[64];
    std::snprintf(stamp, sizeof stamp, "%04d-%02u-%02u %02u.%02u.%02u", time.year, time.month, time.day, time.hour,
                  time.minute, time.second);
    const std::string stem = file.stem().string() + " (damaged " + stamp;
    for (int number = 1;; ++number) {
        const std::string suffix = number == 1 ? ")" : " " + std::to_string(number) + ")";
        const auto candidate = file.parent_path() / (stem + suffix + file.extension().string());
        std::error_code error;
        if (!std::filesystem::exists(std::filesystem::symlink_status(candidate, error))) return candidate;
    }
}

}  // namespace platform
