#include "app/storage/space_reserve.hpp"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <map>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

namespace quorvane::storage::SpaceReserve {
namespace {

// The folders of the reserves claimed and not yet released, held open by the path they were
// claimed under: a folder moved or renamed meanwhile (in the file manager) still has its
// reserve removed, where it now is.
std::mutex heldMutex;
std::map<std::string, int>& heldFolders() {
    static std::map<std::string, int> held;
    return held;
}

void hold(const std::filesystem::path& folder) noexcept {
    const int descriptor = ::open(folder.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
    if (descriptor < 0) return;
    const std::lock_guard lock(heldMutex);
    try {
        auto [place, added] = heldFolders().try_emplace(folder.string(), descriptor);
        if (!added) ::close(std::exchange(place->second, descriptor));
    } catch (...) {
        ::close(descriptor);
    }
}

// The descriptor of the folder claimed under `folder`, no longer held; -1 when none is.
int letGo(const std::filesystem::path& folder) noexcept {
    const std::lock_guard lock(heldMutex);
    try {
        const auto found = heldFolders().find(folder.string());
        if (found == heldFolders().end()) return -1;
        const int descriptor = found->second;
        heldFolders().erase(found);
        return descriptor;
    } catch (...) {
        return -1;
    }
}

}  // namespace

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
    if (error != 0) {
        release(folder);
    } else {
        hold(folder);
    }
    return error;
}

void release(const std::filesystem::path& folder) noexcept {
    if (const int held = letGo(folder); held >= 0) {
        const int removed = ::unlinkat(held, std::string(fileName).c_str(), 0);
        ::close(held);
        if (removed == 0) return;
    }
    std::error_code ignored;
    std::filesystem::remove(folder / fileName, ignored);
}

}  // namespace quorvane::storage::SpaceReserve
