#include "app/storage/space_reserve.hpp"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <vector>

namespace quorvane::storage::SpaceReserve {

int claim(const std::filesystem::path& folder) noexcept {
    const auto path = folder / fileName;
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (fd < 0) return errno;
    // Written, not only allocated: the disk counts written blocks on every file system.
    const std::vector<char> zeros(64 * 1024, 0);
    std::size_t written = 0;
    int error = 0;
    while (written < size) {
        const ssize_t count = ::write(fd, zeros.data(), std::min(zeros.size(), size - written));
        if (count < 0 && errno == EINTR) continue;
        if (count <= 0) {
            error = count < 0 ? errno : ENOSPC;
            break;
        }
        written += static_cast<std::size_t>(count);
    }
    ::close(fd);
    if (error != 0) release(folder);
    return error;
}

void release(const std::filesystem::path& folder) noexcept {
    std::error_code ignored;
    std::filesystem::remove(folder / fileName, ignored);
}

}  // namespace quorvane::storage::SpaceReserve
